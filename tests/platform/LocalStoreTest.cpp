/*
 * Checks a store that keeps one JSON object per name in a file under a data folder. The fixture
 * points an environment variable at a folder for the running test, so open(name) works on
 * name.json there. Tests change data(), write it with flush() or close(), and look at the file
 * itself or at what reopen() reads back after restarting the runtime. Without that restart a
 * second open would return the store already in memory. Failures are checked through the returned
 * status text and the warning caught from stderr.
 */
#include "platform/store/LocalStore.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FreshRuntime.hpp"
#include "ScopedRestore.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Json.hpp"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces an existing file but makes no folders, so the folder has to exist first. The stream
// closes on return, so the content is complete before a store opens the file.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Each test gets a fresh data folder and a runtime of its own, so the
// first open of a name reads from disk as a new run would.
class LocalStoreTest : public ::testing::Test {
protected:
    // The process id and the test's name keep parallel runs apart; removing the folder first
    // covers a leftover under a reused id. The folder is not created here, so a test that writes
    // files before opening a store makes it itself.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  ("kaldora-store-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(folder_);
        dataDir_.set(folder_.string());
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A new run: a fresh runtime, which reads the file again.
    std::shared_ptr<LocalStore> reopen(const std::string& name) {
        run_.restart();
        return LocalStore::open(name);
    }

    // Sorted, because directory iteration has no defined order. Only the top level is listed.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    test_support::ScopedEnv dataDir_{"KALDORA_DATA_DIR"};
    // Declared after dataDir_ and so destroyed before it, both after TearDown has removed the
    // folder.
    test_support::FreshRuntime run_;
};

TEST_F(LocalStoreTest, MissingFileIsAnEmptyStoreInTheDataFolder) {
    auto store = LocalStore::open("default");
    EXPECT_TRUE(store->data()->empty());
    EXPECT_EQ(store->file(), folder_ / "default.json");
    // SetUp removed the folder, so opening the store made it again, yet without writing a file.
    EXPECT_TRUE(fs::is_directory(folder_));
    EXPECT_FALSE(fs::exists(store->file()));
}

TEST_F(LocalStoreTest, OpensOfOneNameShareOneStore) {
    auto a = LocalStore::open("shared");
    auto b = LocalStore::open("shared");
    EXPECT_EQ(a, b);
    a->data()->set("k", "v");
    EXPECT_EQ(b->data()->get("k").asText(), "v");
    EXPECT_NE(LocalStore::open("other"), a);
}

TEST_F(LocalStoreTest, NestedValuesAndDatesSurviveAReopen) {
    auto store = LocalStore::open("game");
    auto data = store->data();
    data->set("playerName", "阿古");
    data->set("count", 3);
    data->set("ratio", 0.125);
    data->set("on", false);
    data->set("when", Date{1700000000123.0});
    // A date in an object in an array: it has to come back as a date at this depth too, not as a
    // plain number.
    data->set("nested", makeObject({{"list", makeArray({1, "two", makeObject({{"d", Date{5}}})})}}));
    std::string before = toJson(data);
    ASSERT_EQ(store->flush(), "flushed");

    auto again = reopen("game");
    EXPECT_NE(again, store);
    EXPECT_EQ(toJson(again->data()), before);
    EXPECT_EQ(again->data()->keys(), data->keys());
    EXPECT_EQ(again->data()->get("when").asDate().time, 1700000000123.0);
    auto inner = again->data()->get("nested").asObject()->get("list").asArray()->get(2).asObject();
    EXPECT_EQ(inner->get("d").asDate().time, 5);
}

TEST_F(LocalStoreTest, FlushReplacesTheFileInsteadOfRewritingIt) {
    auto store = LocalStore::open("atomic");
    store->data()->set("v", 1);
    ASSERT_EQ(store->flush(), "flushed");
    // A second name for the old file: an in-place rewrite would change it too.
    fs::path oldCopy = folder_ / "old-link";
    // The link keeps leading to the old file. That its content stays the same below shows that the
    // flush put a new file under the store's name.
    fs::create_hard_link(store->file(), oldCopy);

    store->data()->set("v", 2);
    ASSERT_EQ(store->flush(), "flushed");
    EXPECT_EQ(readText(oldCopy), R"({"v":1})");
    EXPECT_EQ(readText(store->file()), R"({"v":2})");
    // No temporary file is left behind.
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"atomic.json", "old-link"}));
}

TEST_F(LocalStoreTest, LeftoverTemporaryFileOfACrashedWriteIsIgnored) {
    auto store = LocalStore::open("crashed");
    store->data()->set("name", "kept");
    ASSERT_EQ(store->flush(), "flushed");
    // Looks like a write cut off halfway under its temporary name; neither the next open nor the
    // next flush may trip over it.
    writeText(folder_ / "crashed.json.tmp-Ab12Cd", R"({"name":"half)");

    auto again = reopen("crashed");
    EXPECT_EQ(again->data()->get("name").asText(), "kept");
    again->data()->set("name", "next");
    EXPECT_EQ(again->flush(), "flushed");
    EXPECT_EQ(reopen("crashed")->data()->get("name").asText(), "next");
}

