/*
 * Keeps one POSIX file descriptor together with an offset of its own, position_, so moving the
 * position needs no system call and reads and writes share that one offset. Opening closes the
 * previous file, picks the system flags from the mode and starts again at 0. Reads and writes loop
 * until the requested bytes are done, the file ends or the system reports an error. The
 * asynchronous opening runs the same open() from a timer and turns its result into an event.
 */
#include "platform/net/FileStream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net/IOErrorEvent.hpp"
#include "platform/loop/Timer.hpp"

namespace platform {

namespace {

int openFlags(FileMode mode) {
    switch (mode) {
        case FileMode::Read: return O_RDONLY;
        case FileMode::Write: return O_WRONLY | O_CREAT | O_TRUNC;
        case FileMode::Update: return O_RDWR | O_CREAT;
        case FileMode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

}  // namespace

std::optional<FileMode> fileModeOf(std::string_view name) {
    if (name == FileModeName::READ) return FileMode::Read;
    if (name == FileModeName::WRITE) return FileMode::Write;
    if (name == FileModeName::UPDATE) return FileMode::Update;
    if (name == FileModeName::APPEND) return FileMode::Append;
    return std::nullopt;
}

const ClassRecord& FileStream::staticClass() {
    static const ClassRecord& r = ClassBuilder<FileStream>("platform::FileStream")
                                      .base<EventDispatcher>()
                                      .property("position", &FileStream::position)
                                      .property("size", &FileStream::size)
                                      .method("close", &FileStream::close)
                                      .defaultConstructor()
                                      .build();
    return r;
}

FileStream::~FileStream() { close(); }

// Reads errno, so it has to follow the failed system call directly; the false it returns lets
// callers return its result as their own.
bool FileStream::fail(const std::string& what) {
    error_ = what + ": " + std::strerror(errno);
    return false;
}

bool FileStream::open(const std::filesystem::path& path, FileMode mode) {
    close();
    error_.clear();
    // O_CLOEXEC keeps the descriptor out of programs started by exec. The 0666 counts only when
    // the file is created, and the process's umask narrows it.
    fd_ = ::open(path.c_str(), openFlags(mode) | O_CLOEXEC, 0666);
    if (fd_ < 0) return fail("cannot open " + path.string());
    mode_ = mode;
    position_ = 0;
    return true;
}

void FileStream::openAsync(const std::filesystem::path& path, FileMode mode) {
    // The old file closes now, not when the timer runs, so isOpen() is false in between.
    close();
    auto self = this->self<FileStream>();
    setTimeout(Callback::lambda(self, 0, [this, path, mode]() {
                   if (open(path, mode)) dispatchEvent(make<Event>(Event::OPEN));
                   else dispatchEvent(make<IOErrorEvent>(IOErrorEvent::IO_ERROR, false, false, error_, 0));
               }),
               0);
}

// Resetting fd_ to -1 makes a second call harmless, which open() and the destructor rely on.
void FileStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

uint64_t FileStream::size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

// One pread may bring less than asked, hence the loop. With count 10 at position 4 of a 9-byte
// file, the first call brings 5 bytes and the next 0, so 5 bytes return and the position becomes
// 9.
std::string FileStream::readBytes(size_t count) {
    std::string out(count, '\0');
    size_t got = 0;
    while (fd_ >= 0 && got < count) {
        const ssize_t n = ::pread(fd_, out.data() + got, count - got, static_cast<off_t>(position_ + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    position_ += got;
    return out;
}

bool FileStream::writeBytes(std::string_view bytes) {
    if (fd_ < 0) {
        error_ = "the stream is not open";
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = mode_ == FileMode::Append
                              ? ::write(fd_, bytes.data() + done, bytes.size() - done)
                              : ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                         static_cast<off_t>(position_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Counts the part that did get written, so the position stands at the first unwritten
            // byte.
            if (mode_ != FileMode::Append) position_ += done;
            return fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    // O_APPEND lets the system choose the offset, so the new position comes from the file's size:
    // 20 bytes appended to a 100-byte file give 120, whatever position_ was.
    position_ = mode_ == FileMode::Append ? size() : position_ + done;
    return true;
}

// Nothing is buffered in the object, so a closed stream has nothing to write and counts as
// success.
bool FileStream::flush() {
    if (fd_ < 0) return true;
    return ::fsync(fd_) == 0 || fail("cannot sync");
}

}  // namespace platform
