/*
 * Turns nullable values into text and then tests, cuts, reorders or fills in that text, returning
 * new strings and keeping no state between calls. Null parameters become empty text in textOf, so
 * the code after it needs no null case. Sorting and reversing split the text into UTF-16
 * characters and join them again as UTF-8; the recognizers, trimmers and URL helpers work on the
 * UTF-8 bytes and look for ASCII characters only. The sort overloads all end in the one that takes
 * a Comparison, and webToLocal leaves the final shape of its path to containedPath.
 */
#include "ketrane/utils/StringCore.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/DecimalText.hpp"
#include "platform/core/Debug.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Utf16.hpp"

namespace ketrane::utils {

using platform::Value;

namespace {

// A nullable text parameter: null and absent give the empty text.
std::string textOf(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// These tests compare with ASCII values directly, so the locale has no influence and the bytes of
// a multi-byte UTF-8 character match none of them.
bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordChar(char c) { return isAsciiLetter(c) || isDigit(c) || c == '_'; }

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The characters of a text as 16-bit units, a surrogate pair kept together:
// split apart, its halves could not be stored as UTF-8 again.
std::vector<std::u16string> characters(const std::string& text) {
    const std::u16string units = platform::toUtf16(text);
    std::vector<std::u16string> out;
    for (size_t i = 0; i < units.size(); ++i) {
        // The bounds check comes before the look at the next unit, so a high surrogate at the very
        // end counts as a character by itself.
        const size_t n = isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1]) ? 2 : 1;
        out.push_back(units.substr(i, n));
        // The loop adds one more, so a pair moves i by two in total.
        i += n - 1;
    }
    return out;
}

std::string joinCharacters(const std::vector<std::u16string>& chars, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i) out += separator;
        out += platform::toUtf8(chars[i]);
    }
    return out;
}

std::u16string foldAsciiCase(std::u16string s) {
    for (auto& u : s)
        if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u - u'A' + u'a');
    return s;
}

// A stable merge sort that stays in bounds whatever the comparison answers:
// a comparison from script code need not be a consistent order.
template <class T, class Before>
void mergeSort(std::vector<T>& items, Before before) {
    // Each pass merges neighbouring sorted runs from items into buffer, then swaps the two. Five
    // items take passes of width 1, 2 and 4.
    std::vector<T> buffer(items.size());
    for (size_t width = 1; width < items.size(); width *= 2) {
        for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
            // Both ends are clamped because the last run may be short or have no partner: with
            // five items and width 2, the run at 4 gets mid and hi 5 and is just copied.
            const size_t mid = std::min(lo + width, items.size());
            const size_t hi = std::min(lo + 2 * width, items.size());
            // The right-hand item is taken only when it is strictly before the left-hand one,
            // which is what keeps ties in their order.
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) buffer[out++] = before(items[b], items[a]) ? items[b++] : items[a++];
            while (a < mid) buffer[out++] = items[a++];
            while (b < hi) buffer[out++] = items[b++];
        }
        // After the swap items holds the merged runs, so the result is in items however many
        // passes were made.
        items.swap(buffer);
    }
}

// Whole text: optional sign, digits, optional ".", at least one digit,
// optional exponent.
bool matchesNumber(std::string_view s) {
    size_t i = 0;
    auto digits = [&] {
        size_t start = i;
        while (i < s.size() && isDigit(s[i])) ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t whole = digits();
    // Digits before the point are optional but digits after it are not: ".5" passes and "5."
    // fails.
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    } else if (whole == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Anything left over, even a trailing space, makes the text not a number.
    return i == s.size();
}

bool isEmailLocalChar(char c) {
    return isAsciiLetter(c) || isDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool isLabelChar(char c) { return isAsciiLetter(c) || isDigit(c) || c == '-'; }

// One or more "label." pieces, then two to four letters.
bool matchesMailDomain(std::string_view domain) {
    // For "mail.site.org" lastDot is 9, the ending is "org", and the loop checks "mail" and
    // "site"; start then becomes 10 and passes lastDot, which ends it. While start is at most
    // lastDot, the search for a dot cannot fail.
    const size_t lastDot = domain.rfind('.');
    if (lastDot == std::string_view::npos || lastDot == 0) return false;
    const std::string_view top = domain.substr(lastDot + 1);
    if (top.size() < 2 || top.size() > 4 || !std::all_of(top.begin(), top.end(), isAsciiLetter)) return false;
    size_t start = 0;
    while (start <= lastDot) {
        const size_t dot = domain.find('.', start);
        if (dot == start) return false;  // an empty label
        if (!std::all_of(domain.begin() + static_cast<std::ptrdiff_t>(start),
                         domain.begin() + static_cast<std::ptrdiff_t>(dot), isLabelChar))
            return false;
        start = dot + 1;
    }
    return true;
}

// The search resumes after each match in the source text, so inserted text is not searched again
// within one call. The text in from must not be empty: an empty match would leave pos where it is
// and the loop would not end.
std::string replaceAll(const std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out += to;
    }
    out.append(text, pos);
    return out;
}

// A relative path that cannot leave the folder it is joined to: no "." or
// ".." pieces and no leading "/".
std::string containedPath(const std::string& path) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        std::string piece = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // A ".." is dropped, not resolved, so "a/../b" becomes "a/b". Empty pieces are dropped
        // only while nothing has been kept, which removes leading slashes but preserves the double
        // slash that webToLocal puts in.
        if (piece != "." && piece != ".." && !(piece.empty() && pieces.empty())) pieces.push_back(std::move(piece));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += '/';
        out += pieces[i];
    }
    return out;
}

}  // namespace

