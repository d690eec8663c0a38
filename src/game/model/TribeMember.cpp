/*
 * Keeps one member's rule state: an action string split into codes, and a life that ends through a
 * random roll. Hunger and the game's own dangers both end in roolDeath, which draws from the
 * joined game if there is one and reports a death back to it.
 */
#include "game/model/TribeMember.hpp"

#include "game/model/GameContext.hpp"
#include "game/model/SurvivalGame.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Utf16.hpp"

namespace model {

namespace {
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::vector<std::string> splitCharacters(std::string_view text) {
    std::u16string units = platform::toUtf16(text);
    std::vector<std::string> characters;
    for (size_t i = 0; i < units.size(); ++i) {
        // A surrogate pair counts as one code, so a character outside the 16-bit range doesn't
        // shift the positions after it. An unpaired half stands alone.
        size_t length = isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1]) ? 2 : 1;
        characters.push_back(platform::toUtf8(std::u16string_view(units).substr(i, length)));
        i += length - 1;
    }
    return characters;
}
}  // namespace

TribeMember::TribeMember(std::string playerName, std::string_view actionText) : _playerName(std::move(playerName)) {
    setActions(actionText);
}

void TribeMember::setActions(std::string_view text) { actions = splitCharacters(text); }

std::string TribeMember::getActions() const {
    std::string text;
    for (const auto& code : actions) text += code;
    return text;
}

const std::string& TribeMember::actionAt(int position) const {
    static const std::string missing;
    if (actions.empty() || position < 0) return missing;
    // Wraps around: with two codes, position 5 reads index 1.
    return actions[static_cast<size_t>(position) % actions.size()];
}

void TribeMember::writeAction(int position, std::string_view code) {
    if (position < 0) return;
    auto index = static_cast<size_t>(position);
    if (index >= actions.size()) actions.resize(index + 1);
    actions[index] = std::string(code);
}

void TribeMember::ate(double share) {
    if (!_isAlive) return;
    // With a share of 4.25 and 2 hidden, the balance is -2.25: the hidden food is used up and the
    // chance rises by about 0.26.
    double balance = share + food - SurvivalGame::foodPerAte;
    if (balance < 0) {
        food = 0;
        deathChance += -balance / SurvivalGame::foodPerAte;
        roolDeath(deathChance);
    } else {
        food = balance;
    }
}

bool TribeMember::roolDeath(double chance) {
    if (!_isAlive) return false;
    double roll = _game ? _game->drawRandom() : platform::random();
    // The comparison is strict, so a chance of 0 doesn't kill even on a roll of 0.
    if (roll < chance) die();
    return _isAlive;
}

void TribeMember::die() {
    // Marked dead before the game is told, so whoever hears of it sees the final state.
    _isAlive = false;
    liveDays = (_game ? _game->dayIndex() : 0) + 1;
    if (_game) _game->memberDied(*this);
}

}  // namespace model
