// The download manager: one downloader per URL, targets inside the storage
// folder, and progress over all its downloads.

#include <gtest/gtest.h>

#include <cmath>

#include "../net/DownloadTestSupport.hpp"
#include "ketrane/manager/DownloadManager.hpp"
#include "ketrane/manager/SingletonManager.hpp"

namespace {

using download_testing::DownloadLog;
using download_testing::resourceOf;
using ketrane::manager::DownloadManager;
using platform::make;
namespace fs = std::filesystem;

// The source serves two files, and the log listens to the manager from before the first download
// is added.
class DownloadManagerTest : public download_testing::DownloadTest {
protected:
    DownloadManagerTest() {
        source.add("/a/b.zip", 1000);
        source.add("/c.bin", 250000);
    }
    // The manager must be declared before the log, because members are initialised in this order
    // and the log is built from it.
    std::shared_ptr<DownloadManager> manager = make<DownloadManager>();
    DownloadLog log{manager};
};

TEST_F(DownloadManagerTest, ProgressCountsFinishedDownloadsUntilAllAreIn) {
    // With no download added yet the total is NaN, not 0.
    EXPECT_TRUE(std::isnan(manager->total()));
    auto first = manager->addDownload(source.url("/a/b.zip"), (data / "one").string());
    auto second = manager->addDownload(source.url("/c.bin"), (data / "two").string());
    EXPECT_TRUE(manager->isDownloading());
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    // Progress counts whole downloads, not bytes, and the last progress event comes before the
    // single complete event.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"progress 1/2", "progress 2/2", "complete"}));
    EXPECT_EQ(manager->loaded(), 2);
    EXPECT_EQ(manager->total(), 2);
    EXPECT_FALSE(manager->isDownloading());
    EXPECT_EQ(contents(data / "two"), resourceOf(250000));
}

TEST_F(DownloadManagerTest, ADownloadWhoseTargetExistsIsCountedAtTheNextCompletion) {
    // A file already at the target makes the download complete inside addDownload, before the
    // manager can hear of it.
    write(data / "one", "kept");
    manager->addDownload(source.url("/a/b.zip"), (data / "one").string());
    EXPECT_TRUE(log.lines.empty()) << "it completed before the manager listened";
    manager->addDownload(source.url("/c.bin"), (data / "two").string());
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    // The finished first download is counted when the second one completes, so the only progress
    // event goes straight to 2/2.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"progress 2/2", "complete"}));
}

TEST_F(DownloadManagerTest, AUrlIsOneDownloadWithOrWithoutItsQuery) {
    // The query is not part of the key. The second call therefore returns the first downloader,
    // its different target is ignored, and ?v=2 finds the same one.
    auto withQuery = manager->addDownload(source.url("/a/b.zip?v=1"), (data / "one").string());
    auto without = manager->addDownload(source.url("/a/b.zip"), (data / "other").string());
    ASSERT_NE(withQuery, nullptr);
    EXPECT_EQ(withQuery, without);
    EXPECT_EQ(manager->getDownloader(source.url("/a/b.zip?v=2")), withQuery);
    EXPECT_EQ(withQuery->sourceUrl(), source.url("/a/b.zip"));
    EXPECT_EQ(manager->getDownloader(source.url("/c.bin")), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
}

TEST_F(DownloadManagerTest, WithoutATargetTheFileGoesIntoTheStorageFolderUnderItsUrl) {
    // http://127.0.0.1:PORT/a/b.zip -> 127.0.0.1//PORT/a/b.zip
    const std::string url = source.url("/a/b.zip");
    const std::string port = url.substr(url.rfind(':') + 1, url.find('/', 7) - url.rfind(':') - 1);
    auto downloader = manager->addDownload(url);
    ASSERT_NE(downloader, nullptr);
    const fs::path expected = data / "127.0.0.1" / port / "a" / "b.zip";
    // Paths are compared piece by piece, so a doubled separator in the target makes no difference.
    EXPECT_EQ(fs::path(downloader->targetUrl()), expected);
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    EXPECT_EQ(contents(expected), resourceOf(1000));
}

TEST_F(DownloadManagerTest, AUrlThatWouldLeadOutOfTheStorageFolderGetsNoDownloader) {
    const fs::path outside = data.string() + "-outside";
    fs::create_directories(outside);
    // The link's own name lies within the storage folder but leads outside it, so comparing the
    // text of the paths alone would let this target through.
    fs::create_symlink(outside, data / "escape");
    // The three URLs lead through the link, name no host or path, and climb with "..". The first
    // two get no downloader.
    for (const std::string url : {"http://escape/x.bin", "http://", "http://host/../../../etc/x"}) {
        auto downloader = manager->addDownload(url);
        if (url.find("..") != std::string::npos) {
            // Climbing pieces are dropped: it lands inside.
            ASSERT_NE(downloader, nullptr);
            EXPECT_EQ(fs::path(downloader->targetUrl()), data / "host" / "etc" / "x");
        } else {
            EXPECT_EQ(downloader, nullptr) << url;
        }
    }
    EXPECT_TRUE(fs::is_empty(outside));
    fs::remove_all(outside);
    // Gives the one download that was started a chance to end. Its outcome does not matter here,
    // so the result is not asserted.
    pumpUntil([&] { return log.ended(); });
}

TEST(SharedDownloadManager, IsOneInstance) {
    auto shared = ketrane::manager::SingletonManager::downloadManager();
    ASSERT_NE(shared, nullptr);
    // Both calls must return the same pointer, so all who ask share one set of downloads.
    EXPECT_EQ(ketrane::manager::SingletonManager::downloadManager(), shared);
}

}  // namespace
