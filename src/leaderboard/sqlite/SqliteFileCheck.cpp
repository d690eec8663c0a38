#include "leaderboard/sqlite/SqliteFileCheck.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "leaderboard/Storage.hpp"

namespace leaderboard::sqlite {

namespace {

// The header's fields used here (sqlite.org/fileformat.html, 1.3).
constexpr size_t HEADER_BYTES = 100;
constexpr size_t PAGE_SIZE_AT = 16;       // 2 bytes; 1 means 65536
constexpr size_t CHANGE_COUNTER_AT = 24;  // 4 bytes
constexpr size_t PAGE_COUNT_AT = 28;      // 4 bytes, valid while the next matches the change counter
constexpr size_t VALID_FOR_AT = 92;       // 4 bytes

uint32_t bigEndian(const std::array<unsigned char, HEADER_BYTES>& header, size_t at, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value = (value << 8) | header[at + i];
    return value;
}

// True when the log is empty now: nothing of the database is only there.
bool checkpointed(Database& db) {
    Statement checkpoint = db.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    return checkpoint.step() && checkpoint.columnInt(0) == 0 && checkpoint.columnInt(1) <= 0;
}

}  // namespace

const std::string& checkedFile(const std::string& path, int busyTimeoutMs) {
    {
        Database db(path, busyTimeoutMs);
        if (!checkpointed(db)) return path;
    }
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, HEADER_BYTES> header{};
    if (!file.read(reinterpret_cast<char*>(header.data()), HEADER_BYTES)) return path;  // a new, empty file
    if (bigEndian(header, CHANGE_COUNTER_AT, 4) != bigEndian(header, VALID_FOR_AT, 4)) return path;  // count not kept
    const uint32_t pageSizeField = bigEndian(header, PAGE_SIZE_AT, 2);
    const uint64_t pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    const uint64_t expected = pageSize * bigEndian(header, PAGE_COUNT_AT, 4);
    std::error_code ec;
    const uintmax_t actual = std::filesystem::file_size(path, ec);
    if (ec || actual >= expected) return path;
    throw StorageError("sqlite: " + path + " is cut short: it holds " + std::to_string(actual) +
                       " bytes where its header counts " + std::to_string(expected) +
                       "; restore it from a backup (or move it away to start a new database)");
}

}  // namespace leaderboard::sqlite
