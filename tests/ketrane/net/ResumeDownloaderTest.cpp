// One source into one target, chunk by chunk, against a local server: the
// ranges asked for, progress, the move of the partial file, resumption, an
// existing target, and servers that ignore ranges or announce no length.

#include <gtest/gtest.h>

#include <type_traits>

#include "DebugCapture.hpp"
#include "DownloadTestSupport.hpp"
#include "ketrane/net/ResumeDownloader.hpp"

namespace {

using download_testing::Behaviour;
using download_testing::DownloadLog;
using download_testing::resourceOf;
using ketrane::net::ResumeDownloader;
using platform::make;

// Its construction steps make the range loader: only make<> may build it.
static_assert(!std::is_default_constructible_v<ResumeDownloader>);

// Members are built in declaration order after the base class, so data exists before target is
// formed from it, and downloader exists before log attaches its listeners.
class ResumeDownloaderTest : public download_testing::DownloadTest {
protected:
    // This size takes two full chunks of 100001 bytes and a rest of 49998.
    ResumeDownloaderTest() { source.add("/file.bin", 250000); }
    // Downloads /file.bin into the target; false when it never ends.
    bool run(bool isCover = false) {
        downloader->download(source.url("/file.bin"), target.string(), true, isCover);
        // The wait looks at the last log line only, so a test that runs twice must clear log.lines
        // first or this returns at once.
        return pumpUntil([&] { return log.ended(); });
    }
    // Leaves out the requests without a Range header, which ask for the length.
    std::vector<std::string> rangeRequests() const {
        std::vector<std::string> ranges;
        for (const auto& r : source.ranges())
            if (!r.empty()) ranges.push_back(r);
        return ranges;
    }

    std::shared_ptr<ResumeDownloader> downloader = make<ResumeDownloader>();
    DownloadLog log{downloader};
    // The fixture does not create the folder "sub"; where a test writes nothing there itself, the
    // downloader has to make it.
    download_testing::fs::path target = data / "sub" / "file.bin";
};

TEST_F(ResumeDownloaderTest, A250000ByteSourceComesInThreeRangesAndIsMovedIntoPlace) {
    ASSERT_TRUE(run());
    EXPECT_EQ(source.ranges().front(), "") << "the length is learnt from a whole request";
    // Both ends of a range are inclusive, so start + 100000 covers 100001 bytes. The last end is
    // cut to the total, 250000, one past the last byte, and the server clamps it to 249999.
    EXPECT_EQ(rangeRequests(),
              (std::vector<std::string>{"bytes=0-100000", "bytes=100001-200001", "bytes=200002-250000"}));
    // The last chunk reports "complete" in place of a progress line.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"progress 100001/250000", "progress 200002/250000", "complete"}));
    EXPECT_EQ(contents(target), resourceOf(250000));
    EXPECT_FALSE(download_testing::fs::exists(downloader->tempUrl()));
    EXPECT_EQ(downloader->tempUrl(), target.string() + ".dl");
    EXPECT_TRUE(downloader->isFinished());
    EXPECT_FALSE(downloader->isDownloading());
    EXPECT_EQ(downloader->totalLength(), 250000);
    EXPECT_EQ(downloader->loadedPercent(), 1);
    EXPECT_EQ(downloader->loadedLength(), 250000);
}

// The size of the .dl file decides: below the total it is the offset to go on from, equal to it no
// range is needed, and above it the file is dropped and loading starts at 0.
TEST_F(ResumeDownloaderTest, APartialFileIsResumedFromItsSize) {
    struct {
        size_t partial;
        std::vector<std::string> ranges;
    } cases[] = {
        {150000, {"bytes=150000-250000"}},
        {250000, {}},  // complete already: only moved
        {260000, {"bytes=0-100000", "bytes=100001-200001", "bytes=200002-250000"}},  // not of this source: again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.partial);
        // The target left by the previous case would otherwise end the download at once.
        download_testing::fs::remove(target);
        write(target.string() + ".dl", resourceOf(c.partial));
        // The server records requests across all cases, so only those from this index on belong to
        // the current one.
        const size_t before = source.requests();
        log.lines.clear();
        ASSERT_TRUE(run());
        std::vector<std::string> ranges;
        for (size_t i = before; i < source.ranges().size(); ++i)
            if (!source.ranges()[i].empty()) ranges.push_back(source.ranges()[i]);
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(log.lines.back(), "complete");
        EXPECT_EQ(contents(target), resourceOf(250000));
    }
}

TEST_F(ResumeDownloaderTest, AnExistingTargetIsKeptUnlessOverwritten) {
    write(target, "mine");
    test_support::DebugCapture debug;
    downloader->download(source.url("/file.bin"), target.string());
    // The loop has not been pumped yet, so the event must have been sent synchronously; listeners
    // have to be attached before download() is called.
    EXPECT_EQ(log.lines, std::vector<std::string>{"complete"}) << "at once, from inside download()";
    EXPECT_TRUE(downloader->isFinished());
    EXPECT_FALSE(downloader->isDownloading());
    EXPECT_EQ(source.requests(), 0u);
    EXPECT_EQ(contents(target), "mine");
    ASSERT_FALSE(debug.lines.empty());
    // The text says that the file already exists and the download is cancelled.
    EXPECT_NE(debug.lines.back().find("文件已存在，下载取消"), std::string::npos) << debug.lines.back();

    log.lines.clear();
    ASSERT_TRUE(run(true));
    EXPECT_EQ(log.lines.back(), "complete");
    EXPECT_EQ(contents(target), resourceOf(250000));
}

TEST_F(ResumeDownloaderTest, ServersThatIgnoreRangesOrAnnounceNoLengthStillGiveTheRightFile) {
    for (Behaviour behaviour : {Behaviour::IgnoresRange, Behaviour::NoLength}) {
        SCOPED_TRACE(behaviour == Behaviour::IgnoresRange ? "ignores ranges" : "no length");
        source.behaviour = behaviour;
        download_testing::fs::remove(target);
        // These bytes differ from the resource, so appending to them or keeping some of them would
        // show in the contents. A whole answer has to replace the partial file.
        write(target.string() + ".dl", std::string(150000, 'x'));  // a stale partial file
        log.lines.clear();
        ASSERT_TRUE(run());
        EXPECT_EQ(log.lines.back(), "complete");
        EXPECT_EQ(contents(target), resourceOf(250000));
        // Without an announced length the total is only known once the connection has ended.
        EXPECT_EQ(downloader->totalLength(), 250000);
    }
}

// An empty source cannot be fetched by range, since the server answers 416 when the start is not
// below the size; it still has to end in "complete".
TEST_F(ResumeDownloaderTest, SmallAndEmptySources) {
    for (size_t size : {size_t{10}, size_t{0}}) {
        SCOPED_TRACE(size);
        source.add("/small.bin", size);
        // A name for each size keeps the second download from finding the first one's target and
        // stopping there.
        const auto small = data / ("small-" + std::to_string(size));
        log.lines.clear();
        downloader->download(source.url("/small.bin"), small.string());
        ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
        EXPECT_EQ(log.lines, std::vector<std::string>{"complete"});
        EXPECT_EQ(contents(small), resourceOf(size));
    }
}

TEST_F(ResumeDownloaderTest, AFailureLeavesThePartialFileForALaterResume) {
    // The length request has no Range header and does not count, so the first chunk arrives and
    // the second gets a 500.
    source.rangesBeforeFailure = 1;
    ASSERT_TRUE(run());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"progress 100001/250000", "ioError"}));
    EXPECT_TRUE(downloader->isDownloading()) << "a failure changes no flag";
    EXPECT_FALSE(downloader->isFinished());
    EXPECT_FALSE(download_testing::fs::exists(target));
    EXPECT_EQ(contents(downloader->tempUrl()), resourceOf(100001));

    source.rangesBeforeFailure = -1;
    log.lines.clear();
    ASSERT_TRUE(run());
    EXPECT_EQ(rangeRequests().back(), "bytes=200002-250000");
    // Entries 0 and 1 come from the first run, the second of them refused. Entry 2 is the same
    // range asked for again, because the partial file still holds 100001 bytes.
    EXPECT_EQ(rangeRequests()[2], "bytes=100001-200001") << "resumed where it stopped";
    EXPECT_EQ(contents(target), resourceOf(250000));
    EXPECT_FALSE(downloader->isDownloading());
    EXPECT_TRUE(downloader->isFinished());
}

