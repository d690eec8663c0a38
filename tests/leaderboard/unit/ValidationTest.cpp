/*
 * Checks that a submitted form, a leaderboard query string and raw UTF-8 bytes are accepted or
 * refused as expected. Form tests start from one valid form, change or drop a single field and
 * pass the result to validateSubmission together with a filter that knows two banned words. The
 * outcome is read either from the returned Submission or from the text of the RequestError, which
 * the fixture turns into a plain string. Table-driven loops name the current case in a trace, so a
 * failure points at its row. The query and UTF-8 tests use no fixture, because they need neither
 * form nor filter.
 */
#include "leaderboard/Validation.hpp"

#include <gtest/gtest.h>

#include "game/manager/SWordFilter.hpp"
#include "leaderboard/RequestError.hpp"

namespace leaderboard {
namespace {

class ValidationTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the two words are registered afresh every
    // time. One is Chinese and one is ASCII, which lets the tests cover multi-byte and single-byte
    // matches.
    ValidationTest() { filter.regWords({"坏蛋", "bad"}); }

    // Baseline that must pass as it stands. A refusal after changing one field can then be blamed
    // on that field alone.
    static Form validForm() {
        return {{"username", "原始人"}, {"actions", "abcd"}, {"liveDays", "15"}, {"livePlayers", "3"},
                {"userGuid", "0a1B-2c"}};
    }

    // Works on a fresh copy, so cases never affect each other. A misspelt field name would be
    // added as a new entry and leave the real field valid.
    Form with(const std::string& field, const std::string& value) const {
        Form form = validForm();
        form[field] = value;
        return form;
    }

    // The reason of the refusal, or "" when the form was accepted.
    std::string refusal(const Form& form) const {
        // Only RequestError counts as a refusal; another exception type escapes and fails the
        // test. The status check is non-fatal, so the reason is still returned and compared when
        // the status is wrong.
        try {
            validateSubmission(form, filter);
            return "";
        } catch (const RequestError& e) {
            EXPECT_EQ(e.status(), 400);
            return e.what();
        }
    }

