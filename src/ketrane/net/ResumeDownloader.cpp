/*
 * Fetches a source over HTTP into a partial file and moves it onto the target when it is complete.
 * download() opens a probe request whose first progress or completion event yields the length;
 * lengthKnown() then closes the probe and hands over to startDownLoad(). From there
 * startDownLoad() and rangeDownloadCompleteHandler() call each other in turn, one request at a
 * time, until the loaded bytes reach the total and downloadFinish() runs. The size of the partial
 * file on disk, measured before each request, is the resume position. Errors end in fail(), which
 * issues no further request.
 */
#include "ketrane/net/ResumeDownloader.hpp"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/core/Debug.hpp"
#include "platform/store/FileSystem.hpp"
#include "platform/net/HTTPStatusEvent.hpp"

namespace ketrane::net {

using platform::Callback;
using platform::FileMode;
using platform::FileStream;
using platform::make;
using platform::URLLoader;
using platform::URLRequest;

namespace {

constexpr int32_t PARTIAL_CONTENT = 206;

// A whole number of bytes as the Range header writes it.
std::string whole(double bytes) { return std::to_string(static_cast<uint64_t>(bytes)); }

// The first byte of "bytes S-E/T"; none when the header says otherwise.
std::optional<double> rangeStart(const std::string& contentRange) {
    constexpr std::string_view UNIT = "bytes ";
    if (!contentRange.starts_with(UNIT)) return std::nullopt;
    uint64_t start = 0;
    const char* first = contentRange.data() + UNIT.size();
    const char* last = contentRange.data() + contentRange.size();
    auto [end, error] = std::from_chars(first, last, start);
    if (error != std::errc() || end == first || end == last || *end != '-') return std::nullopt;
    return static_cast<double>(start);
}

}  // namespace

// The record is built on the first call and shared afterwards. Each property is registered with a
// getter alone.
const platform::ClassRecord& ResumeDownloader::staticClass() {
    static const platform::ClassRecord& r = platform::ClassBuilder<ResumeDownloader>("ketrane.net::ResumeDownloader")
                                                .base<platform::EventDispatcher>()
                                                .property("sourceUrl", &ResumeDownloader::sourceUrl)
                                                .property("targetUrl", &ResumeDownloader::targetUrl)
                                                .property("tempUrl", &ResumeDownloader::tempUrl)
                                                .property("totalLength", &ResumeDownloader::totalLength)
                                                .property("loadedLength", &ResumeDownloader::loadedLength)
                                                .property("loadedPercent", &ResumeDownloader::loadedPercent)
                                                .property("isFinished", &ResumeDownloader::isFinished)
                                                .property("isDownloading", &ResumeDownloader::isDownloading)
                                                .defaultConstructor()
                                                .build();
    return r;
}

ResumeDownloader::ResumeDownloader(platform::ConstructKey) : _rangeloader(make<URLLoader>()) {
    _rangeloader->setDataFormat(platform::URLLoaderDataFormat::BINARY);
}

ResumeDownloader::~ResumeDownloader() = default;

// The range loader lives as long as the downloader, so its listeners are attached once here; the
// probe loader is replaced by every probe() and gets its own there.
void ResumeDownloader::afterConstruct() {
    EventDispatcher::afterConstruct();
    auto self = this->self<ResumeDownloader>();
    _rangeloader->addEventListener(platform::IOErrorEvent::IO_ERROR,
                                   Callback::bind(self, &ResumeDownloader::loaderErrorHandler));
    _rangeloader->addEventListener(platform::Event::COMPLETE,
                                   Callback::bind(self, &ResumeDownloader::rangeDownloadCompleteHandler));
}

std::string ResumeDownloader::tempUrl() const { return _targetUrl + "." + EXTENSION; }

// Measures the target, not the partial file, so it stays 0 while a new target is still being
// fetched; bytesLoaded() is the figure that follows the chunks.
double ResumeDownloader::loadedLength() const {
    auto size = platform::fileSize(_targetUrl);
    return size ? static_cast<double>(*size) : 0;
}

std::shared_ptr<FileStream> ResumeDownloader::getTargetFileStream(const std::string& writeType, bool sync) const {
    auto mode = platform::fileModeOf(writeType);
    if (_targetUrl.empty() || !mode) return nullptr;
    auto stream = make<FileStream>();
    // An asynchronous stream is returned before its opening has succeeded or failed, so null
    // reports an opening failure only in the synchronous case.
    if (!sync) {
        stream->openAsync(_targetUrl, *mode);
        return stream;
    }
    return stream->open(_targetUrl, *mode) ? stream : nullptr;
}

// --- The length ---------------------------------------------------------------

void ResumeDownloader::download(const std::string& sourceUrl, const std::string& targetUrl, bool autoStart,
                                bool isCover) {
    // Both loaders are stopped before the paths change, because their handlers work on whatever
    // the fields hold when they run. The probe loader is null until the first download.
    if (_probeLoader) _probeLoader->close();
    _rangeloader->close();
    _sourceUrl = sourceUrl;
    _targetUrl = targetUrl;
    _autoStart = autoStart;
    _isCover = isCover;
    _totalLength = UNKNOWN;
    const std::filesystem::path target(_targetUrl);
    platform::createDirectories(target.parent_path());
    // The flags are set before the event goes out, so a listener that asks isFinished() gets the
    // new answer.
    if (platform::fileExists(target) && !_isCover) {
        _isDownloading = false;
        _isFinished = true;
        platform::trace{toString() + "文件已存在，下载取消"};
        dispatchEvent(make<platform::Event>(platform::Event::COMPLETE));
        return;
    }
    platform::trace{tempUrl()};
    platform::createDirectories(tempFile().parent_path());
    _bytesLoaded = 0;
    _isFinished = false;
    probe();
}

// Requests the source without a Range header just to learn its length; lengthKnown() closes the
// request as soon as that is settled, so the body is not kept.
void ResumeDownloader::probe() {
    auto self = this->self<ResumeDownloader>();
    _probeLoader = make<URLLoader>();
    _probeLoader->setDataFormat(platform::URLLoaderDataFormat::BINARY);
    _probeLoader->addEventListener(platform::IOErrorEvent::IO_ERROR,
                                   Callback::bind(self, &ResumeDownloader::loaderErrorHandler));
    _probeLoader->addEventListener(platform::ProgressEvent::PROGRESS,
                                   Callback::bind(self, &ResumeDownloader::loaderProgressHandler));
    _probeLoader->addEventListener(platform::Event::COMPLETE,
                                   Callback::bind(self, &ResumeDownloader::probeCompleteHandler));
    _probeLoader->load(URLRequest(_sourceUrl));
}

void ResumeDownloader::loaderProgressHandler(const std::shared_ptr<platform::ProgressEvent>& event) {
    // A total of 0 is a length the server did not announce.
    lengthKnown(event->bytesTotal() > 0 ? event->bytesTotal() : UNKNOWN);
}

// A source so small (or empty) that its answer was in before any progress.
void ResumeDownloader::probeCompleteHandler() { lengthKnown(_probeLoader->bytesLoaded()); }

// The probe is closed first, so that it does not go on loading beside the chunks. A total of NaN
// is accepted and leads to a request for the whole source.
void ResumeDownloader::lengthKnown(double total) {
    _probeLoader->close();
    _totalLength = total;
    platform::trace{"总长度", _totalLength};
    if (_autoStart) startDownLoad();
}

// --- The chunks -----------------------------------------------------------------

void ResumeDownloader::start() {
    // Does nothing while either loader is busy, so a second call cannot start a competing request.
    if (_sourceUrl.empty() || _isFinished || _rangeloader->busy() || (_probeLoader && _probeLoader->busy())) return;
    startDownLoad();
}

void ResumeDownloader::startDownLoad() {
    _startPoint = 0;
    if (platform::fileExists(tempFile())) {
        auto size = platform::fileSize(tempFile());
        if (!size) return fail("cannot read the size of " + tempUrl());
        _startPoint = static_cast<double>(*size);
    }
    _isDownloading = true;
    // With an unknown length _totalLength is NaN and both comparisons are false, so control falls
    // through to the request for the whole source.
    if (_startPoint > _totalLength) {
        // Longer than the source: it belongs to another version of it.
        platform::trace{"partial file longer than the source, starting again:", tempUrl()};
        std::filesystem::remove(tempFile());
        _startPoint = 0;
    }
    // Reached without a request when the partial file is already complete, or when the source is
    // empty (0 >= 0).
    if (_startPoint >= _totalLength) return downloadFinish();
    URLRequest request(_sourceUrl);
    _wholeRequested = std::isnan(_totalLength);
    if (!_wholeRequested) {
        // Both ends of a byte range are inclusive, so a full chunk holds RANGE + 1 bytes. For a
        // total of 250000 the requests are 0-100000, 100001-200001 and 200002-250000; the last
        // asks one past the final byte, 249999, and servers cut such a range at the end of the
        // resource.
        _endPoint = std::min(_startPoint + RANGE, _totalLength);
        request.addHeader("Range", "bytes=" + whole(_startPoint) + "-" + whole(_endPoint));
    }
    _rangeloader->load(request);
}

void ResumeDownloader::rangeDownloadCompleteHandler() {
    const std::string& bytes = _rangeloader->bytes();
    // A 206 answer counts as a chunk only if a range was asked for; any other completed answer is
    // taken as the whole resource.
    const bool partial = _rangeloader->status() == PARTIAL_CONTENT && !_wholeRequested;
    if (partial) {
        auto start = rangeStart(_rangeloader->responseHeader("Content-Range"));
        if (!start || bytes.empty()) return fail("the server answered with another range than asked for");
        if (!appendChunk(bytes, *start)) return;
    } else {
        // The whole resource, asked for or not.
        if (!replaceWithWhole(bytes)) return;
    }
    // After a whole answer both figures are equal, so the ratio is 1 and the download finishes.
    // For an empty one 0 / 0 is NaN, which is not below 1 either, so that finishes too.
    if (_bytesLoaded / _totalLength < 1) {
        dispatchEvent(make<platform::ProgressEvent>(platform::ProgressEvent::PROGRESS, false, false, _bytesLoaded,
                                                    _totalLength));
        startDownLoad();
    } else {
        downloadFinish();
    }
}

// Adds the chunk to the end of the partial file, but only if it begins exactly there. The file's
// size is read again from the open stream, so the check holds against what is on disk now rather
// than what was measured before the request.
bool ResumeDownloader::appendChunk(const std::string& bytes, double expectedStart) {
    auto file = make<FileStream>();
    if (!file->open(tempFile(), FileMode::Update)) {
        platform::trace{file->lastError()};
        fail(file->lastError());
        return false;
    }
    _startPoint = static_cast<double>(file->size());
    if (expectedStart != _startPoint) {
        fail("the chunk starts at " + whole(expectedStart) + ", the partial file ends at " + whole(_startPoint));
        return false;
    }
    file->setPosition(file->size());
    if (!file->writeBytes(bytes)) {
        fail(file->lastError());
        return false;
    }
    // With 100001 bytes on disk and a chunk of 100001, this becomes 200002, which is also the
    // offset the next request starts from.
    _bytesLoaded = _startPoint + static_cast<double>(bytes.size());
    return true;
}

bool ResumeDownloader::replaceWithWhole(const std::string& bytes) {
    auto file = make<FileStream>();
    if (!file->open(tempFile(), FileMode::Write) || !file->writeBytes(bytes)) {
        fail(file->lastError());
        return false;
    }
    // The received size becomes the total as well, replacing an unknown or differing length, so
    // the caller sees the download as complete.
    _bytesLoaded = _totalLength = static_cast<double>(bytes.size());
    return true;
}

void ResumeDownloader::downloadFinish() {
    std::string error;
    // A source of length 0 never had a chunk written, so an empty partial file is created to give
    // the move something to work on.
    if (!platform::fileExists(tempFile())) make<FileStream>()->open(tempFile(), FileMode::Write);  // an empty source
    // If the move fails the flags keep their values and the partial file is still what start()
    // would look at.
    if (!platform::moveFile(tempFile(), _targetUrl, &error)) return fail(error);
    _isDownloading = false;
    _isFinished = true;
    dispatchEvent(make<platform::Event>(platform::Event::COMPLETE));
    platform::trace{_sourceUrl + "下载完成"};
}

// --- Failures -------------------------------------------------------------------

void ResumeDownloader::loaderErrorHandler(const std::shared_ptr<platform::IOErrorEvent>& event) { fail(event->text()); }

// Nothing is retried and no flag changes: a downloader that failed while
// downloading still says so, and its partial file stays for a later
// download to resume from.
void ResumeDownloader::fail(const std::string& reason) {
    platform::trace{"下载错误,停止:" + reason};
    dispatchEvent(make<platform::IOErrorEvent>(platform::IOErrorEvent::IO_ERROR));
}

}  // namespace ketrane::net
