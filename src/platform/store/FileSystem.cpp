/*
 * Wraps std::filesystem in calls that take an error_code, so a failure comes back as false or
 * none, and report() hands the system's message to callers that gave a string for it.
 * resolveInside only computes a path and creates nothing, so missing folders on the way still have
 * to be made with createDirectories. No state is kept between calls.
 */
#include "platform/store/FileSystem.hpp"

#include <algorithm>
#include <system_error>

#include "platform/store/LocalStore.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

void report(std::string* error, const std::error_code& ec) {
    if (error) *error = ec.message();
}

// `inner` is base itself or lies below it, piece by piece.
bool startsWith(const fs::path& inner, const fs::path& base) {
    // Whole pieces are compared, so /data/ab does not count as lying below /data/a, as it would in
    // a comparison of strings.
    auto b = base.begin();
    auto i = inner.begin();
    for (; b != base.end(); ++b, ++i) {
        if (b->empty()) continue;  // the trailing "" of "a/b/"
        if (i == inner.end() || *i != *b) return false;
    }
    return true;
}

}  // namespace

fs::path applicationStorageDirectory() { return dataDirectory(); }

std::optional<fs::path> resolveInside(const fs::path& base, std::string_view relative) {
    // Normalizing first settles the inner climbs: "a/../b" becomes "b" and passes, "a/../../b"
    // becomes "../b" and is refused.
    const fs::path rel = fs::path(relative).lexically_normal();
    if (rel.empty() || rel == "." || rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    if (*rel.begin() == "..") return std::nullopt;  // normal form keeps climbing pieces in front only
    const fs::path joined = (base / rel).lexically_normal();
    // Existing pieces resolved through their links, the rest as written.
    std::error_code ec;
    const fs::path realBase = fs::weakly_canonical(base, ec);
    if (ec) return std::nullopt;
    // Both sides are resolved, since base itself may be reached through a link. The result is
    // still the unresolved joined path.
    const fs::path realJoined = fs::weakly_canonical(joined, ec);
    if (ec || realJoined == realBase || !startsWith(realJoined, realBase)) return std::nullopt;
    return joined;
}

bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<uint64_t> fileSize(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<uint64_t>(size);
}

bool createDirectories(const fs::path& folder, std::string* error) {
    if (folder.empty()) return true;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) report(error, ec);
    // The error code decides, because create_directories also returns false when the folder
    // already exists.
    return !ec;
}

bool moveFile(const fs::path& from, const fs::path& to, std::string* error) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) {
        report(error, ec);
        return false;
    }
    // A rename cannot cross file systems, so the bytes are copied and the source is removed only
    // after the copy succeeded.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::remove(from, ec);
    if (ec) report(error, ec);
    return !ec;
}

}  // namespace platform
