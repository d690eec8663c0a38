/*
 * Decodes in one pass, turning each %XX into one byte, so "%41+" gives "A+", or "A " with
 * PlusSign::IsSpace.
 */
#include "platform/core/PercentDecode.hpp"

namespace platform {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::string> percentDecoded(std::string_view text, PlusSign plus) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plus == PlusSign::IsSpace) {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else {
            // A missing digit counts as a bad one: "%4" and "%4G" are both refused.
            const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            // The output is not scanned again, so a plus from "%2B" stays a plus.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

}  // namespace platform
