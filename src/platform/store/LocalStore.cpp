/*
 * Keeps named JSON objects in memory, each backed by one file in the data folder. Opening a name
 * loads its file once and then shares that instance; flush writes the content out, and close does
 * so only when it differs from onDisk_, the text the file is taken to hold. An unset onDisk_ means
 * the file's state is not usable, which forces a write. How the load went is kept in loaded_, and
 * a file that could not be read is not written over until clear removes it. Disk failures become
 * warnings and status texts, while a bad name throws.
 */
#include "platform/store/LocalStore.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <system_error>

#include "platform/core/Clock.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Json.hpp"
#include "platform/core/Runtime.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Leaves room for the ".json", ".tmp-" and ".corrupt-" endings within the 255 bytes that Linux
// file systems usually allow a name.
constexpr size_t MAX_NAME_LENGTH = 100;
// What a missing file holds: nothing.
const std::string EMPTY_CONTENT = "{}";

using Problem = std::optional<std::string>;

// Call it directly after the failing call, before another one can overwrite errno.
std::string errnoText(const std::string& step) { return step + ": " + std::strerror(errno); }

void warn(const std::string& store, const std::string& text) {
    std::fprintf(stderr, "kaldora: warning: local store \"%s\": %s\n", store.c_str(), text.c_str());
}

// An empty HOME counts as unset; then the user database is asked, and the current directory is the
// last resort.
fs::path homeDirectory(const EnvironmentLookup& lookup) {
    const char* home = lookup("HOME");
    if (home && *home) return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    return ".";
}

}  // namespace

// The first usable setting wins. With only HOME=/home/u set, the result is
// /home/u/.local/share/kaldora.
fs::path dataDirectoryFor(const EnvironmentLookup& lookup) {
    auto environment = [&](const char* name) -> const char* {
        const char* value = lookup(name);
        return value && *value ? value : nullptr;
    };
    // Taken as given, even when relative, and with no "kaldora" folder appended.
    if (const char* dir = environment("KALDORA_DATA_DIR")) return dir;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = environment("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "kaldora";
    return homeDirectory(lookup) / ".local" / "share" / "kaldora";
}

namespace {

// Spelled-out ranges keep the test independent of the locale, and bytes above 127 fail it.
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// The name becomes a file name, so no slash may get in, and refusing a leading dot rules out ".."
// and hidden files. "a.b" passes, ".a" does not.
bool isSafeStoreName(std::string_view name) {
    if (name.empty() || name.size() > MAX_NAME_LENGTH || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), isNameCharacter);
}

// The stores opened in this run, so each name is one store.
struct OpenStores {
    // The map shares ownership, so a store stays alive here after its callers let go of it.
    std::map<std::string, std::shared_ptr<LocalStore>> byName;
};

std::map<std::string, std::shared_ptr<LocalStore>>& openStores() {
    return Runtime::current().service<OpenStores>().byName;
}

// --- Files -------------------------------------------------------------------

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // A copy would close the same descriptor a second time.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }
    int get() const { return fd_; }
    // Called by hand where the result of closing matters. Setting -1 keeps the destructor from
    // closing again a number that may since belong to another file.
    int close() {
        int result = fd_ >= 0 ? ::close(fd_) : 0;
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// With neither missing nor problem set, text is the whole file; after a failed read it may hold
// just the first part.
struct FileText {
    bool missing = false;
    Problem problem;
    std::string text;
};

// Without blocking: a FIFO put where the file belongs would wait for a
// writer forever, so anything but a regular file is refused unread.
FileText readFile(const fs::path& path) {
    FileText result;
    int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (raw < 0) {
        // A file where the folder belongs: no store there either.
        if (errno == ENOENT || errno == ENOTDIR) result.missing = true;
        else result.problem = errnoText("open");
        return result;
    }
    FileDescriptor file(raw);
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the path is replaced meanwhile.
    if (::fstat(file.get(), &info) != 0) {
        result.problem = errnoText("fstat");
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.problem = "not a regular file";
        return result;
    }
    char buffer[65536];
    for (;;) {
        // A short read is not the end of the file; only 0 is. A read interrupted by a signal is
        // simply repeated.
        ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got == 0) return result;
        if (got > 0) result.text.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR) {
            result.problem = errnoText("read");
            return result;
        }
    }
}

