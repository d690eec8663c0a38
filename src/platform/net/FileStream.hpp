#pragma once
// A file opened for reading or writing in one of four modes:
//   "read"   reading only; the file must exist;
//   "write"  writing only; created, or emptied when it exists;
//   "update" reading and writing; created when missing, kept otherwise;
//   "append" writing only, always at the end; created when missing.
// Opening synchronously reports success at once; opening asynchronously
// opens on the next turn of the loop and then sends "open" or "ioError".
// Make streams with make<FileStream>().

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/EventDispatcher.hpp"

namespace platform {

enum class FileMode { Read, Write, Update, Append };

struct FileModeName {
    static constexpr const char* READ = "read";
    static constexpr const char* WRITE = "write";
    static constexpr const char* UPDATE = "update";
    static constexpr const char* APPEND = "append";
};
// The mode of that name; none for any other.
std::optional<FileMode> fileModeOf(std::string_view name);

class FileStream : public EventDispatcher {
    PLATFORM_REFLECTED(FileStream)
public:
    FileStream() = default;
    ~FileStream() override;

    // False, with the reason in lastError(), when the file cannot be opened.
    // A stream already open is closed first.
    bool open(const std::filesystem::path& path, FileMode mode);
    void openAsync(const std::filesystem::path& path, FileMode mode);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // The file's current size; 0 when closed.
    uint64_t size() const;
    // Where the next read or write happens (writes in "append" mode go to
    // the end whatever it says). Opening sets it to 0.
    uint64_t position() const { return position_; }
    void setPosition(uint64_t position) { position_ = position; }

    // Up to `count` bytes from the position on, which moves past them; ""
    // at the end or on failure.
    std::string readBytes(size_t count);
    // All the bytes at the position (the end in "append" mode); false, with
    // the reason in lastError(), when not all could be written.
    bool writeBytes(std::string_view bytes);
    // Writes the file's data through to the disk.
    bool flush();

    const std::string& lastError() const { return error_; }

private:
    bool fail(const std::string& what);

    int fd_ = -1;
    FileMode mode_ = FileMode::Read;
    uint64_t position_ = 0;
    std::string error_;
};

}  // namespace platform
