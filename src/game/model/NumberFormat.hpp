#pragma once
// The number formats of the game's texts.

#include <string>

namespace model::NumberFormat {

// The shortest decimal that reads back as the same number: 10, 85, 76.5.
std::string plain(double x);
// One digit after the point, nearest the exact value, ties up: 130.0, 6.4.
std::string oneDecimal(double x);
// The nearest whole number, ties up, without a point: 15 for 0.15 × 100.
std::string whole(double x);
// Two significant digits, both always shown: 46, 5.0, 0.50; exponent form
// from 100 up and below 0.000001: 1.0e+2.
std::string twoSignificant(double x);

}  // namespace model::NumberFormat