// write may take less than it is given: if 60 of 100 bytes go out, the next round sends the
// remaining 40.
Problem writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t done = ::write(fd, content.data(), content.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            return errnoText("write");
        }
        content.remove_prefix(static_cast<size_t>(done));
    }
    return std::nullopt;
}

// Makes a rename or removal in the folder survive a crash.
Problem syncFolder(const fs::path& folder) {
    // The folder's entries are stored apart from the file's data, so syncing the file alone does
    // not cover its name.
    int raw = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (raw < 0) return errnoText("open the folder to sync it");
    FileDescriptor handle(raw);
    if (::fsync(handle.get()) != 0) return errnoText("fsync of the folder");
    return std::nullopt;
}

// The target is only ever renamed over, so a reader sees the old or the new
// complete file; the temporary file is removed when anything fails.
Problem writeFileAtomically(const fs::path& target, std::string_view content) {
    // Created beside the target because rename cannot cross file systems; mkostemp fills in the
    // X's in this string, which then names the real file.
    std::string temporary = target.string() + ".tmp-XXXXXX";
    int raw = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (raw < 0) return errnoText("create a temporary file");
    FileDescriptor file(raw);
    Problem problem = writeAll(file.get(), content);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (!problem && ::fsync(file.get()) != 0) problem = errnoText("fsync");
    // Closing can still report a write error, so it is checked while the old file is in place.
    if (!problem && file.close() != 0) problem = errnoText("close");
    if (!problem && std::rename(temporary.c_str(), target.c_str()) != 0) problem = errnoText("rename");
    if (problem) {
        ::unlink(temporary.c_str());
        return problem;
    }
    // The new file is already in place here; a problem from this step means only that the rename
    // may not survive a crash.
    return syncFolder(target.parent_path());
}

// Asking for 0 bytes skips the check.
Problem checkFreeSpace(const fs::path& folder, size_t wanted) {
    if (wanted == 0) return std::nullopt;
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return errnoText("check the free disk space");
    // Counts the blocks open to ordinary users: 1000 blocks of 4096 bytes are 4096000 bytes. The
    // cast makes the product 64 bits wide.
    uint64_t available = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    if (available >= wanted) return std::nullopt;
    return "not enough disk space (" + std::to_string(available) + " bytes free, " + std::to_string(wanted) +
           " asked for)";
}

