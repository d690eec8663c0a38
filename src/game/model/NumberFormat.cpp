/*
 * Gives each kind of number in the game's texts its own digit rule, leaving the conversion itself
 * to the platform's decimal text functions.
 */
#include "game/model/NumberFormat.hpp"

#include "platform/core/DecimalText.hpp"
#include "platform/core/Value.hpp"

namespace model::NumberFormat {

std::string plain(double x) { return platform::numberToText(x); }
std::string oneDecimal(double x) { return platform::fixedText(x, 1); }
std::string whole(double x) { return platform::fixedText(x, 0); }
std::string twoSignificant(double x) { return platform::precisionText(x, 2); }

}  // namespace model::NumberFormat