// The answer is a 206 whose Content-Range starts at 0, not at 150000. Appending it would corrupt
// the partial file, so the start must be checked before anything is written.
TEST_F(ResumeDownloaderTest, AChunkFromAnotherPlaceIsAFailureThatTouchesNothing) {
    write(target.string() + ".dl", resourceOf(150000));
    source.behaviour = Behaviour::WrongRange;
    ASSERT_TRUE(run());
    EXPECT_EQ(log.lines, std::vector<std::string>{"ioError"});
    EXPECT_EQ(contents(target.string() + ".dl"), resourceOf(150000));
    EXPECT_FALSE(download_testing::fs::exists(target));
}

TEST_F(ResumeDownloaderTest, WithoutAutoStartItStopsAtTheLengthUntilStarted) {
    downloader->download(source.url("/file.bin"), target.string(), false);
    // No event has been logged at this stage, so the wait is for the length itself.
    ASSERT_TRUE(pumpUntil([&] { return downloader->totalLength() == 250000; }));
    EXPECT_TRUE(rangeRequests().empty());
    EXPECT_FALSE(downloader->isDownloading());
    downloader->start();
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    EXPECT_EQ(log.lines.back(), "complete");
    EXPECT_EQ(contents(target), resourceOf(250000));
}

TEST_F(ResumeDownloaderTest, TheTargetFileStreamOpensInTheModeNamed) {
    EXPECT_EQ(downloader->getTargetFileStream(), nullptr) << "no target yet";
    write(target, "abc");
    // Called only to set the target; as the file exists, it completes without a request.
    downloader->download(source.url("/file.bin"), target.string());  // kept: it exists
    auto reading = downloader->getTargetFileStream("read");
    ASSERT_NE(reading, nullptr);
    EXPECT_EQ(reading->readBytes(10), "abc");
    EXPECT_EQ(downloader->getTargetFileStream("sideways"), nullptr);
    auto appending = downloader->getTargetFileStream("append");
    ASSERT_NE(appending, nullptr);
    appending->writeBytes("d");
    appending->close();
    // Read from the file as it is now, 3 + 1 bytes; the stream is closed first so that the added
    // byte has reached it.
    EXPECT_EQ(downloader->loadedLength(), 4);
    download_testing::fs::remove(target);
    EXPECT_EQ(downloader->getTargetFileStream("read"), nullptr) << "no file to read";
}

}  // namespace
