#include "platform/core/DecimalText.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/core/Value.hpp"

namespace platform {

namespace {

// The exact decimal expansion of |x| (a double has at most 1074 fraction
// digits): all digits, and how many of them stand before the point.
struct Exact {
    std::string digits;
    int pointAt;
};

Exact exactDigits(double x) {
    std::vector<char> buf(1500);
    int n = std::snprintf(buf.data(), buf.size(), "%.1100f", std::fabs(x));
    std::string s(buf.data(), static_cast<size_t>(n));
    size_t dot = s.find('.');
    return {s.substr(0, dot) + s.substr(dot + 1), static_cast<int>(dot)};
}

// Keeps the first `keep` digits, rounding the rest away: up when the rest
// is more than half, and on exactly half towards the larger number (up for
// a positive x, down for a negative one). Returns true on a carry out of
// the first digit ("99" + up becomes "100").
bool roundDigits(std::string& digits, size_t keep, bool negative) {
    if (keep >= digits.size()) {
        digits.resize(keep, '0');
        return false;
    }
    char first = digits[keep];
    bool restNonZero = digits.find_first_not_of('0', keep + 1) != std::string::npos;
    bool up = first > '5' || (first == '5' && (restNonZero || !negative));
    digits.resize(keep);
    if (!up) return false;
    for (size_t i = keep; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

std::string withSign(bool negative, const std::string& body) {
    return negative && body.find_first_not_of("0.") != std::string::npos ? "-" + body : body;
}

}  // namespace

std::string fixedText(double x, int digits) {
    if (!std::isfinite(x)) return numberToText(x);
    bool negative = x < 0;
    Exact e = exactDigits(x);
    bool carry = roundDigits(e.digits, static_cast<size_t>(e.pointAt + digits), negative);
    int intLen = e.pointAt + (carry ? 1 : 0);
    std::string whole = e.digits.substr(0, static_cast<size_t>(intLen));
    size_t nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? "0" : whole.substr(nz);
    std::string body = digits > 0 ? whole + "." + e.digits.substr(static_cast<size_t>(intLen)) : whole;
    return withSign(negative, body);
}

std::string precisionText(double x, int digits) {
    if (!std::isfinite(x)) return numberToText(x);
    if (x == 0) return digits > 1 ? "0." + std::string(static_cast<size_t>(digits - 1), '0') : "0";
    bool negative = x < 0;
    Exact e = exactDigits(x);
    size_t lead = e.digits.find_first_not_of('0');
    int exponent = e.pointAt - static_cast<int>(lead) - 1;
    std::string sig = e.digits.substr(lead);
    if (roundDigits(sig, static_cast<size_t>(digits), negative)) {
        ++exponent;
        sig.resize(static_cast<size_t>(digits));
    }
    std::string body;
    if (exponent < -6 || exponent >= digits) {
        body = sig.substr(0, 1) + (digits > 1 ? "." + sig.substr(1) : "") + (exponent < 0 ? "e-" : "e+") +
               std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        size_t intLen = static_cast<size_t>(exponent + 1);
        body = sig.substr(0, intLen) + (intLen < sig.size() ? "." + sig.substr(intLen) : "");
    } else {
        body = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + sig;
    }
    return withSign(negative, body);
}

}  // namespace platform
