/*
 * Parses a pattern once into an ordered rule list, then tests characters against it. Splitting
 * into tokens first records which characters were escaped, so the constructor can tell operators
 * from literals. Filtering asks accepts() about each code point and rebuilds the text from those
 * kept.
 */
#include "platform/text/TextRestrict.hpp"

#include "platform/core/Utf16.hpp"
#include "platform/core/Utf8.hpp"

namespace platform {

namespace {

// One pattern character: escaped or not.
struct Token {
    char32_t c;
    bool escaped;
};

std::vector<Token> tokens(std::string_view pattern) {
    std::vector<Token> out;
    std::u32string cps = codePoints(pattern);
    for (size_t i = 0; i < cps.size(); ++i) {
        // A backslash that ends the pattern has nothing to escape and stays a plain character.
        if (cps[i] == U'\\' && i + 1 < cps.size()) out.push_back({cps[++i], true});
        else out.push_back({cps[i], false});
    }
    return out;
}

}  // namespace

TextRestrict::TextRestrict(std::string_view pattern) {
    std::vector<Token> t = tokens(pattern);
    bool accept = true;
    size_t i = 0;
    if (!t.empty() && t[0].c == U'^' && !t[0].escaped) acceptsByDefault_ = true, accept = false, i = 1;
    for (; i < t.size(); ++i) {
        if (t[i].c == U'^' && !t[i].escaped) {
            accept = !accept;
            continue;
        }
        char32_t first = t[i].c, last = first;
        bool range = i + 2 < t.size() && t[i + 1].c == U'-' && !t[i + 1].escaped;
        if (range) last = t[i + 2].c, i += 2;
        // "Z-A" works as "A-Z"; unswapped, it would match nothing.
        if (last < first) std::swap(first, last);
        rules_.push_back(Rule{first, last, accept});
    }
}

bool TextRestrict::accepts(char32_t c) const {
    bool accepted = acceptsByDefault_;
    // No early exit, since later rules override: with "A-Z^Q", Q is accepted, then refused.
    for (const Rule& r : rules_)
        if (c >= r.first && c <= r.last) accepted = r.accept;
    return accepted;
}

std::string TextRestrict::filter(std::string_view utf8) const {
    std::u16string kept;
    for (char32_t c : codePoints(utf8)) {
        if (!accepts(c)) continue;
        // Code points above 0xFFFF need a surrogate pair: 0x1F600 becomes 0xD83D, 0xDE00.
        if (c >= 0x10000) {
            kept.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            kept.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            kept.push_back(static_cast<char16_t>(c));
        }
    }
    return toUtf8(kept);
}

}  // namespace platform
