#pragma once
// The files of a web root (--web-root), served beside the API so that the
// web edition and its leaderboard share one origin.
//
// The folder is read once, at start: only the files found then are served,
// by their exact path, so no request can reach outside it. "/" is
// "/index.html". A file "NAME.gz" or "NAME.br" next to "NAME" is its
// precompressed form, sent with Content-Encoding to a client that accepts
// it. The files' names carry no version, so every answer must be
// revalidated (Cache-Control: no-cache) and carries an ETag of its bytes; a
// matching If-None-Match gets 304 without a body.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "leaderboard/Service.hpp"

namespace leaderboard {

struct StaticRequest {
    std::string_view method;
    std::string_view path;  // decoded, without the query
    std::string_view acceptEncoding;
    std::string_view ifNoneMatch;
};

// The media type of a file name, by its extension (application/octet-stream
// when unknown).
std::string_view mediaTypeOf(std::string_view fileName);

class StaticSite {
public:
    // Reads the folder; raises std::runtime_error when it is no readable folder.
    static std::unique_ptr<StaticSite> load(const std::filesystem::path& root);

    // The answer for a file of the site; none when the path names none or
    // the method is neither GET nor HEAD (the service answers those).
    std::optional<ServiceReply> answer(const StaticRequest& request) const;

    size_t fileCount() const { return files_.size(); }
    // All bytes held, every encoding counted.
    size_t byteCount() const;

private:
    struct Encoded {
        std::string bytes;
        std::string etag;
    };
    struct File {
        std::string mediaType;
        Encoded identity;
        std::optional<Encoded> gzip;
        std::optional<Encoded> brotli;
    };
    std::map<std::string, File, std::less<>> files_;  // by URL path
};

}  // namespace leaderboard
