/*
 * Checks the text that trace sends out and the caller name it puts in front. A capture object
 * collects the lines, and trace is called from a named static method so that the expected prefix
 * is known. The shortening of a signature to a name is also tested alone, on plain strings.
 */
#include <gtest/gtest.h>

#include "DebugCapture.hpp"

#include <string>
#include <vector>

#include "platform/core/Debug.hpp"

namespace {

struct Worker {
    static void report() { platform::trace("done", 2, 0.5); }
};

class DebugTest : public ::testing::Test {
protected:
    test_support::DebugCapture debug;
    std::vector<std::string>& lines = debug.lines;
};

TEST_F(DebugTest, TraceNamesTheCallerInBrackets) {
    platform::setDebugging(true);
    Worker::report();
    EXPECT_EQ(lines, (std::vector<std::string>{"[Worker::report] done 2 0.5"}));
}

TEST_F(DebugTest, NothingOutsideADebuggingRuntime) {
    platform::setDebugging(false);
    Worker::report();
    EXPECT_TRUE(lines.empty());
}

TEST(CallerName, StripsReturnTypeNamespacesAndParameters) {
    struct {
        const char* signature;
        const char* name;
    } cases[] = {
        {"void ketrane::math::ArrayCore::fillWith(const platform::Value&, bool)", "ArrayCore::fillWith"},
        {"int main()", "main"},
        {"static std::vector<int> a::B<int>::make(int)", "B<int>::make"},
        {"void {anonymous}::f()", "f"},
        {"void manager::GameManager::init()", "GameManager::init"},
        {"std::string ketrane::utils::StringCore::sort(const platform::Value&)", "StringCore::sort"},
    };
    // At most one class is kept before the function name, with its template arguments: "static
    // std::vector<int> a::B<int>::make(int)" gives "B<int>::make".
    for (const auto& c : cases) EXPECT_EQ(platform::callerName(c.signature), c.name) << c.signature;
}

}  // namespace
