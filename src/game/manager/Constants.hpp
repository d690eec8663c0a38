#pragma once
// Start-up constants of the game and the loading of the word list.

#include <string_view>

namespace manager {

class Constants {
public:
    Constants() = delete;

    // The embedded word list's bytes.
    static std::string_view SWordsClass();
    // Pixel scale of some play-field pictures.
    static double scale;

    // Loads the word list into GameManager::sWords and registers every
    // entry with the process's filter, with the empty replacement. A list
    // file named by KALDORA_WORD_LIST that cannot be used is reported on
    // standard error and the embedded list is taken instead.
    static void init();
};

}  // namespace manager
