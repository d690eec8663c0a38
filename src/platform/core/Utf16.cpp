/*
 * Walks a text one decoded step or unit at a time and re-encodes it, leaving the handling of
 * malformed UTF-8 to decodeUtf8, so toUtf16 and utf16Length agree on the unit count.
 */
#include "platform/core/Utf16.hpp"

#include "platform/core/Utf8.hpp"

namespace platform {

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Step step = decodeUtf8(utf8, i);
        i += step.length;
        char32_t cp = step.codePoint;
        if (cp >= 0x10000) {
            // The 20 bits left are split ten and ten: U+1F600 leaves 0xF600, giving 0xD83D and
            // 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        // The bounds test must precede the reads of i + 1; a high surrogate at the end falls
        // through to the replacement branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, REPLACEMENT_CHARACTER);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

size_t utf16Length(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Step step = decodeUtf8(utf8, i);
        n += step.codePoint >= 0x10000 ? 2 : 1;
        i += step.length;
    }
    return n;
}

}  // namespace platform
