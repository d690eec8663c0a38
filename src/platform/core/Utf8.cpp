/*
 * Decodes and encodes UTF-8 by bit arithmetic; the loops over whole texts advance by the length
 * decodeUtf8 returns, which is at least 1 even for malformed input, so they always end.
 */
#include "platform/core/Utf8.hpp"

namespace platform {

Utf8Step decodeUtf8(std::string_view text, size_t at) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};
    // Zero marks a byte that cannot lead: a stray continuation byte, or 0xF8 and above.
    const size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    constexpr Utf8Step malformedByte{REPLACEMENT_CHARACTER, 1, false};
    if (length == 0 || at + length > text.size()) return malformedByte;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t cp = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(at + k);
        // Only the lead is consumed on failure, so the byte that broke the sequence is decoded
        // afresh and may start a valid character.
        if ((next & 0xC0) != 0x80) return malformedByte;
        cp = (cp << 6) | (next & 0x3F);
    }
    // A whole sequence of a value UTF-8 may not hold is read as one.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Indexed by length, so C0 80 decodes to 0, below 0x80, and is rejected as one two-byte step.
    if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {REPLACEMENT_CHARACTER, length, false};
    return {cp, length, true};
}

// Does not check cp: a surrogate would be written as three bytes. U+20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u32string codePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Step step = decodeUtf8(utf8, i);
        out += step.codePoint;
        i += step.length;
    }
    return out;
}

// An empty text counts as well formed.
bool isWellFormedUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Utf8Step step = decodeUtf8(text, i);
        if (!step.wellFormed) return false;
        i += step.length;
    }
    return true;
}

}  // namespace platform
