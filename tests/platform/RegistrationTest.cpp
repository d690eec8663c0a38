// Every reflected class of the platform is known by name from the start of
// a program that links only the platform and uses none of its classes, and
// an instance serialised here comes back as its class in that program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/core/Serialization.hpp"
#include "platform/pixels/Matrix.hpp"

namespace {

// The names of the class records the platform's sources build.
std::set<std::string> platformClassNames() {
    // The pattern itself contains a parenthesis followed by a quote, hence the re delimiter on the
    // raw string. ClassBuilder<Matrix>("platform::Matrix") gives platform::Matrix; a space before
    // the name, or a template argument that itself holds a >, would keep a record from matching.
    const std::regex builder(R"re(ClassBuilder<[^>]*>\("([^"]+)"\))re");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KALDORA_SOURCE_DIR "/src/platform")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        // The matches point into source, so it must be a named string that outlives the loop. The
        // default-built iterator marks the end.
        for (std::sregex_iterator it(source.begin(), source.end(), builder), end; it != end; ++it)
            names.insert((*it)[1]);
    }
    return names;
}

test_support::ProgramRun probe(const std::vector<std::string>& args, const std::string& input = "") {
    return test_support::runProgram(KALDORA_CLASS_PROBE, args, {}, input);
}

// A final newline adds no empty line: "a\nb\n" gives two entries, so the result can be compared
// directly with a list of expected lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Registration, EveryPlatformClassIsKnownByNameInAProgramThatUsesNone) {
    const std::set<std::string> names = platformClassNames();
    // Without this guard a scan that matched nothing would ask for no names and expect no lines.
    ASSERT_TRUE(names.contains("platform::Matrix") && names.contains("platform::Event")) << "the scan found the records";
    std::vector<std::string> args = {"names"};
    std::vector<std::string> expected;
    // Arguments and expected lines grow in step, in the set's sorted order, because the comparison
    // below is by position.
    for (const std::string& name : names) {
        args.push_back(name);
        expected.push_back(name + " found");
    }
    const auto run = probe(args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(linesOf(run.output), expected);
}

TEST(Registration, AMatrixComesBackAsAMatrixFromASecondProcess) {
    const auto matrix = platform::make<platform::Matrix>(2, 0, 0, 3, 10, 20);
    const std::vector<uint8_t> bytes = platform::serialize(platform::Value(matrix));
    // Built from a range, the string keeps zero bytes that a C string would end at.
    const auto run = probe({"read"}, std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto lines = linesOf(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "platform::Matrix");
    // The class name must come first, but the fields may follow in any order.
    for (const char* field : {"a=2", "b=0", "c=0", "d=3", "tx=10", "ty=20"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), field), lines.end()) << field << " in\n" << run.output;
}

TEST(Registration, AnInstanceOfEveryClassMadeWithoutArgumentsComesBackAsItsClass) {
    for (const std::string& name : platformClassNames()) {
        const platform::ClassRecord* record = platform::classByName(name);
        ASSERT_NE(record, nullptr) << name;
        if (!record->canConstruct()) continue;
        SCOPED_TRACE(name);
        platform::Value instance;
        try {
            instance = record->construct();
        } catch (const platform::Error&) {
            // Just platform::Error means "skip this class"; another exception type fails the test.
            continue;  // it needs arguments
        }
        const std::vector<uint8_t> bytes = platform::serialize(instance);
        const auto run = probe({"read"}, std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto lines = linesOf(run.output);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], name);
    }
}

}  // namespace
