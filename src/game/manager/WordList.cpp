/*
 * Turns a JSON array of texts, from a file or from the program itself, into a vector of words.
 * Reading and parsing run inside one wrapper, which puts the source's name before the reason of a
 * failure. One bad entry rejects the whole list.
 */
#include "game/manager/WordList.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "assets/Embedded.hpp"
#include "platform/core/Errors.hpp"

namespace manager {

namespace {

std::string readFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) throw platform::Error(ec.message());
    // On POSIX systems a directory can be opened for reading, so it is ruled out before the stream
    // is made.
    if (std::filesystem::is_directory(status)) throw platform::Error("is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw platform::Error(std::string("cannot be opened: ") + std::strerror(errno));
    std::ostringstream bytes;
    // An empty file passes the check below, as only `bytes` is marked failed; the empty text is
    // then refused as JSON.
    bytes << in.rdbuf();
    if (in.bad()) throw platform::Error("read failed");
    return std::move(bytes).str();
}

std::vector<std::string> loadFrom(const std::string& source, auto readText) {
    try {
        // The text is read inside the try block, so a reading error gets the same prefix as a
        // parsing error.
        return parseWordList(readText());
    } catch (const platform::Error& e) {
        throw platform::Error("word list " + source + ": " + e.what());
    }
}

}  // namespace

std::vector<std::string> parseWordList(std::string_view json) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& e) {
        throw platform::Error(std::string("not valid JSON: ") + e.what());
    }
    if (!parsed.is_array()) throw platform::Error(std::string("not a JSON array but ") + parsed.type_name());
    std::vector<std::string> words;
    words.reserve(parsed.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
        if (!parsed[i].is_string()) {
            // Indexes count from 0: for ["a", 5] the message is "entry 1 is number, not a text".
            throw platform::Error("entry " + std::to_string(i) + " is " + parsed[i].type_name() + ", not a text");
        }
        words.push_back(parsed[i].get<std::string>());
    }
    return words;
}

std::vector<std::string> loadWordList() {
    const char* path = std::getenv(WORD_LIST_SETTING);
    if (path && *path) return loadFrom('"' + std::string(path) + '"', [&] { return readFile(path); });
    return loadFrom("(built in)", [] { return assets::wordListJson(); });
}

}  // namespace manager
