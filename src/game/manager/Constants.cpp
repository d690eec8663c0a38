/*
 * Reads the word list once at start-up and hands the same texts to two places: GameManager::sWords
 * as an array value, and the shared filter's tree. A list that cannot be loaded is reported and
 * replaced by the embedded one.
 */
#include "game/manager/Constants.hpp"

#include <cstdio>

#include "assets/Embedded.hpp"
#include "game/manager/GameManager.hpp"
#include "game/manager/Singletons.hpp"
#include "game/manager/WordList.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Errors.hpp"

namespace manager {

double Constants::scale = 2;

std::string_view Constants::SWordsClass() { return assets::wordListJson(); }

namespace {
std::vector<std::string> wordsOrEmbedded() {
    try {
        return loadWordList();
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "kaldora: %s; using the built-in word list\n", e.what());
        // An error raised here leaves init(), since this handler does not catch its own throws.
        return parseWordList(Constants::SWordsClass());
    }
}
}  // namespace

void Constants::init() {
    std::vector<std::string> words = wordsOrEmbedded();
    auto list = platform::makeArray();
    for (const auto& w : words) list->push(w);
    GameManager::sWords = platform::Value(list);
    Singletons::sWordFilter()->regWords(words, "");
}

}  // namespace manager
