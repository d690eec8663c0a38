#pragma once
// Downloads one source URL into one target file in chunks that survive an
// interruption. It learns the source's length first, then asks for the
// source chunk by chunk with byte-range requests, appends every chunk to a
// partial file beside the target (the target path followed by ".dl") and
// moves that onto the target once the last chunk is in. The partial file
// stays on disk after a failure, so a later download of the same target
// continues where this one stopped.
//
// The file on the target path is always a whole copy of the source: a
// server that ignores the range and sends the whole resource replaces the
// partial file with it, a source without an announced length is fetched
// whole, and a chunk that does not start where the partial file ends is a
// failure that leaves the partial file as it was.
//
// Sends "progress" (ProgressEvent: bytes loaded, total length) after every
// chunk but the last, "complete" when the target is there, and a plain
// "ioError" (IOErrorEvent without text) when a request or a file operation
// fails. Make downloaders with make<ResumeDownloader>().

#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "platform/core/EventDispatcher.hpp"
#include "platform/net/FileStream.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/net/ProgressEvent.hpp"
#include "platform/net/URLLoader.hpp"

namespace ketrane::net {

class ResumeDownloader : public platform::EventDispatcher {
    PLATFORM_REFLECTED(ResumeDownloader)
public:
    static constexpr double RANGE = 100000;
    static constexpr const char* EXTENSION = "dl";

    explicit ResumeDownloader(platform::ConstructKey);
    ~ResumeDownloader() override;
    void afterConstruct() override;

    // An existing target is kept (and completion sent at once) unless
    // isCover. With autoStart false the download stops once the length is
    // known, until start().
    void download(const std::string& sourceUrl, const std::string& targetUrl, bool autoStart = true,
                  bool isCover = false);
    // Starts the chunks of a download whose length is known (or that has
    // stopped after a failure), resuming from the partial file.
    void start();

    // A new stream on the target file in the mode named ("read", "write",
    // "update", "append"), opened now when sync, else on the next turn;
    // null without a target, for an unknown mode, or when opening fails.
    std::shared_ptr<platform::FileStream> getTargetFileStream(const std::string& writeType = "write",
                                                              bool sync = true) const;
    // The size of the target file, 0 when there is none.
    double loadedLength() const;
    std::string tempUrl() const;
    // Not a number until known.
    double totalLength() const { return _totalLength; }
    double bytesLoaded() const { return _bytesLoaded; }
    double loadedPercent() const { return _bytesLoaded / _totalLength; }
    const std::string& sourceUrl() const { return _sourceUrl; }
    const std::string& targetUrl() const { return _targetUrl; }
    bool autoStart() const { return _autoStart; }
    bool isFinished() const { return _isFinished; }
    bool isDownloading() const { return _isDownloading; }

private:
    void probe();
    void loaderProgressHandler(const std::shared_ptr<platform::ProgressEvent>& event);
    void probeCompleteHandler();
    void lengthKnown(double total);
    void startDownLoad();
    void rangeDownloadCompleteHandler();
    bool appendChunk(const std::string& bytes, double expectedStart);
    bool replaceWithWhole(const std::string& bytes);
    void downloadFinish();
    void loaderErrorHandler(const std::shared_ptr<platform::IOErrorEvent>& event);
    void fail(const std::string& reason);
    std::filesystem::path tempFile() const { return std::filesystem::path(tempUrl()); }

    static constexpr double UNKNOWN = std::numeric_limits<double>::quiet_NaN();

    std::string _sourceUrl;
    std::string _targetUrl;
    bool _autoStart = true;
    bool _isCover = false;
    double _totalLength = UNKNOWN;
    double _bytesLoaded = 0;
    double _startPoint = 0;
    double _endPoint = 0;
    bool _isFinished = false;
    bool _isDownloading = false;
    bool _wholeRequested = false;  // the running request asked for everything
    std::shared_ptr<platform::URLLoader> _probeLoader;
    std::shared_ptr<platform::URLLoader> _rangeloader;
};

}  // namespace ketrane::net
