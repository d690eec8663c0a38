#pragma once
// Conversion between the UTF-8 texts we store and the 16-bit units in which
// the word filter, character limits and string helpers count.

#include <string>
#include <string_view>

namespace platform {

// Each malformed UTF-8 sequence becomes one U+FFFD.
std::u16string toUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view utf16);
// The number of 16-bit units of a UTF-8 text.
size_t utf16Length(std::string_view utf8);

}  // namespace platform