std::string StringCore::sort(const Value& str, const Comparison& compare, SortOrder order) {
    auto chars = characters(textOf(str));
    platform::trace("old resortArr:", joinCharacters(chars, ","));
    // A given comparison takes precedence, and caseInsensitive then has no effect. It receives
    // UTF-8 texts, while the default order compares the 16-bit units.
    auto sign = [&](const std::u16string& a, const std::u16string& b) -> double {
        if (compare) return compare(platform::toUtf8(a), platform::toUtf8(b));
        if (order.caseInsensitive) return foldAsciiCase(a).compare(foldAsciiCase(b));
        return a.compare(b);
    };
    // Descending flips the test instead of reversing the finished list, so ties keep their order
    // in both directions. A NaN answer fails both tests and counts as a tie.
    mergeSort(chars, [&](const std::u16string& a, const std::u16string& b) {
        const double s = sign(a, b);
        return order.descending ? s > 0 : s < 0;
    });
    const std::string sorted = joinCharacters(chars, ",");
    platform::trace("new resortArr:", sorted);
    return sorted;
}

std::string StringCore::sort(const Value& str, SortOrder order) { return sort(str, Comparison(), order); }

std::string StringCore::sort(const Value& str, const Value& compareFunction, SortOrder order) {
    // The check comes first, so a wrong argument raises the error before anything is traced or
    // sorted.
    if (!compareFunction.isNullish() && !compareFunction.isFunction())
        throw platform::TypeError("sort takes a comparison function, got " + compareFunction.toString());
    Comparison compare;
    if (compareFunction.isFunction()) {
        compare = [fn = compareFunction.asFunction()](const std::string& a, const std::string& b) {
            const std::array<Value, 2> args{Value(a), Value(b)};
            return fn->call(args).toNumber();
        };
    }
    return sort(str, compare, order);
}

bool StringCore::isEmpty(const Value& str) { return textOf(str).empty(); }

bool StringCore::isBlank(const Value& s) {
    const std::string text = textOf(s);
    // all_of is true for an empty range, which covers null and empty text.
    return std::all_of(text.begin(), text.end(), isWhitespace);
}

bool StringCore::isEmail(const Value& email) {
    const std::string text = textOf(email);
    const size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return false;
    // The split is at the first "@". A second one falls into the domain part, where no label or
    // ending accepts it.
    if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), isEmailLocalChar)) return false;
    return matchesMailDomain(std::string_view(text).substr(at + 1));
}

bool StringCore::isURL(const Value& str) {
    const std::string text = textOf(str);
    return text.starts_with("http://") || text.starts_with("https://");
}

std::string StringCore::getDomain(const Value& str) {
    std::string text = textOf(str);
    const size_t protocol = text.find("://");
    if (protocol != std::string::npos) text.erase(0, protocol + 3);
    text = text.substr(0, text.find('/'));
    if (text.starts_with("www.")) text.erase(0, 4);
    return text;
}

std::string StringCore::deleteProtocol(const Value& url) {
    std::string text = textOf(url);
    // The leftmost match ends at the first "://" that has a letter before it
    // and starts where that run of letters starts.
    for (size_t mark = text.find("://"); mark != std::string::npos; mark = text.find("://", mark + 1)) {
        size_t start = mark;
        while (start > 0 && isAsciiLetter(text[start - 1])) --start;
        if (start < mark) return text.erase(start, mark + 3 - start);
    }
    return text;
}

std::string StringCore::getFileName(const Value& url) {
    const std::string text = textOf(url);
    const size_t slash = text.rfind('/');
    std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    // Searched only after the folders are cut off, so a dot in a folder name does not count.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string StringCore::getExtension(const Value& url) {
    const std::string text = textOf(url);
    const size_t dot = text.rfind('.');
    const std::string tail = dot == std::string::npos ? text : text.substr(dot + 1);
    // "a/b.zip?v=2" has the tail "zip?v=2" here and gives "zip".
    return tail.substr(0, tail.find('?'));
}