// An unused name for the moved-aside copy; an earlier copy is never replaced.
fs::path corruptCopyName(const fs::path& file) {
    std::string base = file.string() + ".corrupt-" + std::to_string(static_cast<int64_t>(epochMilliseconds()));
    fs::path candidate = base;
    std::error_code ec;
    // Tries base, base-1, base-2 and so on. If the existence test itself fails it yields false,
    // which ends the loop.
    for (int n = 1; fs::exists(candidate, ec); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

}  // namespace

fs::path dataDirectory() {
    fs::path dir = dataDirectoryFor([](const char* name) { return std::getenv(name); });
    std::error_code ec;
    fs::create_directories(dir, ec);  // a failure is reported by the flush that needs the folder
    return dir;
}

// --- LocalStore ----------------------------------------------------------------

std::shared_ptr<LocalStore> LocalStore::open(const std::string& name) {
    if (!isSafeStoreName(name))
        throw ArgumentError("LocalStore::open: a store name is 1 to 100 letters, digits, '-', '_' or '.', "
                            "not starting with '.'");
    auto& stores = openStores();
    if (auto it = stores.find(name); it != stores.end()) return it->second;
    // The name was checked above, so joining it to the folder gives a file directly inside it.
    auto store = std::make_shared<LocalStore>(Token{}, name, dataDirectory() / (name + ".json"));
    store->load();
    // Registered only after loading, so an exception on the way leaves no half-loaded store
    // behind.
    stores.emplace(name, store);
    return store;
}

LocalStore::LocalStore(Token, std::string name, fs::path file)
    : name_(std::move(name)), file_(std::move(file)), data_(makeObject()) {}

void LocalStore::load() {
    FileText read = readFile(file_);
    if (read.missing) {
        // A missing file counts as an empty object, so closing an untouched store has nothing to
        // write.
        onDisk_ = EMPTY_CONTENT;
        return;
    }
    if (read.problem) {
        // Makes writeNow refuse, so the empty content in memory cannot replace data that may still
        // be intact.
        loaded_ = Loaded::Unreadable;
        warn(name_, file_.string() + " cannot be read (" + *read.problem +
                        "); starting empty, and the file is left as it is");
        return;
    }
    // Set before parsing so that both early returns below leave this state; only a parsed object
    // changes it to Read.
    loaded_ = Loaded::Corrupt;
    Value content;
    try {
        content = parseJson(read.text);
    } catch (const Error& e) {
        return moveAside(std::string("is not valid JSON (") + e.what() + ")");
    }
    if (!content.isObject()) return moveAside("holds no JSON object");
    loaded_ = Loaded::Read;
    data_ = content.asObject();
    // Encoded anew instead of keeping the text read, because other spacing in the file would look
    // like a change when close compares.
    onDisk_ = toJson(Value(data_));
}

void LocalStore::moveAside(const std::string& reason) {
    fs::path copy = corruptCopyName(file_);
    std::error_code ec;
    fs::rename(file_, copy, ec);
    if (ec) {
        // The next flush replaces the unusable file.
        onDisk_.reset();
        warn(name_, file_.string() + " " + reason + " and could not be moved aside (" + ec.message() +
                        "); starting empty");
        return;
    }
    // The store's own file name is free now, the same state as a missing file.
    onDisk_ = EMPTY_CONTENT;
    warn(name_, file_.string() + " " + reason + "; moved it to " + copy.string() + "; starting empty");
}

// The returned text is "flushed" or "failed: " with the reason, and the same outcome is kept in
// lastFlushFailed_.
std::string LocalStore::flush(size_t minDiskSpace) {
    Problem problem = writeNow(minDiskSpace);
    lastFlushFailed_ = problem.has_value();
    if (!problem) return "flushed";
    std::string status = "failed: " + *problem;
    warn(name_, "flush " + status);
    return status;
}

Problem LocalStore::writeNow(size_t minDiskSpace) {
    if (loaded_ == Loaded::Unreadable)
        return "the file could not be read, so it is not written over (" + file_.string() + ")";
    // Encoding comes before any disk work, so content that cannot be encoded leaves the existing
    // file alone.
    std::string json;
    try {
        json = toJson(Value(data_));
    } catch (const std::exception& e) {
        return std::string("cannot encode the content: ") + e.what();
    }
    fs::path folder = file_.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return "cannot create the folder " + folder.string() + ": " + ec.message();
    if (Problem problem = checkFreeSpace(folder, minDiskSpace)) return problem;
    if (Problem problem = writeFileAtomically(file_, json)) return *problem + " (" + file_.string() + ")";
    // Reached only after a complete write. A failure returns earlier and keeps the old value, so
    // close tries again if the content still differs from it.
    onDisk_ = std::move(json);
    return std::nullopt;
}

// Memory is emptied first, so the store is empty even when the file cannot be removed. A file that
// does not exist is no error for remove.
void LocalStore::clear() {
    data_->clear();
    std::error_code ec;
    fs::remove(file_, ec);
    if (ec) {
        onDisk_.reset();  // the old file is still there; the next close replaces it
        warn(name_, "cannot remove " + file_.string() + ": " + ec.message());
        return;
    }
    // What could not be read is gone by the caller's wish.
    if (loaded_ == Loaded::Unreadable) loaded_ = Loaded::Missing;
    onDisk_ = EMPTY_CONTENT;
    syncFolder(file_.parent_path());  // best effort: the content is already gone from memory
}

void LocalStore::close() {
    std::string json;
    try {
        // Content that cannot be encoded cannot be compared either, so flush runs to turn the
        // exception into a warning.
        json = toJson(Value(data_));
    } catch (const std::exception&) {
        flush();  // reports the failure
        return;
    }
    // An unset onDisk_ differs from every string, so the write also happens after a failed removal
    // or move.
    if (onDisk_ != json) flush();
}

}  // namespace platform
