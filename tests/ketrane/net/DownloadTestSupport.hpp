#pragma once
// What the download tests share: a source server with resources of known
// bytes that honours ranges or misbehaves as told, a temporary data folder,
// and a record of a dispatcher's download events.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RawHttpServer.hpp"
#include "ScopedRestore.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/EventDispatcher.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/store/LocalStore.hpp"
#include "platform/net/ProgressEvent.hpp"

namespace download_testing {

namespace fs = std::filesystem;

// Bytes that show any misplaced piece.
inline std::string resourceOf(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

enum class Behaviour {
    Honest,        // ranges as asked (the end clamped to the last byte)
    IgnoresRange,  // always the whole resource, 200
    NoLength,      // the whole resource without a length, ending with the connection
    WrongRange,    // a range from byte 0, whatever was asked
};

class SourceServer {
public:
    SourceServer() = default;

    void add(const std::string& path, size_t size) { resources_[path] = resourceOf(size); }
    std::string url(const std::string& path) const { return server_.url(path); }
    // The Range header of every request in order; "" for a request without.
    std::vector<std::string> ranges() const {
        std::vector<std::string> out;
        for (const auto& r : server_.received()) out.push_back(r.header("range"));
        return out;
    }
    size_t requests() const { return server_.received().size(); }

    std::atomic<Behaviour> behaviour = Behaviour::Honest;
    // Range requests answered before the server starts failing them with 500;
    // negative: never.
    std::atomic<int> rangesBeforeFailure = -1;

private:
    test_support::RawResponse answer(const test_support::RawRequest& request) {
        const std::string path = request.target.substr(0, request.target.find('?'));
        auto it = resources_.find(path);
        if (it == resources_.end()) return {404, {}, "missing", true};
        const std::string& bytes = it->second;
        const std::string range = request.header("range");
        switch (behaviour.load()) {
            case Behaviour::IgnoresRange: return {200, {}, bytes, true};
            case Behaviour::NoLength: return {200, {}, bytes, false};
            default: break;
        }
        if (range.empty()) return {200, {}, bytes, true};
        if (rangesBeforeFailure.load() == 0) return {500, {}, "broken", true};
        if (rangesBeforeFailure.load() > 0) --rangesBeforeFailure;
        size_t start = std::stoul(range.substr(6));
        size_t end = std::stoul(range.substr(range.find('-') + 1));
        if (behaviour.load() == Behaviour::WrongRange) start = 0;
        if (start >= bytes.size()) return {416, {}, "", true};
        end = std::min(end, bytes.size() - 1);
        return {206,
                {{"Content-Range", "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" +
                                       std::to_string(bytes.size())}},
                bytes.substr(start, end - start + 1),
                true};
    }

    std::map<std::string, std::string> resources_;
    test_support::RawHttpServer server_{[this](const test_support::RawRequest& r) { return answer(r); }};
};

// Lines "progress L/T", "complete" and "ioError" for the events a
// downloader or a download manager sends.
class DownloadLog {
public:
    explicit DownloadLog(const std::shared_ptr<platform::EventDispatcher>& source) {
        using platform::Callback;
        source->addEventListener(platform::ProgressEvent::PROGRESS, Callback::lambda([this](const platform::Value& e) {
            auto p = e.as<platform::ProgressEvent>();
            lines.push_back("progress " + platform::numberToText(p->bytesLoaded()) + "/" +
                            platform::numberToText(p->bytesTotal()));
        }));
        source->addEventListener(platform::Event::COMPLETE, Callback::lambda([this] { lines.push_back("complete"); }));
        source->addEventListener(platform::IOErrorEvent::IO_ERROR,
                                 Callback::lambda([this] { lines.push_back("ioError"); }));
    }
    bool ended() const {
        return !lines.empty() && (lines.back() == "complete" || lines.back() == "ioError");
    }
    std::vector<std::string> lines;
};

// A fresh data folder for the test, as KALDORA_DATA_DIR.
class DownloadTest : public ::testing::Test {
protected:
    DownloadTest() {
        data = fs::temp_directory_path() / ("kaldora-dl-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        fs::create_directories(data);
        dataDir.set(data.string());
    }
    ~DownloadTest() override { fs::remove_all(data); }

    static bool pumpUntil(const std::function<bool()>& done) {
        return platform::HttpClient::instance().runUntil(done, 10000);  // only a guard against a hang
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    test_support::ScopedEnv dataDir{"KALDORA_DATA_DIR"};
    fs::path data;
    SourceServer source;
};

}  // namespace download_testing
