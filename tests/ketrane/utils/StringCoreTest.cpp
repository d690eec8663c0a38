#include "ketrane/utils/StringCore.hpp"

#include <gtest/gtest.h>

#include "DebugCapture.hpp"

#include <netinet/in.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Debug.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Utf16.hpp"

namespace {

using ketrane::utils::SortOrder;
using ketrane::utils::StringCore;
using platform::Value;

class StringCoreSort : public ::testing::Test {
protected:
    test_support::DebugCapture debug;
    std::vector<std::string>& lines = debug.lines;
};

TEST_F(StringCoreSort, AscendingByCodeWithBothDebugLines) {
    // The result is the sorted characters joined by commas, not a plain text, and the call also
    // logs the order before and after.
    EXPECT_EQ(StringCore::sort("cba"), "a,b,c");
    EXPECT_EQ(lines, (std::vector<std::string>{"[StringCore::sort] old resortArr: c,b,a",
                                               "[StringCore::sort] new resortArr: a,b,c"}));
    // Upper case before lower case, by code.
    EXPECT_EQ(StringCore::sort("bAa"), "A,a,b");
    // No characters means no commas either, so the result is empty.
    EXPECT_EQ(StringCore::sort(""), "");
}

TEST_F(StringCoreSort, FlagsAndComparisons) {
    EXPECT_EQ(StringCore::sort("acb", SortOrder{.descending = true}), "c,b,a");
    // "a" and "A" tie when case is ignored and keep their input order, which is why "a" leads
    // although its code is higher.
    EXPECT_EQ(StringCore::sort("aBA", SortOrder{.caseInsensitive = true}), "a,A,B");
    EXPECT_EQ(StringCore::sort("BaC", SortOrder{.descending = true, .caseInsensitive = true}), "C,B,a");

    // A comparison that puts vowels first, keeping ties in their order.
    auto vowelsFirst = [](const std::string& a, const std::string& b) {
        // Each argument is a single character, so a match at position 0 means that the character
        // is a vowel.
        auto vowel = [](const std::string& s) { return s.find_first_of("aeiou") == 0; };
        // A negative result puts a first: for "e" against "h" this is 0 - 1 = -1. Two vowels or
        // two consonants give 0, a tie.
        return static_cast<double>(vowel(b)) - static_cast<double>(vowel(a));
    };
    EXPECT_EQ(StringCore::sort("hello", vowelsFirst), "e,o,h,l,l");

    // Returns 1 when a is the smaller, so the comparison by itself already sorts downwards.
    auto byCodeDown = platform::makeFunction(platform::Callback::lambda(
        [](const std::string& a, const std::string& b) { return a < b ? 1 : (a > b ? -1 : 0); }));
    EXPECT_EQ(StringCore::sort("abc", Value(byCodeDown)), "c,b,a");
    // The descending flag turns the comparison's own order round, so a downward comparison ends up
    // ascending.
    EXPECT_EQ(StringCore::sort("abc", Value(byCodeDown), SortOrder{.descending = true}), "a,b,c");
    // A null comparison falls back to the order by code, while a value that is neither null nor a
    // function raises a TypeError.
    EXPECT_EQ(StringCore::sort("bca", Value(nullptr)), "a,b,c");
    EXPECT_THROW(StringCore::sort("abc", Value(2)), platform::TypeError);
}

TEST_F(StringCoreSort, AnInconsistentComparisonStillGivesEveryCharacterOnce) {
    // A fixed seed makes the same contradictory answers come up in every run.
    platform::seedRandom(1);
    // The sign is random, so the same pair may be ordered differently each time. std::sort
    // requires a consistent order and has undefined behaviour without one; the sort under test
    // must end and keep its characters regardless.
    auto coinToss = [](const std::string&, const std::string&) { return platform::random() - 0.5; };
    const std::string sorted = StringCore::sort("abcdefghijklmnopqrstuvwxyz0123456789", coinToss);
    std::string letters;
    for (char c : sorted)
        if (c != ',') letters += c;
    // A multiset ignores the order, which is arbitrary here, but still counts, so a lost or
    // doubled character shows up.
    std::multiset<char> seen(letters.begin(), letters.end());
    const std::string all = "abcdefghijklmnopqrstuvwxyz0123456789";
    EXPECT_EQ(seen, std::multiset<char>(all.begin(), all.end()));
}

TEST_F(StringCoreSort, CharactersBeyondSixteenBitsStayWhole) {
    // U+1F600 is a surrogate pair; split apart it could not be written again.
    EXPECT_EQ(StringCore::sort("b\U0001F600a"), "a,b,\U0001F600");
    // Each ideograph takes three bytes in UTF-8, so a sort by bytes would tear them apart.
    EXPECT_EQ(StringCore::sort("\u4e2d\u6587"), "\u4e2d,\u6587");
}

TEST(StringCoreTests, EmptyBlankUrlEmailNumeric) {
    // Blank is wider than empty: a single space is blank but not empty. In an e-mail address a
    // last label of three letters passes, while one of one letter or five fails, as does one
    // holding a digit. A number needs digits after its point but not before it, so ".5" passes and
    // "1." does not, and an exponent needs digits as well.
    struct Case {
        const char* what;
        bool actual, expected;
    } cases[] = {
        {"isEmpty null", StringCore::isEmpty(nullptr), true},
        {"isEmpty empty", StringCore::isEmpty(""), true},
        {"isEmpty space", StringCore::isEmpty(" "), false},
        {"isBlank default", StringCore::isBlank(), true},
        {"isBlank spaces and tabs", StringCore::isBlank(" \t \r\n\f\v"), true},
        {"isBlank x", StringCore::isBlank(" x "), false},
        {"isURL http", StringCore::isURL("http://a"), true},
        {"isURL https", StringCore::isURL("https://a"), true},
        {"isURL case", StringCore::isURL("HTTP://a"), false},
        {"isURL ftp", StringCore::isURL("ftp://a"), false},
        {"isURL null", StringCore::isURL(nullptr), false},
        {"isEmail plain", StringCore::isEmail("a.b+c@mail.example.com"), true},
        {"isEmail upper case", StringCore::isEmail("ME@HOST.ORG"), true},
        {"isEmail top level too long", StringCore::isEmail("a@b.abcde"), false},
        {"isEmail top level too short", StringCore::isEmail("a@b.c"), false},
        {"isEmail no label", StringCore::isEmail("a@com"), false},
        {"isEmail empty label", StringCore::isEmail("a@b..com"), false},
        {"isEmail leading dot", StringCore::isEmail("a@.com"), false},
        {"isEmail no local part", StringCore::isEmail("@b.com"), false},
        {"isEmail two at signs", StringCore::isEmail("a@b@c.com"), false},
        {"isEmail digit in top level", StringCore::isEmail("a@b.c0m"), false},
        {"isEmail null", StringCore::isEmail(nullptr), false},
        {"isNumeric 1e5", StringCore::isNumeric("1e5"), true},
        {"isNumeric .5", StringCore::isNumeric(".5"), true},
        {"isNumeric -3", StringCore::isNumeric("-3"), true},
        {"isNumeric +1.25E-3", StringCore::isNumeric("+1.25E-3"), true},
        {"isNumeric 1.", StringCore::isNumeric("1."), false},
        {"isNumeric leading space", StringCore::isNumeric(" 1"), false},
        {"isNumeric empty", StringCore::isNumeric(""), false},
        {"isNumeric sign only", StringCore::isNumeric("-"), false},
        {"isNumeric exponent without digits", StringCore::isNumeric("1e"), false},
        {"isNumeric hexadecimal", StringCore::isNumeric("0x10"), false},
        {"isNumeric null", StringCore::isNumeric(nullptr), false},
    };
    // EXPECT rather than ASSERT, so one run reports every failing row by its label.
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(StringCoreTexts, PiecesOfUrlsAndNames) {
    // webToLocal must yield a relative path that cannot climb out of its folder. It drops "." and
    // ".." segments instead of resolving them: "h/../../etc/passwd" becomes "h/etc/passwd", with
    // the host still in front. A leading slash goes as well, and the colon before a port turns
    // into two slashes.
    struct Case {
        const char* what;
        // Owned strings, because the helpers return temporaries that would be gone once the table
        // is built.
        std::string actual, expected;
    } cases[] = {
        {"getDomain", StringCore::getDomain("http://www.example.com/a/b"), "example.com"},
        {"getDomain without path", StringCore::getDomain("https://host:8080"), "host:8080"},
        {"getDomain without protocol", StringCore::getDomain("www.example.com/x"), "example.com"},
        {"getDomain keeps inner www.", StringCore::getDomain("http://a.www.b/"), "a.www.b"},
        {"deleteProtocol", StringCore::deleteProtocol("see ftp://x"), "see x"},
        {"deleteProtocol first only", StringCore::deleteProtocol("a://b c://d"), "b c://d"},
        {"deleteProtocol needs letters", StringCore::deleteProtocol("1://x http://y"), "1://x y"},
        {"deleteProtocol none", StringCore::deleteProtocol("plain"), "plain"},
        {"getFileName", StringCore::getFileName("a/b/c.tar.gz"), "c.tar"},
        {"getFileName dot file", StringCore::getFileName("a/b/.profile"), ""},
        {"getFileName bare", StringCore::getFileName("name"), "name"},
        {"getFileName keeps query", StringCore::getFileName("a/b.zip?v=1.2"), "b.zip?v=1"},
        {"getExtension", StringCore::getExtension("a/b/c.tar.gz?x=1"), "gz"},
        {"getExtension none", StringCore::getExtension("a/b/c"), "a/b/c"},
        {"webToLocal", StringCore::webToLocal("http://H:8080/a/b.zip"), "H//8080/a/b.zip"},
        {"webToLocal last protocol", StringCore::webToLocal("a://b://c/d"), "c/d"},
        {"webToLocal without port", StringCore::webToLocal("https://h/f.txt"), "h/f.txt"},
        {"webToLocal stays inside", StringCore::webToLocal("http://h/../../etc/passwd"), "h/etc/passwd"},
        {"webToLocal not absolute", StringCore::webToLocal("file:///etc/./passwd"), "etc/passwd"},
        {"webToLocal dot dot host", StringCore::webToLocal("http://../x"), "x"},
        {"null gives empty", StringCore::getDomain(nullptr) + StringCore::getFileName(nullptr) +
                                 StringCore::webToLocal(nullptr) + StringCore::deleteProtocol(nullptr),
         ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Trimming removes ASCII whitespace only, so the ideographic space U+3000 stays. A tag runs from
// the first "<" to the next ">" and needs something in between: "a<b<c>d" loses "<b<c>" as one
// tag, while "<>" is left alone. reverseWords joins the words with nothing between them.
TEST(StringCoreTexts, TrimStripReverseCount) {
    struct Case {
        const char* what;
        std::string actual, expected;
    } cases[] = {
        {"trimLeft", StringCore::trimLeft(" \t\na b \r"), "a b \r"},
        {"trimRight", StringCore::trimRight(" \t\na b \r"), " \t\na b"},
        {"trim", StringCore::trim("\f\v a b \n"), "a b"},
        {"trim all blank", StringCore::trim(" \t "), ""},
        {"trim null", StringCore::trim(nullptr), ""},
        {"trim keeps ideographic space", StringCore::trim("\u3000x"), "\u3000x"},
        {"stripTags", StringCore::stripTags("<b>bold</b> <br/>text"), "bold text"},
        {"stripTags empty tag stays", StringCore::stripTags("a<>b"), "a<>b"},
        {"stripTags slash only", StringCore::stripTags("a</>b"), "ab"},
        {"stripTags unclosed", StringCore::stripTags("a<b"), "a<b"},
        {"stripTags nested open", StringCore::stripTags("a<b<c>d"), "ad"},
        {"stripTags null", StringCore::stripTags(nullptr), ""},
        {"reverseWords", StringCore::reverseWords("hello big world"), "worldbighello"},
        {"reverseWords runs of whitespace", StringCore::reverseWords("  a \t b\n"), "ba"},
        {"reverse", StringCore::reverse("abc"), "cba"},
        {"reverse Chinese", StringCore::reverse("\u4e2d\u6587"), "\u6587\u4e2d"},
        {"reverse surrogate pair stays whole", StringCore::reverse("a\U0001F600b"), "b\U0001F600a"},
        {"reverse null", StringCore::reverse(nullptr), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

    EXPECT_EQ(StringCore::wordCount("hello, big world"), 3u);
    // The underscore belongs to a word and the hyphen ends one, so the words are "a_b" and "c9".
    EXPECT_EQ(StringCore::wordCount("a_b-c9"), 2u);
    EXPECT_EQ(StringCore::wordCount(""), 0u);
    EXPECT_EQ(StringCore::wordCount(nullptr), 0u);
    // Ideographs do not count as word characters, so purely Chinese text has no words.
    EXPECT_EQ(StringCore::wordCount("\u4e2d\u6587\u5b57"), 0u);
}

TEST(StringCoreNumbers, ToNumberAndPercent) {
    EXPECT_EQ(StringCore::toNumber("a1b2"), 12);
    EXPECT_EQ(StringCore::toNumber("-3.5"), 35);
    EXPECT_EQ(StringCore::toNumber("none"), 0);
    EXPECT_EQ(StringCore::toNumber(nullptr), 0);
    EXPECT_EQ(StringCore::toNumber("007"), 7);

    struct Case {
        double num;
        const char* expected;
    } cases[] = {
        {0.1234, "12.3%"},
        {0, "0.0%"},
        {1, "100.0%"},
        {-0.5, "-50.0%"},
        {0.0025, "0.3%"},     // 0.25 exactly: a tie goes up, not to even
        {-0.0025, "-0.2%"},   // to the larger number below zero too, as every fixed-decimal text
        {0.00125, "0.1%"},    // 0.125 is nearer 0.1 than 0.2
        {0.9996, "100.0%"},
        {std::nan(""), "NaN%"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringCore::toPercent(c.num), c.expected) << c.num;
}

TEST(StringCoreFormat, NumberedPlaceholders) {
    EXPECT_EQ(StringCore::format("{0}-{1}-{0}", "a", "b"), "a-b-a");
    // A single array argument is spread over the placeholders, giving the same result as separate
    // arguments.
    EXPECT_EQ(StringCore::format("{0}-{1}-{0}", platform::makeArray({"a", "b"})), "a-b-a");
    // There are arguments 0 and 1 only, so the placeholder for 2 stays in the text.
    EXPECT_EQ(StringCore::format("{2}", "a", "b"), "{2}");
    EXPECT_EQ(StringCore::format("{0}{1}", 1.5, nullptr), "1.5null");
    // An argument's text brings in a placeholder that a later number replaces.
    EXPECT_EQ(StringCore::format("{0}", "{1}", "x"), "x");
    // Replacement text is taken as it is.
    EXPECT_EQ(StringCore::format("{0}", "$&$1"), "$&$1");
    // A null template gives an empty text even when there are arguments, while a null argument
    // above is written as "null".
    EXPECT_EQ(StringCore::format(nullptr, "a"), "");
    EXPECT_EQ(StringCore::format("none"), "none");
    // Two arguments, the first an array: not spread.
    EXPECT_EQ(StringCore::format("{0}|{1}", platform::makeArray({"a", "b"}), "c"), "a,b|c");
}

TEST(StringCoreRandomChinese, OneIdeographInItsStretch) {
    platform::seedRandom(2);
    // Start at the opposite ends, so that the first draw replaces both.
    char16_t lowest = 0xFFFF, highest = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::u16string units = platform::toUtf16(StringCore::getRandomChinese());
        // Fatal, since units[0] is read next; one unit also means that the character is not a
        // surrogate pair.
        ASSERT_EQ(units.size(), 1u);
        lowest = std::min(lowest, units[0]);
        highest = std::max(highest, units[0]);
    }
    // The stretch 0x5000 to 0x8FFF holds 16384 characters, and the 256 at either end are 1/64 of
    // it. Evenly spread, about 31 of the 2000 draws fall in each end, so a range that is too
    // narrow shows up as well as one that is too wide.
    EXPECT_GE(lowest, 0x5000);
    EXPECT_LT(lowest, 0x5000 + 0x100);
    EXPECT_LE(highest, 0x8FFF);
    EXPECT_GT(highest, 0x8FFF - 0x100);
}

// Every constant as its users know it: the control characters by name, the
// separator as "a space, 98 hyphens, a space and /", the limits and sizes
// as the ranges and types they stand for.
TEST(StringCoreConstants, EachIsWhatItsNameSays) {
    const std::pair<std::string_view, std::string> texts[] = {
        {StringCore::NEW_LINE, "\x0D\x0A"},
        {StringCore::NEW_LINE_R, "\x0D"},
        {StringCore::NEW_LINE_N, "\x0A"},
        {StringCore::TAB, "\x09"},
        {StringCore::LINE_SEPARATOR, " " + std::string(98, '-') + " /"},
    };
    for (const auto& [constant, meant] : texts) EXPECT_EQ(constant, meant);
    EXPECT_EQ(platform::toUtf16(std::string(StringCore::LINE_SEPARATOR)).size(), 101u) << "a line of 101 characters";

    static_assert(std::is_same_v<decltype(StringCore::SHORT_MAX), const uint32_t>, "numbers are unsigned 32-bit");
    const std::pair<uint32_t, uint64_t> numbers[] = {
        {StringCore::BYTE_MAX, std::numeric_limits<uint8_t>::max()},
        {StringCore::SHORT_MAX, std::numeric_limits<uint16_t>::max()},
        {StringCore::PORT_MAX, std::numeric_limits<in_port_t>::max()},
        {StringCore::INT_BYTE_SIZE, sizeof(int32_t)},
        {StringCore::UINT_BYTE_SIZE, sizeof(uint32_t)},
        {StringCore::FLOAT_BYTE_SIZE, sizeof(float)},
        {StringCore::DOUBLE_BYTE_SIZE, sizeof(double)},
    };
    for (const auto& [constant, meant] : numbers) EXPECT_EQ(constant, meant);
}

}  // namespace
