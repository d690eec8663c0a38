// Paths kept inside a folder, moves, and file streams in their four modes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Clock.hpp"
#include "platform/net/FileStream.hpp"
#include "platform/store/FileSystem.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/loop/Timer.hpp"

namespace {

namespace fs = std::filesystem;
using platform::FileMode;
using platform::FileStream;
using platform::make;

// Checks path resolution, moves and file streams against real files in a temporary folder made for
// each test. The constructor lays out data, the folder that paths must stay in, and outside, a
// place beyond it; the destructor removes everything. The helpers write and contents go through
// the standard streams in binary, so a move is judged independently of the platform's own streams.
// The asynchronous test also needs a Runtime and a virtual clock, and runs the timer queue by hand
// to get its events.
class FileSystemTest : public ::testing::Test {
protected:
    FileSystemTest() {
        // The process id and the test name keep tests that run at the same time apart. Whatever an
        // earlier run left under the same name is removed first.
        root = fs::temp_directory_path() /
               ("kaldora-fs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::create_directories(root / "outside");
    }
    ~FileSystemTest() override { fs::remove_all(root); }

    // A file that cannot be opened gives an empty string, the same as an empty file.
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream closes at the end of the statement, so the text is in the file when
    // this returns.
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    fs::path root;
};

TEST_F(FileSystemTest, RelativePathsStayInsideTheirFolder) {
    const fs::path data = root / "data";
    fs::create_symlink(root / "outside", data / "out-link");
    fs::create_directories(data / "real");
    fs::create_symlink(data / "real", data / "in-link");
    struct {
        // The target need not exist, as with in-link/f. The path a/../b comes back to data/b, but
        // a/../../x climbs to root/x. An empty path, "." and "a/.." all mean the folder itself,
        // which does not count as inside, and a link that leads out is refused by itself as well
        // as with a path below it.
        std::string relative;
        bool inside;
    } cases[] = {
        {"H//8080/a/b.zip", true}, {"a/./b", true},           {"a/../b", true},       {"in-link/f", true},
        {"../x", false},           {"a/../../x", false},      {"/etc/passwd", false}, {"", false},
        {".", false},              {"a/..", false},           {"out-link/f", false},  {"out-link", false},
    };
    for (const auto& c : cases) {
        auto resolved = platform::resolveInside(data, c.relative);
        EXPECT_EQ(resolved.has_value(), c.inside) << c.relative;
    }
    EXPECT_EQ(*platform::resolveInside(data, "H//8080/a/b.zip"), data / "H" / "8080" / "a" / "b.zip");
}

TEST_F(FileSystemTest, AMoveReplacesTheFileAtItsTarget) {
    write(root / "a", "new");
    write(root / "b", "old");
    std::string error;
    ASSERT_TRUE(platform::moveFile(root / "a", root / "b", &error)) << error;
    EXPECT_FALSE(platform::fileExists(root / "a"));
    EXPECT_EQ(contents(root / "b"), "new");
    // The first move took the file away, so this one has no source. It must fail with a message
    // and leave b with its 3 bytes.
    EXPECT_FALSE(platform::moveFile(root / "a", root / "c", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(platform::fileSize(root / "b"), 3u);
    EXPECT_FALSE(platform::fileSize(root / "a").has_value());
    EXPECT_FALSE(platform::fileSize(root).has_value()) << "a folder has no file size";
}

TEST_F(FileSystemTest, EachModeOpensAsItsNameSays) {
    const fs::path file = root / "f";
    auto stream = make<FileStream>();
    EXPECT_FALSE(stream->open(file, FileMode::Read)) << "reading needs a file";
    EXPECT_FALSE(stream->lastError().empty());

    ASSERT_TRUE(stream->open(file, FileMode::Write));
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    EXPECT_TRUE(stream->writeBytes(std::string("ab\0cd", 5)));
    // Opened again without a close: the five bytes already written must be in the file for the two
    // new ones to follow them, 7 in all.
    ASSERT_TRUE(stream->open(file, FileMode::Append));
    EXPECT_TRUE(stream->writeBytes("ef"));
    EXPECT_EQ(stream->size(), 7u);

    ASSERT_TRUE(stream->open(file, FileMode::Update));
    // Update keeps the content, so the position is put at 7 for the write to add to the end,
    // making 9 bytes. The read of 3 from position 1 then leaves it at 4.
    stream->setPosition(stream->size());
    EXPECT_TRUE(stream->writeBytes("gh"));
    stream->setPosition(1);
    EXPECT_EQ(stream->readBytes(3), std::string("b\0c", 3));
    EXPECT_EQ(stream->position(), 4u);

    ASSERT_TRUE(stream->open(file, FileMode::Read));
    // Asking for more than is left gives the 9 bytes there are, and a read at the end gives an
    // empty string.
    EXPECT_EQ(stream->readBytes(100), std::string("ab\0cdefgh", 9));
    EXPECT_EQ(stream->readBytes(1), "");
    EXPECT_FALSE(stream->writeBytes("x")) << "a read-only stream does not write";

    ASSERT_TRUE(stream->open(file, FileMode::Write));
    EXPECT_EQ(stream->size(), 0u) << "writing starts an empty file";
    stream->close();
    EXPECT_FALSE(stream->isOpen());
    EXPECT_EQ(platform::fileModeOf("update"), FileMode::Update);
    EXPECT_FALSE(platform::fileModeOf("rw").has_value());
}

TEST_F(FileSystemTest, AnAsynchronousOpenReportsOnTheNextTurn) {
    platform::Runtime runtime;  // its own timers and clock
    platform::useVirtualClock(0);
    std::vector<std::string> events;
    auto good = make<FileStream>();
    auto bad = make<FileStream>();
    // Both streams listen for both events, so a wrong or an extra event would show in the list.
    // The pointer s is captured by value because it changes with each pass, while the streams it
    // points to outlive the loop.
    for (auto* s : {&good, &bad}) {
        (*s)->addEventListener(platform::Event::OPEN, platform::Callback::lambda([&events, s, &good] {
                                   events.push_back(*s == good ? "good open" : "bad open");
                               }));
        (*s)->addEventListener(platform::IOErrorEvent::IO_ERROR, platform::Callback::lambda([&events, s, &good] {
                                   events.push_back(*s == good ? "good ioError" : "bad ioError");
                               }));
    }
    // Update creates the missing file, so this open succeeds. The other fails, as its folder does
    // not exist.
    good->openAsync(root / "new", FileMode::Update);
    bad->openAsync(root / "missing" / "f", FileMode::Read);
    EXPECT_FALSE(good->isOpen());
    EXPECT_TRUE(events.empty());
    // The clock has not moved since the opens, so both reports must already be due, and they come
    // in the order of the calls.
    platform::TimerQueue::instance().runDue(platform::milliseconds());
    EXPECT_EQ(events, (std::vector<std::string>{"good open", "bad ioError"}));
    EXPECT_TRUE(good->isOpen());
}

}  // namespace
