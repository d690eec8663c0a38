#pragma once
// Keeps one downloader per source URL (the URL without its query), picks a
// target in the application's storage when none is given, and reports over
// all its downloads: after each completion, "progress" (ProgressEvent with
// the finished count as bytesLoaded and the number of downloads as
// bytesTotal), then "complete" once all have finished.
//
// A target made from a URL always lies inside the storage folder: a URL
// whose path would lead out of it gets no downloader. Make managers with
// make<DownloadManager>(), or take the shared one from SingletonManager.

#include <limits>
#include <map>
#include <memory>
#include <string>

#include "ketrane/net/ResumeDownloader.hpp"
#include "platform/core/EventDispatcher.hpp"

namespace ketrane::manager {

class DownloadManager : public platform::EventDispatcher {
    PLATFORM_REFLECTED(DownloadManager)
public:
    DownloadManager() = default;

    // The downloader for the URL without its query, or null.
    std::shared_ptr<net::ResumeDownloader> getDownloader(const std::string& sourceUrl) const;
    // The URL's downloader, started on a new one (never overwriting an
    // existing target); an existing one is returned as it is. Null when no
    // target was given and the URL names no place inside the storage.
    std::shared_ptr<net::ResumeDownloader> addDownload(const std::string& sourceUrl, const std::string& targetUrl = "",
                                                       bool autoStart = true);
    // Some downloader has not finished.
    bool isDownloading() const;
    // As of the latest completion; not a number before the first.
    double total() const { return _total; }
    double loaded() const { return _loaded; }

private:
    void onDownloaderComplete();

    std::map<std::string, std::shared_ptr<net::ResumeDownloader>> _downloaderDic;
    double _total = std::numeric_limits<double>::quiet_NaN();
    double _loaded = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace ketrane::manager