TEST_F(LocalStoreTest, UnusableFileIsMovedAsideAndTheStoreStartsEmpty) {
    // Broken syntax, a cut-off object, an empty file, valid JSON that is not an object, and an
    // object with only $date, which is not accepted as a plain object either.
    const char* unusable[] = {"{not json", R"({"a":1)", "", "[1,2]", "\"text\"", R"({"$date":5})"};
    int round = 0;
    for (const char* text : unusable) {
        // A new name each round, since a second open of one name would give the store already in
        // memory.
        std::string name = "broken" + std::to_string(round++);
        fs::create_directories(folder_);
        writeText(folder_ / (name + ".json"), text);

        ::testing::internal::CaptureStderr();
        auto store = LocalStore::open(name);
        std::string warning = ::testing::internal::GetCapturedStderr();

        EXPECT_TRUE(store->data()->empty()) << text;
        EXPECT_EQ(store->loaded(), LocalStore::Loaded::Corrupt) << text;
        EXPECT_NE(warning.find("warning"), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(store->file())) << text;
        // The moved file keeps its old name as a prefix, by which it is found here. There must be
        // exactly one, with the old text, and the warning must name it.
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().starts_with(name + ".json.corrupt-")) copies.push_back(entry.path());
        ASSERT_EQ(copies.size(), 1u) << text;
        EXPECT_EQ(readText(copies[0]), text);
        EXPECT_NE(warning.find(copies[0].filename().string()), std::string::npos) << warning;

        // The store works afterwards and never touches the moved copy.
        store->data()->set("fresh", true);
        EXPECT_EQ(store->flush(), "flushed");
        EXPECT_EQ(readText(copies[0]), text);
    }
}

// Not corrupt, only out of reach: the file is left as it is and never
// written over, so its content is there again once it can be read. A FIFO
// would block a reader until somebody writes to it.
TEST_F(LocalStoreTest, AFileThatCannotBeReadIsKeptAndNeverWrittenOver) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    std::vector<Case> cases = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }},
    };
    if (::geteuid() != 0) {  // root reads whatever the permissions say
        cases.push_back({"a file without read permission", [](const fs::path& p) {
                             writeText(p, R"({"userGUID":"keep-me"})");
                             fs::permissions(p, fs::perms::owner_write);
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rounds all use the name "default", so the runtime restarts; otherwise the open would
        // return the last round's store and not look at the new file.
        run_.restart();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path file = folder_ / "default.json";
        c.make(file);
        const auto before = fs::status(file).type();

        ::testing::internal::CaptureStderr();
        // Opened on a second thread, so that a blocking open shows up as a timeout after 10
        // seconds and not as a test that hangs.
        auto opening = std::async(std::launch::async, [] { return LocalStore::open("default"); });
        if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Lets the blocked reader go before failing.
            ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));
            // Opening and closing the FIFO for writing gives the reader its end of file, so this
            // wait ends. Without that, the destructor of the future from std::async would wait for
            // it without end.
            opening.wait();
            ::testing::internal::GetCapturedStderr();
            ADD_FAILURE() << "the open blocked";
            continue;
        }
        auto store = opening.get();
        const std::string warning = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(store->loaded(), LocalStore::Loaded::Unreadable);
        EXPECT_TRUE(store->data()->empty());
        EXPECT_NE(warning.find("cannot be read"), std::string::npos) << warning;

        store->data()->set("userGUID", "new");
        ::testing::internal::CaptureStderr();
        // A rename could put a new file over the FIFO or the unreadable file, since it needs
        // rights on the folder only. So it has to be the failed read that makes the flush refuse.
        EXPECT_TRUE(store->flush().starts_with("failed"));
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(store->lastFlushFailed());
        EXPECT_EQ(fs::status(file).type(), before) << "left as it was";
        EXPECT_EQ(filesInFolder(), std::vector<std::string>{"default.json"}) << "nothing moved aside";
        std::error_code ignored;
        fs::permissions(file, fs::perms::owner_all, ignored);
    }
}

TEST_F(LocalStoreTest, FailedWriteIsReportedAndNeverAsSuccess) {
    auto store = LocalStore::open("blocked");
    store->data()->set("v", 1);
    ASSERT_EQ(store->flush(), "flushed");
    // The store's file name taken by a non-empty folder: the rename must fail.
    fs::remove(store->file());
    // The file had to go first, since no folder can be made below a name that a file holds. The
    // inner folder is what makes the outer one non-empty.
    fs::create_directories(store->file() / "inside");

    store->data()->set("v", 2);
    ::testing::internal::CaptureStderr();
    std::string status = store->flush();
    std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status.starts_with("failed")) << status;
    EXPECT_TRUE(store->lastFlushFailed());
    EXPECT_NE(warning.find("warning"), std::string::npos);
    EXPECT_NE(warning.find(status), std::string::npos) << warning;
    EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"blocked.json"}));  // no temporary file left
}

