#pragma once
// Numbers as decimal text rounded from their exact binary value, ties going
// to the larger number. printf rounds ties to even, so it cannot serve.

#include <string>

namespace platform {

// With exactly `digits` digits after the point (0 gives no point).
std::string fixedText(double x, int digits);
// With `digits` significant digits; exponent form ("1.0e+2") when the
// exponent is below -6 or at least `digits`.
std::string precisionText(double x, int digits);

}  // namespace platform
