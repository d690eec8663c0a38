/*
 * Checks where the word list comes from and how bad input is reported. The fixture writes small
 * files into a temporary folder and points the environment setting at them, so that loading reads
 * them instead of the embedded list. Failures are compared by message, which must name the path
 * and the reason. The last tests parse text directly and compare the embedded list with the file
 * in the source tree.
 */
#include "game/manager/WordList.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ScopedRestore.hpp"
#include "assets/Embedded.hpp"
#include "platform/core/Errors.hpp"

namespace {

namespace fs = std::filesystem;
using manager::loadWordList;
using manager::parseWordList;
using testing::HasSubstr;

// A file that cannot be opened yields the empty string and no error, so callers that care must
// check that it exists first.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// The message of the platform::Error the call raises, or "" when none.
template <class F>
std::string errorOf(F call) {
    // Another type of exception passes through and fails the test by itself. The callers look for
    // non-empty parts of the message, so the "" of a call that raised nothing fails them too.
    try {
        call();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "";
}

class WordListFile : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // use the same folder in turn, which works because TearDown removes it.
        dir_ = fs::temp_directory_path() / ("kaldora-wordlist-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is handed out. Writing the same name again replaces the old
        // content.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void pointAt(const fs::path& path) const { setting_.set(path.string()); }

    test_support::ScopedEnv setting_{manager::WORD_LIST_SETTING};
    fs::path dir_;
};

TEST_F(WordListFile, TheSettingReplacesTheBuiltInList) {
    pointAt(write("own.json", R"(["坏词", "bad", "坏词", "x"])"));
    EXPECT_EQ(loadWordList(), (std::vector<std::string>{"坏词", "bad", "坏词", "x"}));
}

// The expected value is parsed from the embedded text instead of written out, so edits to the list
// need no change here.
TEST_F(WordListFile, AnEmptySettingMeansTheBuiltInList) {
    setting_.set("");
    EXPECT_EQ(loadWordList(), parseWordList(assets::wordListJson()));
}

TEST_F(WordListFile, AMissingFileIsAnErrorNamingIt) {
    const fs::path path = dir_ / "absent.json";
    pointAt(path);
    const std::string message = errorOf(loadWordList);
    EXPECT_THAT(message, HasSubstr(path.string()));
    EXPECT_THAT(message, HasSubstr("No such file"));
}

// Linux lets a directory be opened for reading and fails only at the read, so a check of the
// opening alone would not catch this.
TEST_F(WordListFile, ADirectoryIsAnErrorNamingIt) {
    pointAt(dir_);
    const std::string message = errorOf(loadWordList);
    EXPECT_THAT(message, HasSubstr(dir_.string()));
    EXPECT_THAT(message, HasSubstr("directory"));
}

TEST_F(WordListFile, MalformedContentIsAnErrorWithPathAndReason) {
    // The first three rows are not JSON at all, the rest are valid JSON of the wrong shape.
    // Entries count from 0, so the 3 in ["a", "b", 3] is reported as entry 2.
    const struct {
        const char* bytes;
        const char* reason;
    } cases[] = {
        {"", "not valid JSON"},
        {"[\"a\", ", "not valid JSON"},
        {"[\"\xff\"]", "not valid JSON"},  // not UTF-8
        {R"({"words": ["a"]})", "not a JSON array but object"},
        {R"("管理员")", "not a JSON array but string"},
        {R"(["a", null])", "entry 1 is null"},
        {R"(["a", "b", 3])", "entry 2 is number"},
        {R"([["a"]])", "entry 0 is array"},
    };
    for (const auto& c : cases) {
        const fs::path path = write("bad.json", c.bytes);
        pointAt(path);
        const std::string message = errorOf(loadWordList);
        EXPECT_THAT(message, HasSubstr(path.string())) << c.bytes;
        EXPECT_THAT(message, HasSubstr(c.reason)) << c.bytes;
    }
}

TEST(WordList, ParsesAnEmptyArrayAndKeepsOrderAndRepeats) {
    EXPECT_TRUE(parseWordList(" [ ] ").empty());
    EXPECT_EQ(parseWordList("\xEF\xBB\xBF[\"b\",\"a\",\"b\",\"\\u5ba2\"]"),
              (std::vector<std::string>{"b", "a", "b", "客"}));
}

// The build embeds the file byte for byte.
TEST(WordList, TheEmbeddedListIsTheShippedFile) {
    const fs::path shipped = fs::path(KALDORA_SOURCE_DIR) / "assets/words.json";
    // Without this check a wrong source folder would show up as a difference between the list and
    // an empty string.
    ASSERT_TRUE(fs::exists(shipped)) << shipped;
    EXPECT_EQ(assets::wordListJson(), readAll(shipped));
}

}  // namespace