uint32_t StringCore::wordCount(const Value& str) {
    const std::string text = textOf(str);
    uint32_t count = 0;
    bool inWord = false;
    for (char c : text) {
        const bool word = isWordChar(c);
        // Counted where a run begins, so a run that reaches the end of the text needs no extra
        // step. "a_1 b-c" gives 3.
        if (word && !inWord) ++count;
        inWord = word;
    }
    return count;
}

std::string StringCore::trimLeft(const Value& str) {
    const std::string text = textOf(str);
    const auto first = std::find_if_not(text.begin(), text.end(), isWhitespace);
    return std::string(first, text.end());
}

std::string StringCore::trimRight(const Value& str) {
    const std::string text = textOf(str);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isWhitespace);
    // The base of a reverse iterator points just past the character it refers to, so the last kept
    // character is included. For whitespace-only text it equals begin and the result is empty.
    return std::string(text.begin(), last.base());
}

std::string StringCore::trim(const Value& str) { return trimRight(trimLeft(str)); }

std::string StringCore::stripTags(const Value& str) {
    const std::string text = textOf(str);
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // For "<>" close is i + 1, so the "<" is copied as ordinary text, as is one with no ">"
        // after it. In "a<b>c" the tag is skipped, giving "ac".
        const size_t close = text[i] == '<' ? text.find('>', i + 1) : std::string::npos;
        if (close != std::string::npos && close > i + 1) {
            i = close + 1;  // "<", then anything but ">" at least once, then ">"
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool StringCore::isNumeric(const Value& str) { return !str.isNullish() && matchesNumber(textOf(str)); }

std::string StringCore::reverseWords(const Value& str) {
    const std::string text = textOf(str);
    std::vector<std::string> pieces;
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        while (i < text.size() && !isWhitespace(text[i])) ++i;
        // Leading whitespace makes the first run empty, and this test keeps it out of the pieces.
        if (i > start) pieces.push_back(text.substr(start, i - start));
        while (i < text.size() && isWhitespace(text[i])) ++i;
    }
    std::string out;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out += *it;
    return out;
}

std::string StringCore::reverse(const Value& str) {
    auto chars = characters(textOf(str));
    std::reverse(chars.begin(), chars.end());
    return joinCharacters(chars, "");
}

std::string StringCore::webToLocal(const Value& url) {
    std::string text = textOf(url);
    // The protocol is removed before the colon is looked for, since its own colon would otherwise
    // be the one replaced.
    const size_t protocol = text.rfind("://");
    if (protocol != std::string::npos) text.erase(0, protocol + 3);
    const size_t colon = text.find(':');
    if (colon != std::string::npos) text.replace(colon, 1, "//");
    // This has to come last, because replacing the colon can create new pieces: "..:x" turns into
    // "..//x", and only then can the ".." be seen and dropped.
    return containedPath(text);
}

std::string StringCore::getRandomChinese() {
    // A draw from 0 up to but not including 1 gives offsets 0 to 16383, so the highest code is
    // 0x5000 + 0x3FFF = 0x8FFF. No surrogates lie in that range, so one unit is a whole character.
    const auto offset = static_cast<char16_t>(std::floor(platform::random() * 16384));
    return platform::toUtf8(std::u16string(1, static_cast<char16_t>(0x5000 + offset)));
}

double StringCore::toNumber(const Value& str) {
    std::string digits = textOf(str);
    // Signs and points are removed as well, so "-1.5" reads as 15.
    std::erase_if(digits, [](char c) { return !isDigit(c); });
    return digits.empty() ? 0 : platform::textToNumber(digits);
}

// Through the runtime's one fixed-decimal formatter, so a percentage rounds
// as every other fixed-decimal text does (the larger one on a tie).
std::string StringCore::toPercent(double num) { return platform::fixedText(num * 100, 1) + "%"; }

std::string StringCore::format(const Value& str, std::span<const Value> args) {
    if (args.size() == 1 && args[0].isArray()) {
        const auto& items = args[0].asArray()->items();
        return format(str, std::span<const Value>(items));
    }
    std::string text = textOf(str);
    // Each pass searches the result of the one before, so a placeholder inside an argument is
    // filled if its index is higher: "{0}" with "{1}" and "x" gives "x". Placeholders without an
    // argument stay as they are.
    for (size_t i = 0; i < args.size(); ++i)
        text = replaceAll(text, "{" + std::to_string(i) + "}", args[i].toString());
    return text;
}

}  // namespace ketrane::utils
