/*
 * Starts downloads and counts their completions over one map from stripped URL to downloader.
 * addDownload() settles the target, looks for a downloader already there and otherwise makes one
 * whose completion calls onDownloaderComplete(). That handler recounts the whole map and sends the
 * result on as events. Finished entries stay in the map, so the totals cover all downloads added
 * so far.
 */
#include "ketrane/manager/DownloadManager.hpp"

#include <algorithm>

#include "ketrane/utils/StringCore.hpp"
#include "platform/core/Debug.hpp"
#include "platform/store/FileSystem.hpp"

namespace ketrane::manager {

using net::ResumeDownloader;
using platform::Callback;

namespace {
// Without a '?' find() gives npos and substr() keeps the whole text; "a/b.bin?v=2" becomes
// "a/b.bin". URLs that differ only in the query thus share one downloader.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }
}  // namespace

const platform::ClassRecord& DownloadManager::staticClass() {
    static const platform::ClassRecord& r = platform::ClassBuilder<DownloadManager>("ketrane.manager::DownloadManager")
                                                .base<platform::EventDispatcher>()
                                                .property("isDownloading", &DownloadManager::isDownloading)
                                                .property("total", &DownloadManager::total)
                                                .property("loaded", &DownloadManager::loaded)
                                                .defaultConstructor()
                                                .build();
    return r;
}

std::shared_ptr<ResumeDownloader> DownloadManager::getDownloader(const std::string& sourceUrl) const {
    auto it = _downloaderDic.find(withoutQuery(sourceUrl));
    return it == _downloaderDic.end() ? nullptr : it->second;
}

std::shared_ptr<ResumeDownloader> DownloadManager::addDownload(const std::string& sourceUrl,
                                                               const std::string& targetUrl, bool autoStart) {
    const std::string url = withoutQuery(sourceUrl);
    std::string target = targetUrl;
    // A target given by the caller is used as it stands; only one made from the URL is checked
    // against the storage folder.
    if (target.empty()) {
        // The path comes from outside: it is joined only where it stays inside.
        auto inside = platform::resolveInside(platform::applicationStorageDirectory(), utils::StringCore::webToLocal(url));
        if (!inside) {
            platform::trace{toString(), url, "names no place inside the storage folder"};
            return nullptr;
        }
        target = inside->string();
    }
    // The first call wins: a later one for the same URL gets the existing downloader, and its own
    // target and autoStart have no effect.
    if (auto existing = getDownloader(url)) {
        if (existing->isDownloading()) platform::trace{toString(), target, "已经在下载了!"};
        return existing;
    }
    auto downloader = platform::make<ResumeDownloader>();
    downloader->download(url, target, autoStart, false);
    downloader->addEventListener(platform::Event::COMPLETE,
                                 Callback::bind(self<DownloadManager>(), &DownloadManager::onDownloaderComplete));
    _downloaderDic[url] = downloader;
    return downloader;
}

bool DownloadManager::isDownloading() const {
    // Asks for unfinished, not for running, so a downloader added with autoStart false counts too.
    // An empty map gives false.
    return std::any_of(_downloaderDic.begin(), _downloaderDic.end(),
                       [](const auto& entry) { return !entry.second->isFinished(); });
}

void DownloadManager::onDownloaderComplete() {
    // Both counts are stored before the events go out, so listeners can already read them from
    // total() and loaded(). With one of three downloads finished, progress reports 1 of 3 and
    // "complete" is held back.
    _total = static_cast<double>(_downloaderDic.size());
    _loaded = static_cast<double>(std::count_if(_downloaderDic.begin(), _downloaderDic.end(),
                                                [](const auto& entry) { return entry.second->isFinished(); }));
    dispatchEvent(platform::make<platform::ProgressEvent>(platform::ProgressEvent::PROGRESS, false, false, _loaded,
                                                          _total));
    if (_loaded == _total) dispatchEvent(platform::make<platform::Event>(platform::Event::COMPLETE));
}

}  // namespace ketrane::manager