    manager::SWordFilter filter;
};

TEST_F(ValidationTest, AcceptsAValidGameAsSent) {
    const Submission s = validateSubmission(validForm(), filter);
    EXPECT_EQ(s.username, "原始人");
    EXPECT_EQ(s.actions, "abcd");
    EXPECT_EQ(s.liveDays, 15);
    EXPECT_EQ(s.livePlayers, 3);
    EXPECT_EQ(s.userGuid, "0a1B-2c");
    EXPECT_TRUE(s.survived());
    EXPECT_TRUE(s.hidFood());
}

TEST_F(ValidationTest, SurvivorIsFifteenDaysAndChiefHidFood) {
    // One day below the 15 that the valid form survives with, which pins the boundary from both
    // sides.
    const Submission died = validateSubmission(with("liveDays", "14"), filter);
    EXPECT_FALSE(died.survived());
    // This string uses a, b, d and e but no c, while the valid form's "abcd" has one and reports
    // hidden food.
    const Submission noHiding = validateSubmission(with("actions", "abdeab"), filter);
    EXPECT_FALSE(noHiding.hidFood());
}

TEST_F(ValidationTest, AcceptsTheEdgesOfEveryRange) {
    // Lengths and numbers sit exactly on their limits: 1 and 10 units for username, 2 and 28
    // letters for actions, 0 and 15 days, 0 and 10 players, 1 and 64 characters for userGuid. The
    // row "015" shows that a leading zero is tolerated. Only acceptance is checked here, not the
    // parsed values.
    const struct {
        const char* field;
        std::string value;
    } edges[] = {
        {"username", "a"},
        {"username", "abcdefghij"},
        {"username", "😀😀😀😀😀"},  // ten 16-bit units
        {"actions", "ab"},
        {"actions", std::string(28, 'e')},
        {"liveDays", "0"},
        {"liveDays", "015"},
        {"livePlayers", "0"},
        {"livePlayers", "10"},
        {"userGuid", "x"},
        {"userGuid", std::string(64, 'Z')},
    };
    for (const auto& edge : edges) {
        SCOPED_TRACE(std::string(edge.field) + "=" + edge.value);
        EXPECT_EQ(refusal(with(edge.field, edge.value)), "");
    }
}

TEST_F(ValidationTest, RefusesEveryBadField) {
    // Each row breaks one field. Name length counts UTF-16 units: five emoji take two each, so the
    // extra letter makes 11 and exceeds 10. The name with an embedded NUL passes its length of 3
    // explicitly, since a plain literal would stop at the NUL and become the valid name "a". The
    // bytes c2 85 are well-formed UTF-8 for the control U+0085, whereas ed a0 80 encodes a
    // surrogate and so fails as malformed.
    const struct {
        const char* field;
        std::string value;
        const char* reason;  // the start of the refusal
    } bad[] = {
        {"username", "", "username must be"},
        {"username", "abcdefghijk", "username must be"},
        {"username", "😀😀😀😀😀a", "username must be"},
        {"username", "a\nb", "username holds control"},
        {"username", std::string("a\0b", 3), "username holds control"},
        {"username", "a\x7f", "username holds control"},
        {"username", "\xc2\x85", "username holds control"},
        {"username", "\xff", "username is not valid UTF-8"},
        {"username", "\xed\xa0\x80", "username is not valid UTF-8"},
        {"username", "ab\u202ecd", "username holds invisible"},      // right-to-left override
        {"username", "\u2066ab\u2069", "username holds invisible"},  // isolate
        {"username", "a\u200bb", "username holds invisible"},        // zero-width space
        {"username", "a\u200db", "username holds invisible"},        // zero-width joiner
        {"username", "\ufeffab", "username holds invisible"},        // byte order mark
        {"username", "a\u00adb", "username holds invisible"},        // soft hyphen
        {"username", "a\u2028b", "username holds invisible"},        // line separator
        {"username", "a\u2029b", "username holds invisible"},        // paragraph separator
        {"username", "a\ufdd0", "username holds invisible"},         // noncharacter
        {"username", "a\U0001fffe", "username holds invisible"},     // noncharacter, plane 1
        {"username", "a\U000e0041", "username holds invisible"},     // tag letter
        {"username", "a\u034f", "username holds invisible"},         // combining grapheme joiner
        {"username", "a\ufe0f", "username holds invisible"},         // variation selector
        {"username", "\u115fab", "username holds invisible"},        // Hangul choseong filler
        {"username", "\u3164", "username holds invisible"},          // Hangul filler
        {"username", "a\u2800b", "username holds invisible"},        // blank braille pattern
        {"username", "a\U000e0100", "username holds invisible"},     // variation selector supplement
        {"username", "a\ue000", "username holds private-use"},       // private use
        {"username", "a\U0010fffd", "username holds private-use"},   // supplementary private use
        {"actions", "", "actions must be"},
        {"actions", "a", "actions must be"},
        {"actions", "abc", "actions must be"},
        {"actions", "abcf", "actions must be"},
        {"actions", "ABCD", "actions must be"},
        {"actions", std::string(30, 'a'), "actions must be"},
        {"liveDays", "16", "liveDays must be"},
        {"liveDays", "-1", "liveDays must be"},
        {"liveDays", "+1", "liveDays must be"},
        {"liveDays", "1.5", "liveDays must be"},
        {"liveDays", " 1", "liveDays must be"},
        {"liveDays", "", "liveDays must be"},
        {"liveDays", "99999999999999999999999", "liveDays must be"},
        {"livePlayers", "11", "livePlayers must be"},
        {"livePlayers", "x", "livePlayers must be"},
        {"userGuid", "", "userGuid must be"},
        {"userGuid", std::string(65, 'a'), "userGuid must be"},
        {"userGuid", "a_b", "userGuid must be"},
        {"userGuid", "a b", "userGuid must be"},
        {"userGuid", "ä", "userGuid must be"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.field) + "=" + b.value);
        // An accepted value yields "", which starts with none of these reasons, so wrong
        // acceptance fails too. The streamed second call runs only on failure, to print the actual
        // reason.
        EXPECT_TRUE(refusal(with(b.field, b.value)).starts_with(b.reason)) << refusal(with(b.field, b.value));
    }
}

