#pragma once
// The one UTF-8 decoder and encoder of the libraries: text is stored as
// UTF-8, and whoever needs code points (or 16-bit units, see Utf16.hpp)
// reads them through here.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// One code point read at a byte offset.
struct Utf8Step {
    char32_t codePoint;  // U+FFFD for a malformed sequence
    size_t length;       // bytes read: a malformed lead or cut sequence is one
    bool wellFormed;     // false for a bad lead, a cut or broken sequence, an
                         // overlong form, a surrogate or a value above U+10FFFF
};

// text[at] must exist.
Utf8Step decodeUtf8(std::string_view text, size_t at);
void appendUtf8(std::string& out, char32_t codePoint);

// Each malformed sequence becomes one U+FFFD.
std::u32string codePoints(std::string_view utf8);
bool isWellFormedUtf8(std::string_view text);

}  // namespace platform
