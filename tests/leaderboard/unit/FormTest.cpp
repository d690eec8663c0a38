#include "leaderboard/http/Form.hpp"

#include <gtest/gtest.h>

#include "leaderboard/RequestError.hpp"

namespace leaderboard {
namespace {

TEST(FormTest, DecodesNamesAndValues) {
    // The three bytes E5 8E 9F form one character, a bare plus is a space and %2B a real plus. An
    // escaped & or = does not split, and the empty piece between && adds no field.
    const Form form = parseForm("username=%E5%8E%9F+a%2Bb&a%26b=1%3D2&&flag&empty=");
    const Form expected = {{"username", "原 a+b"}, {"a&b", "1=2"}, {"flag", ""}, {"empty", ""}};
    EXPECT_EQ(form, expected);
}

TEST(FormTest, EmptyTextIsAnEmptyForm) { EXPECT_TRUE(parseForm("").empty()); }

TEST(FormTest, RefusesBrokenEscapesAndRepeatedFields) {
    for (const char* text : {"a=%", "a=%4", "a=%zz", "a=%4g", "%=1", "a=1&a=2", "a=1&a"}) {
        SCOPED_TRACE(text);
        try {
            parseForm(text);
            ADD_FAILURE() << "accepted";
        } catch (const RequestError& e) {
            EXPECT_EQ(e.status(), 400);
            EXPECT_NE(std::string(e.what()).find("malformed form"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace leaderboard