TEST_F(ValidationTest, NamesAMissingField) {
    // A missing key has its own message, compared in full, and differs from an empty value, which
    // gets the "must be" reason.
    for (const char* field : {"username", "actions", "liveDays", "livePlayers", "userGuid"}) {
        Form form = validForm();
        form.erase(field);
        EXPECT_EQ(refusal(form), std::string(field) + " is missing");
    }
}

TEST_F(ValidationTest, StoresABannedNameCleanedAndRefusesOneLeftEmpty) {
    // Listed words are cut out wherever they occur, even inside a longer word, and the rest closes
    // up. A name made only of a listed word becomes empty and then fails the length rule, so
    // cleaning has to come before the length check.
    EXPECT_EQ(validateSubmission(with("username", "大坏蛋王"), filter).username, "大王");
    EXPECT_EQ(validateSubmission(with("username", "notbad"), filter).username, "not");
    EXPECT_TRUE(refusal(with("username", "坏蛋")).starts_with("username must be"));
    // The limit counts what is left: eleven units before cleaning, eight after.
    EXPECT_EQ(validateSubmission(with("username", "abcdefghbad"), filter).username, "abcdefgh");
}

// One pass of the filter leaves a listed word that was split by another;
// the game filters again after each change, until nothing changes.
TEST_F(ValidationTest, FiltersNestedListedWordsUntilNothingChanges) {
    EXPECT_EQ(validateSubmission(with("username", "大坏坏蛋蛋王"), filter).username, "大王");
    // The first pass cuts the inner "bad" and leaves "xbady"; the second cuts the word that has
    // just formed and leaves "xy".
    EXPECT_EQ(validateSubmission(with("username", "xbbadady"), filter).username, "xy");
    // Three levels deep: six characters shrink to four, then two, then none, and the empty name is
    // refused.
    EXPECT_TRUE(refusal(with("username", "坏坏坏蛋蛋蛋")).starts_with("username must be"));
    // Visible characters outside the Basic Multilingual Plane are fine.
    EXPECT_EQ(validateSubmission(with("username", "😀王"), filter).username, "😀王");
}

TEST(FetchRangeTest, ReadsStartAndLengthWithDefaultsAndCap) {
    // Missing or unreadable numbers fall back to start 0 and length 10. An explicit length of 0 is
    // kept, and lengths above 50 are cut to 50. Numbers too large for their type go to the upper
    // limit instead of the default. "1e2" must not be read as its leading 1, and a repeated
    // startIndex gives the default, not the first or last value.
    const struct {
        const char* query;
        int64_t start;
        int length;
    } cases[] = {
        {"", 0, 10},
        {"startIndex=5&len=20", 5, 20},
        {"len=0", 0, 0},
        {"len=51", 0, 50},
        {"len=99999999999999999999", 0, 50},
        {"startIndex=99999999999999999999", INT64_MAX, 10},
        {"startIndex=-1&len=-5", 0, 10},
        {"startIndex=abc&len=1e2", 0, 10},
        {"startIndex=3&len=%zz", 0, 10},  // a broken query names nothing
        {"startIndex=3&startIndex=4", 0, 10},
        {"other=1&len=7", 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const FetchRange range = parseFetchRange(c.query);
        EXPECT_EQ(range.start, c.start);
        EXPECT_EQ(range.length, c.length);
    }
}

TEST(Utf8Test, TellsWellFormedFromMalformed) {
    // The valid rows include the empty string and the highest code point. The malformed ones cover
    // a stray continuation byte, overlong forms, a surrogate, a value past the range, a truncated
    // sequence, a lead byte followed by letters, and a five-byte form.
    const struct {
        std::string text;
        bool wellFormed;
    } cases[] = {
        {"", true},
        {"ascii", true},
        {"原始人", true},
        {"\xf0\x9f\x98\x80", true},
        {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
        {"\x80", false},
        {"\xc0\xaf", false},          // overlong '/'
        {"\xe0\x80\xaf", false},      // overlong '/'
        {"\xed\xbf\xbf", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xe5\x8e", false},          // cut short
        {"\xe5\x41\x41", false},
        {"\xf8\x88\x80\x80\x80", false},
    };
    for (const auto& c : cases) {
        // The text may not be printable, so it is escaped before it goes into the trace.
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(isWellFormedUtf8(c.text), c.wellFormed);
    }
}

}  // namespace
}  // namespace leaderboard