TEST_F(LocalStoreTest, DataFolderThatCannotBeMadeFailsTheFlush) {
    fs::create_directories(folder_);
    writeText(folder_ / "plain-file", "x");
    // A folder below a plain file cannot be made even by root, whom missing permissions would not
    // stop. Opening the store still succeeds; it is the flush that reports the failure.
    dataDir_.set((folder_ / "plain-file" / "sub").string());
    auto store = LocalStore::open("nowhere");
    store->data()->set("v", 1);
    ::testing::internal::CaptureStderr();
    std::string status = store->flush();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status.starts_with("failed")) << status;
}

TEST_F(LocalStoreTest, TooLittleDiskSpaceWritesNothing) {
    auto store = LocalStore::open("space");
    store->data()->set("v", 1);
    ::testing::internal::CaptureStderr();
    // The argument acts as the free space to require: no disk offers SIZE_MAX, while 1 passes
    // below. The refused flush keeps the change in memory, so the same store can still write it.
    std::string status = store->flush(SIZE_MAX);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status.starts_with("failed")) << status;
    EXPECT_NE(status.find("disk space"), std::string::npos) << status;
    EXPECT_FALSE(fs::exists(store->file()));
    EXPECT_EQ(store->flush(1), "flushed");
}

TEST_F(LocalStoreTest, ContentThatCannotBeEncodedFailsWithoutThrowing) {
    auto store = LocalStore::open("loop");
    store->data()->set("v", 1);
    ASSERT_EQ(store->flush(), "flushed");
    auto loop = makeArray();
    // An array that contains itself has no finite JSON text. Encoding has to fail before the file
    // is touched, so the earlier content is still there below.
    loop->push(loop);
    store->data()->set("loop", loop);
    ::testing::internal::CaptureStderr();
    std::string status = store->flush();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status.starts_with("failed")) << status;
    EXPECT_EQ(readText(store->file()), R"({"v":1})");
    loop->items().clear();  // break the cycle so the array can be freed
}

TEST_F(LocalStoreTest, ClearEmptiesTheContentAndRemovesTheFile) {
    auto store = LocalStore::open("clearing");
    store->data()->set("v", 1);
    ASSERT_EQ(store->flush(), "flushed");
    // Taken before clear() to show that the object a caller already holds is emptied as well.
    auto data = store->data();
    store->clear();
    EXPECT_TRUE(data->empty());
    EXPECT_FALSE(fs::exists(store->file()));
    store->data()->set("w", 2);  // still usable
    EXPECT_EQ(store->flush(), "flushed");
    EXPECT_EQ(reopen("clearing")->data()->keys(), (std::vector<std::string>{"w"}));
}

TEST_F(LocalStoreTest, CloseWritesOnlyUnflushedChanges) {
    auto untouched = LocalStore::open("untouched");
    untouched->close();
    EXPECT_FALSE(fs::exists(untouched->file()));

    auto store = LocalStore::open("closing");
    store->data()->set("v", 1);
    store->close();
    EXPECT_EQ(reopen("closing")->data()->get("v").asNumber(), 1);

    // Still usable after close.
    store->data()->set("v", 2);
    // This store was opened before the restart in reopen, and its change still reaches the file.
    store->close();
    EXPECT_EQ(reopen("closing")->data()->get("v").asNumber(), 2);
}

TEST_F(LocalStoreTest, OnlySafeNamesAreAccepted) {
    const std::string good[] = {"default", "a", "Player_1-x.v2", std::string(100, 'n')};
    for (const auto& name : good) EXPECT_NO_THROW(LocalStore::open(name)) << name;
    // 101 characters is one over the longest good name. The explicit length 5 keeps the zero byte
    // inside the last name; without it the string would end early as "nul".
    const std::string bad[] = {"",   ".hidden", "..",    "../escape", "a/b",    "/abs",
                               "a b", "名字",   "a\\b", "semi;colon", std::string(101, 'n'),
                               std::string("nul\0x", 5)};
    for (const auto& name : bad) EXPECT_THROW(LocalStore::open(name), ArgumentError) << name;
    // This is where "../escape" would have landed.
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "escape.json"));
}

TEST_F(LocalStoreTest, DataDirectoryFollowsTheEnvironment) {
    test_support::ScopedEnv xdg("XDG_DATA_HOME");
    test_support::ScopedEnv home("HOME");
    EXPECT_EQ(dataDirectory(), folder_);

    // With the first variable gone, XDG_DATA_HOME decides, and a subfolder is added and created
    // below it.
    dataDir_.unset();
    xdg.set((folder_ / "xdg").string());
    EXPECT_EQ(dataDirectory(), folder_ / "xdg" / "kaldora");
    EXPECT_TRUE(fs::is_directory(folder_ / "xdg" / "kaldora"));

    // A relative XDG_DATA_HOME counts as if it were not set, so the path comes from HOME with
    // .local/share, the same result as after the unset below.
    xdg.set("relative/ignored");
    home.set((folder_ / "home").string());
    EXPECT_EQ(dataDirectory(), folder_ / "home" / ".local" / "share" / "kaldora");

    xdg.unset();
    EXPECT_EQ(dataDirectory(), folder_ / "home" / ".local" / "share" / "kaldora");
}

}  // namespace
