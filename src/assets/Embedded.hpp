#pragma once
// Files built into the program (see cmake/EmbedAssets.cmake). Each function
// returns the file's bytes exactly, valid for the life of the process.

#include <string_view>

namespace assets {

// assets/words.json: the word list, one UTF-8 JSON array of texts.
std::string_view wordListJson();

}  // namespace assets
