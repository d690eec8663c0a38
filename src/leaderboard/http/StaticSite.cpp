/*
 * Loads a web root into memory as a map from URL path to contents, then answers requests from that
 * map alone without touching the disk. Loading takes two passes: plain files fill the map first,
 * and compressed ones are set aside and attached to them afterwards. An answer looks the path up,
 * picks one stored form, compares that form's tag with the client's and builds the reply. Nothing
 * changes the map once loading returns, so the reactor threads can share one site without a lock.
 */
#include "leaderboard/http/StaticSite.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace leaderboard {

namespace {

namespace fs = std::filesystem;

struct MediaType {
    std::string_view extension;
    std::string_view type;
};

// The count must equal the number of rows: a spare element would have an empty extension, which
// every name ends with, so unknown files would get an empty type.
constexpr std::array<MediaType, 15> MEDIA_TYPES = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".data", "application/octet-stream"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".ttf", "font/ttf"},
    {".ttc", "font/collection"},
    {".woff2", "font/woff2"},
}};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    // An empty file inserts nothing and sets the stream's failbit, but str() still returns the
    // empty string, so it is kept as a file of zero bytes.
    bytes << in.rdbuf();
    return bytes.str();
}

// FNV-1a over the bytes, as a quoted strong entity tag; the encoding tells
// the forms of one file apart.
std::string etagOf(std::string_view bytes, std::string_view encoding) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    // The longest tag, 16 hex digits, a dash and "gzip" between two quotes, takes 24 bytes with
    // the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "\"%016llx%s%.*s\"", static_cast<unsigned long long>(hash),
                  encoding.empty() ? "" : "-", static_cast<int>(encoding.size()), encoding.data());
    return text;
}

// Whether an Accept-Encoding list names the coding with a weight above 0.
bool accepts(std::string_view list, std::string_view coding) {
    // For "gzip;q=0, br" and the coding "br", the first item's name "gzip" is passed over, then "
    // br" is trimmed, matches and has no weight, so the result is true. For "gzip" the first item
    // matches and its weight 0 gives false.
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string_view::npos) end = list.size();
        std::string_view item = list.substr(at, end - at);
        at = end + 1;
        const size_t semicolon = item.find(';');
        std::string_view name = item.substr(0, semicolon);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != coding && name != "*") continue;
        if (semicolon == std::string_view::npos) return true;
        const std::string_view weight = item.substr(semicolon + 1);
        const size_t q = weight.find("q=");
        return q == std::string_view::npos || std::strtod(std::string(weight.substr(q + 2)).c_str(), nullptr) > 0;
    }
    return false;
}

bool matches(std::string_view ifNoneMatch, std::string_view etag) {
    if (ifNoneMatch == "*") return true;
    // The tag includes its quotes, so a hit is a whole tag: the plain form's tag is not found
    // inside the same digits followed by "-gzip". Lists and tags prefixed with W/ match too.
    return ifNoneMatch.find(etag) != std::string_view::npos;
}

}  // namespace

// Compares case-sensitively, so "A.PNG" gets the fallback type.
std::string_view mediaTypeOf(std::string_view fileName) {
    for (const MediaType& m : MEDIA_TYPES)
        if (fileName.size() > m.extension.size() && fileName.ends_with(m.extension)) return m.type;
    return "application/octet-stream";
}

std::unique_ptr<StaticSite> StaticSite::load(const fs::path& root) {
    std::error_code error;
    if (!fs::is_directory(root, error)) throw std::runtime_error("the web root " + root.string() + " is no folder");
    auto site = std::unique_ptr<StaticSite>(new StaticSite);
    std::vector<std::pair<std::string, fs::path>> compressed;
    // Symbolic links are not followed: the site is what lies in the folder.
    for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error)) {
        if (error) throw std::runtime_error("cannot read the web root " + root.string() + ": " + error.message());
        // is_regular_file looks through a link to its target, so a link to a file passes it and
        // needs the second test.
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        const std::string relative = it->path().lexically_relative(root).generic_string();
        // The first test catches ".git/config", the second "js/.cache/x": a dot at the start of
        // any folder or file name hides what lies below.
        if (relative.starts_with('.') || relative.find("/.") != std::string::npos) continue;  // hidden
        const std::string url = "/" + relative;
        // The directory order is unspecified, so "app.js.gz" may come before "app.js"; it waits
        // until all plain files are in the map.
        if (url.ends_with(".gz") || url.ends_with(".br")) {
            compressed.emplace_back(url, it->path());
            continue;
        }
        File file{std::string(mediaTypeOf(url)), {readAll(it->path()), {}}, std::nullopt, std::nullopt};
        file.identity.etag = etagOf(file.identity.bytes, "");
        site->files_.emplace(url, std::move(file));
    }
    for (const auto& [url, path] : compressed) {
        // Both suffixes have three characters: "/app.js.gz" gives "/app.js".
        const std::string original = url.substr(0, url.size() - 3);
        auto it = site->files_.find(original);
        const bool gzip = url.ends_with(".gz");
        if (it == site->files_.end()) {
            // No plain form beside it: served as the file it is.
            File file{std::string(gzip ? "application/gzip" : "application/octet-stream"), {readAll(path), {}},
                      std::nullopt, std::nullopt};
            file.identity.etag = etagOf(file.identity.bytes, "");
            site->files_.emplace(url, std::move(file));
            continue;
        }
        Encoded encoded{readAll(path), {}};
        encoded.etag = etagOf(it->second.identity.bytes, gzip ? "gzip" : "br");
        (gzip ? it->second.gzip : it->second.brotli) = std::move(encoded);
    }
    return site;
}

size_t StaticSite::byteCount() const {
    size_t total = 0;
    for (const auto& [url, f] : files_)
        total += f.identity.bytes.size() + (f.gzip ? f.gzip->bytes.size() : 0) + (f.brotli ? f.brotli->bytes.size() : 0);
    return total;
}

std::optional<ServiceReply> StaticSite::answer(const StaticRequest& request) const {
    if (request.method != "GET" && request.method != "HEAD") return std::nullopt;
    const std::string_view path = request.path == "/" ? std::string_view("/index.html") : request.path;
    // The map's transparent comparison finds a string_view without building a string.
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    const File& file = it->second;
    const Encoded* chosen = &file.identity;
    std::string_view coding;
    // Brotli wins whenever it is accepted at all; the client's weights are not compared. With
    // neither form chosen, coding stays empty and no Content-Encoding is sent.
    if (file.brotli && accepts(request.acceptEncoding, "br")) chosen = &*file.brotli, coding = "br";
    else if (file.gzip && accepts(request.acceptEncoding, "gzip")) chosen = &*file.gzip, coding = "gzip";

    ServiceReply reply;
    reply.headers.emplace_back("Content-Type", file.mediaType);
    reply.headers.emplace_back("Cache-Control", "no-cache");
    reply.headers.emplace_back("ETag", chosen->etag);
    // Depends on which forms exist, not on the one chosen: a cache holding the plain form must
    // also know that the answer varies. Set before the 304 return, so that reply carries it too.
    if (file.gzip || file.brotli) reply.headers.emplace_back("Vary", "Accept-Encoding");
    // Only the chosen form's tag counts, so a client that holds the gzip form but no longer
    // accepts gzip gets the full plain body.
    if (!request.ifNoneMatch.empty() && matches(request.ifNoneMatch, chosen->etag)) {
        reply.status = 304;
        return reply;
    }
    if (!coding.empty()) reply.headers.emplace_back("Content-Encoding", std::string(coding));
    reply.body = chosen->bytes;
    return reply;
}

}  // namespace leaderboard
