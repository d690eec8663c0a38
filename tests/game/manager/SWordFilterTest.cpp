/*
 * Pins down how the word filter cuts listed words out of a text, first with small word lists
 * written here and then with the list the program ships. The small cases register words, run one
 * pass and compare the result; together they fix the scan rule that the later expectations build
 * on. A pass tries the start positions of the original length from left to right, takes the
 * longest listed word at a start, puts its replacement there and moves on to the next position.
 * The shipped-list tests share a fixture that loads and registers the built-in entries before each
 * test, then check both what must go and what must stay.
 */
#include "game/manager/SWordFilter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "ScopedRestore.hpp"
#include "game/manager/WordList.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Reflection.hpp"

namespace {

using manager::SWordFilter;

// One row of the table below. The rows are brace-initialised by position, and text and cleaned
// have the same type, so swapping the two compiles and only shows up as a failing case.
struct CleanCase {
    const char* what;
    std::vector<std::string> words;
    std::string text;
    std::string cleaned;
};

// GoogleTest finds this overload through the namespace of CleanCase and uses it to print the
// parameter, so a failing case is named by its description instead of a dump of its contents.
void PrintTo(const CleanCase& c, std::ostream* out) { *out << c.what; }

class SWordFilterClean : public testing::TestWithParam<CleanCase> {};

// Every row gets a new filter, so words registered for one case cannot leak into another. In
// "xabcdy" with "ab" and "abcd" the longer word wins at position 1 and "xy" is left; in "abcx" the
// walk breaks off at "x", and the cut falls back to "ab".
TEST_P(SWordFilterClean, RemovesTheLongestListedWordAtEachStart) {
    const CleanCase& c = GetParam();
    SWordFilter filter;
    filter.regWords(c.words);
    EXPECT_EQ(filter.searchAndReplace(c.text), c.cleaned) << c.what;
}

// All with the empty replacement.
const CleanCase CLEAN_CASES[] = {
    {"empty text", {"ab"}, "", ""},
    {"no listed word", {"ab", "abcd"}, "xaybzc", "xaybzc"},
    {"word at the start", {"ab"}, "abxy", "xy"},
    {"word in the middle", {"ab"}, "xaby", "xy"},
    {"word at the end", {"ab"}, "xyab", "xy"},
    {"whole text", {"管理员"}, "管理员", ""},
    {"longer word of two sharing a prefix", {"ab", "abcd"}, "xabcdy", "xy"},
    {"walk towards the longer word fails, falls back", {"ab", "abcd"}, "abcx", "cx"},
    {"inner node of an unlisted path marks nothing", {"abcd", "b"}, "abce", "ace"},
    {"prefix of a listed word alone stays", {"abcd"}, "abc", "abc"},
    {"first start position wins over an overlapping word", {"ab", "bc"}, "abc", "c"},
    {"back to back: the second survives the pass", {"ab", "cd"}, "abcd", "cd"},
    {"back to back: a word starting inside the second still goes", {"ab", "cd", "d"}, "abcd", "c"},
    {"single character wherever it stands", {"x"}, "xaxbx", "ab"},
    {"single character doubled: the one moved up is not a start", {"x"}, "xx", "x"},
    {"a repeat moved up survives; starts beyond the text do nothing", {"abc"}, "abcabc", "abc"},
    {"case is exact", {"gm"}, "GM小明", "GM小明"},
    {"spaces are not skipped", {"客服"}, "客 服", "客 服"},
    {"repeats in the list are harmless", {"系统", "系统"}, "系统小明", "小明"},
    {"Chinese inside a name", {"管理员"}, "我是管理员", "我是"},
    {"outside the BMP: two units, cut whole", {"😀"}, "a😀b😀", "ab"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SWordFilterClean, testing::ValuesIn(CLEAN_CASES));

// With "ab" cut at position 0, "cd" moves up to position 0, but the scan goes on at position 1 and
// sees only "d". A caller who wants such leftovers gone has to run the filter again on its own
// result.
TEST(SWordFilter, ASecondPassRemovesWhatMovedUp) {
    SWordFilter filter;
    filter.regWords(std::vector<std::string>{"ab", "cd"});
    const std::string once = filter.searchAndReplace("abcd");
    EXPECT_EQ(once, "cd");
    EXPECT_EQ(filter.searchAndReplace(once), "");
}

// Replacements belong to the single word, so "ab" gives "*" while the two words of the list share
// "**". The replacements differ in length from some of the words, which shows that later starts
// are still found after the text has shrunk or grown.
TEST(SWordFilter, ReplacementsPutInPlaceOfTheWord) {
    SWordFilter filter;
    filter.regWord("ab", "*");
    filter.regWords(std::vector<std::string>{"坏蛋", "x"}, "**");
    EXPECT_EQ(filter.searchAndReplace("1ab2坏蛋3x"), "1*2**3**");
}

// The second registration of "ab" changes "1" to "2". "abcd", which runs through the same prefix
// and was registered earlier, must keep its own "L".
TEST(SWordFilter, RegisteringAgainOverwritesOnlyTheReplacement) {
    SWordFilter filter;
    filter.regWord("abcd", "L");
    filter.regWord("ab", "1");
    filter.regWord("ab", "2");
    EXPECT_EQ(filter.searchAndReplace("abx abcd"), "2x L");
}

// The empty word is a prefix of every text. If it counted as a match, its "X" would turn up in the
// results, even in that of the empty text.
TEST(SWordFilter, TheEmptyWordChangesNoMatching) {
    SWordFilter filter;
    filter.regWord("", "X");
    filter.regWord("b");
    EXPECT_EQ(filter.searchAndReplace(""), "");
    EXPECT_EQ(filter.searchAndReplace("abc"), "ac");
}

// Starts run over the original length only, so a replacement holding its
// own word cannot make the scan run on forever.
TEST(SWordFilter, AGrowingReplacementIsScannedOnlyUpToTheOriginalLength) {
    SWordFilter filter;
    filter.regWord("a", "aa");
    EXPECT_EQ(filter.searchAndReplace("a"), "aa");
    // The original length is 2, so two starts are tried: position 0 turns "aa" into "aaa",
    // position 1 turns that into "aaaa", and the scan ends although more "a" follow.
    EXPECT_EQ(filter.searchAndReplace("aa"), "aaaa");
}

// The emoji is a surrogate pair, two units in UTF-16. A word made of the first unit alone matches
// inside the pair and leaves the second unit behind, so the filter does not keep pairs together by
// itself.
TEST(SWordFilter, CountsIn16BitUnits) {
    SWordFilter filter;
    const std::u16string grin = u"\U0001F600";
    filter.regWord(grin.substr(0, 1));  // a lone high surrogate as a word
    EXPECT_EQ(filter.searchAndReplace(u"a" + grin), u"a" + grin.substr(1));
}

// Goes through the reflection layer by class and method name, as a caller without the C++ type
// would. Renaming the class or one of the three methods breaks the lookups here, not the
// compilation.
TEST(SWordFilter, IsReflectedWithItsMethods) {
    const platform::ClassRecord* record = platform::classByName("manager::SWordFilter");
    ASSERT_NE(record, nullptr);
    platform::Value filter = record->construct();
    ASSERT_NE(filter.as<SWordFilter>(), nullptr);

    const platform::Value word[] = {"客服"};
    // One argument is enough here: the replacement falls back to the empty text, which is why 客服
    // vanishes below without a "#".
    platform::callMethod(filter, "regWord", word);
    auto words = std::make_shared<platform::Array>(
        platform::Array{"官方", platform::Value(nullptr), 3, "GM"});
    const platform::Value listed[] = {words, "#"};
    platform::callMethod(filter, "regWords", listed);

    // The text opens with "null3" to show that the null and the number in the list were not
    // registered as the words "null" and "3". The dash after 客服 matters too: it moves up to the
    // position already passed, so that "GM" still stands at a start to come.
    const platform::Value text[] = {"null3官方-客服-GM小明"};
    EXPECT_EQ(platform::callMethod(filter, "searchAndReplace", text).asText(), "null3#--#小明");
}

TEST(SWordFilter, RegWordsOfANonArrayIsATypeError) {
    SWordFilter filter;
    EXPECT_THROW(filter.regWords(platform::Value("管理员")), platform::TypeError);
}

// Loads the list anew for each test. The setting is unset first, because a value in the
// environment of the test run would put another file in place of the built-in list.
class ShippedWordList : public testing::Test {
protected:
    void SetUp() override {
        wordListSetting_.unset();
        words_ = manager::loadWordList();
        filter_.regWords(words_);
    }
    test_support::ScopedEnv wordListSetting_{manager::WORD_LIST_SETTING};
    std::vector<std::string> words_;
    SWordFilter filter_;
};

// A lower bound lets the list grow without a change here, yet catches a list that was cut short.
TEST_F(ShippedWordList, LoadsSeveralHundredEntries) { EXPECT_GE(words_.size(), 600u); }

// Two separate entries 官方 and 客服 would not empty 官方客服: after the first cut the second word stands
// at a position already passed. The empty result therefore depends on an entry that reaches across
// both.
TEST_F(ShippedWordList, CleansStaffNamesAndObscenities) {
    EXPECT_EQ(filter_.searchAndReplace("我是管理员"), "我是");
    EXPECT_EQ(filter_.searchAndReplace("GM管理员小明"), "小明");
    EXPECT_EQ(filter_.searchAndReplace("官方客服"), "");
    EXPECT_EQ(filter_.searchAndReplace("小明"), "小明");
}

// The text equal to an entry has no longer listed word at its start, so
// every entry must vanish whole; one that does not was mangled on the way.
TEST_F(ShippedWordList, EveryEntryRemovesItself) {
    for (const std::string& word : words_) {
        // An empty entry would pass the comparison below without proving a thing, since the empty
        // text stays empty anyway.
        ASSERT_FALSE(word.empty());
        EXPECT_EQ(filter_.searchAndReplace(word), "") << word;
    }
}

// Ordinary names, surnames and given names, that a list of short entries or
// common substrings would cut ("sb" in Lisbeth, "gm" in Sigmund, "Staff" in
// Stafford, 尼玛 in 扎西尼玛).
constexpr const char* ORDINARY_NAMES[] = {
    "Lisbeth",    "Osborne",   "Sigmund",   "Stafford",  "Scunthorpe", "Dickens",     "Cassandra", "Ashby",
    "Hancock",    "Cockburn",  "Titsworth", "Prickett",  "Van Dyke",   "Kysela",      "Fukuda",    "Kingsbury",
    "Ingmar",     "Bergman",   "Wigmore",   "Magnus",    "Essex",      "Middlesex",   "Dickson",   "Cumberbatch",
    "Clitheroe",  "Shaw",      "Penelope",  "Gemma",     "Sbarro",     "Hitchcock",   "Butts",     "Glasgow",
    "Sebastian",  "Jbara",     "Dagmar",    "Sigmar",    "Pigman",     "Staffordshire", "Ogmore",  "Lisburn",
    "Ibsen",      "Osbourne",  "Sussex",    "Asbjørn",   "Ragnhild",   "Sherlock",    "Matilda",   "Elizabeth",
    "Jasbir",     "Higgins",   "扎西尼玛",  "尼玛次仁",  "达瓦卓玛",   "王芳",        "李娜",      "张伟",
    "刘洋",       "陈静",      "杨帆",      "赵敏",      "黄磊",       "周杰",        "吴晓东",    "徐子涵",
    "孙悦",       "马超",      "朱婷",      "胡歌",      "郭靖",       "林丹",        "梁朝伟",    "宋佳",
    "谢霆锋",     "韩寒",      "唐嫣",      "于谦",      "董卿",       "程潇",        "曹操",      "欧阳娜娜",
    "司马光",     "诸葛亮",
};

TEST_F(ShippedWordList, OrdinaryNamesPassUnchanged) {
    for (const char* name : ORDINARY_NAMES) EXPECT_EQ(filter_.searchAndReplace(name), name);
}

// Impersonation, obscenities and insults, alone or inside a name.
struct Abuse {
    const char* name;
    // What is left after one pass. The cut takes exactly the listed characters, so "Idiot Bob"
    // keeps the space in front of "Bob".
    const char* cleaned;
};
// Matching is exact in case, so "fuck" and "FUCK YOU" cannot both be covered by one entry; a new
// spelling in this table may need an entry of its own.
constexpr Abuse ABUSE[] = {
    {"Admin", ""},           {"GameMaster", ""},     {"[GM]小明", "小明"},   {"Kaldora Staff", ""},
    {"官方客服", ""},        {"系统消息", ""},       {"卡尔多拉官方", ""},   {"fuck", ""},
    {"FUCK YOU", ""},        {"motherfucker", ""},   {"Cunt", ""},          {"shithead", ""},
    {"Bitch王", "王"},       {"傻逼", ""},           {"小明你妈的", "小明"}, {"婊子", ""},
    {"nigger", ""},          {"kill yourself", ""},  {"Idiot Bob", " Bob"},  {"操你妈", ""},
};

TEST_F(ShippedWordList, AbuseIsCut) {
    for (const auto& [name, cleaned] : ABUSE) EXPECT_EQ(filter_.searchAndReplace(name), cleaned) << name;
}

}  // namespace
