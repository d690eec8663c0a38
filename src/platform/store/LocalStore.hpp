#pragma once
// The platform's local persistent store: a named map of values kept as one
// JSON file (see Json.hpp for what survives the trip) per name in the data
// folder. A flush writes a temporary file, syncs it and renames it over the
// store's file, so the file on disk is always a complete old or new
// version; a crash at worst leaves a stray "<name>.json.tmp-*" file, which
// is never read. Only a regular file is read (a FIFO or a device never
// blocks the program). A file that is read but holds no JSON object is
// corrupt: it is moved aside to "<name>.json.corrupt-<epoch ms>" with a
// warning, and the store starts empty. A file that cannot be read (no
// permission, not a regular file, a read error) is unreadable: the store
// starts empty with a warning, and the file is kept as it is and never
// written over in this run, so what it holds (the player's identity) is
// there again once it can be read.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Containers.hpp"

namespace platform {

// KALDORA_DATA_DIR if set, else $XDG_DATA_HOME/kaldora (when absolute),
// else $HOME/.local/share/kaldora. Created on demand; a folder that cannot
// be created shows up as a failed flush.
std::filesystem::path dataDirectory();

// The same folder for another environment (a lookup like getenv), without
// creating it: for programs whose settings come from elsewhere.
using EnvironmentLookup = std::function<const char*(const char* name)>;
std::filesystem::path dataDirectoryFor(const EnvironmentLookup& lookup);

class LocalStore {
    struct Token {
        explicit Token() = default;
    };

public:
    // The one store of that name in this runtime (a fresh runtime is a new
    // run), loaded from its file on the first open. Stores handed out stay
    // usable after their runtime, but are no longer shared with later opens.
    // A name is 1 to 100 of letters, digits, '-', '_' and '.', not starting
    // with '.'; any other raises ArgumentError, so a name never reaches
    // outside the data folder.
    static std::shared_ptr<LocalStore> open(const std::string& name);

    LocalStore(Token, std::string name, std::filesystem::path file);

    enum class Loaded { Read, Missing, Unreadable, Corrupt };

    const std::string& name() const { return name_; }
    // What the first open found.
    Loaded loaded() const { return loaded_; }
    // Whether the last flush failed (one that succeeds clears it).
    bool lastFlushFailed() const { return lastFlushFailed_; }
    const std::filesystem::path& file() const { return file_; }

    // The live content; changes to it reach the disk with the next flush.
    std::shared_ptr<Object> data() const { return data_; }

    // Writes the content now. Returns "flushed", or a text beginning with
    // "failed" and the reason (also written to standard error as a
    // warning). Never throws. With minDiskSpace, a file system with fewer
    // free bytes than that is not written to.
    std::string flush(size_t minDiskSpace = 0);

    // Empties the content and removes the file.
    void clear();

    // Flushes when the content differs from what was last read or written;
    // the store stays usable.
    void close();

private:
    void load();
    // The reason the write failed, or nothing when it succeeded.
    std::optional<std::string> writeNow(size_t minDiskSpace);
    void moveAside(const std::string& reason);

    std::string name_;
    std::filesystem::path file_;
    std::shared_ptr<Object> data_;
    // The content known to be on disk, as JSON; empty when unknown.
    std::optional<std::string> onDisk_;
    Loaded loaded_ = Loaded::Missing;
    bool lastFlushFailed_ = false;
};

}  // namespace platform
