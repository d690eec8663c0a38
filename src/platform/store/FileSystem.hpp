#pragma once
// The file operations downloads need: the application's storage folder,
// paths resolved safely inside it, existence, size, folders and moves.
// Failures come back as results with a reason, never as exceptions.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The application's private storage directory: the data folder (see
// dataDirectory in LocalStore.hpp), created on demand.
std::filesystem::path applicationStorageDirectory();

// The relative path joined to base, or none when the result would not lie
// strictly inside base: an absolute path, a ".." that climbs out, an empty
// path, or a folder on the way that is a symbolic link pointing outside.
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& base, std::string_view relative);

bool fileExists(const std::filesystem::path& path);
// The size of a regular file; none when there is none or it cannot be read.
std::optional<uint64_t> fileSize(const std::filesystem::path& path);
// Creates the folder and its missing ancestors; an empty path is fine.
// False with the reason in error when it fails.
bool createDirectories(const std::filesystem::path& folder, std::string* error = nullptr);
// Moves a file onto `to`, replacing a file there; also across file systems.
bool moveFile(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error = nullptr);

}  // namespace platform
