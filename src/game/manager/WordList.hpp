#pragma once
// The list of words that may not stand in a player's name: one UTF-8 JSON
// array of texts, built into the program, which a deployment may replace
// with its own file of the same form.

#include <string>
#include <string_view>
#include <vector>

namespace manager {

// The environment setting that names a replacement word-list file.
inline constexpr const char* WORD_LIST_SETTING = "KALDORA_WORD_LIST";

// The list from the file named by KALDORA_WORD_LIST when that is set and not
// empty, else the built-in list. A file that cannot be read or holds no JSON
// array of texts raises platform::Error naming the file and the reason.
std::vector<std::string> loadWordList();

// The texts of one JSON array of texts, in order, repeats kept; anything
// else raises platform::Error with the reason.
std::vector<std::string> parseWordList(std::string_view json);

}  // namespace manager
