// What the web build's libc++ (Debian's emscripten 3.1.6, of LLVM 14's
// time) lacks of C++20 and the program uses: floating-point to_chars and
// from_chars, make_unique_for_overwrite and the few ranges algorithms
// named here. Included first in every file
// of the web build only; the desktop's libstdc++ has them all.
#pragma once

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

// Scientific notation with the fewest digits that read back as the same
// double: the correctly rounded text of each precision in turn, as the
// nearest text of a length is the one that reads back if any does.
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
    char text[40];
    int length = 0;
    if (format == chars_format::scientific) {
        for (int precision = 0; precision <= 17; ++precision) {
            length = snprintf(text, sizeof text, "%.*e", precision, value);
            if (strtod(text, nullptr) == value) break;
        }
        // printf writes at least two exponent digits, to_chars as few as needed.
        string s(text, static_cast<size_t>(length));
        const size_t e = s.find('e');
        if (e != string::npos) {
            size_t digits = e + 2;
            while (digits + 1 < s.size() && s[digits] == '0') s.erase(digits, 1);
        }
        if (s.size() > static_cast<size_t>(last - first)) return {last, errc::value_too_large};
        return {s.copy(first, s.size()) + first, errc()};
    }
    length = snprintf(text, sizeof text, "%.17g", value);
    if (length > last - first) return {last, errc::value_too_large};
    return {string(text, static_cast<size_t>(length)).copy(first, static_cast<size_t>(length)) + first, errc()};
}

// A plain decimal or scientific number, as from_chars reads one: no sign
// other than '-', no spaces, no hex.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    string text(first, last);
    if (text.empty() || text[0] == '+' || text[0] == ' ' || text.find_first_of("xX") != string::npos)
        return {first, errc::invalid_argument};
    char* end = nullptr;
    errno = 0;
    const double read = strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = read;
    return {stop, errc()};
}

template <class T>
    requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}

namespace ranges {

template <class R, class T>
auto find(R&& range, const T& value) {
    return std::find(std::begin(range), std::end(range), value);
}

template <class R, class P>
bool any_of(R&& range, P predicate) {
    return std::any_of(std::begin(range), std::end(range), predicate);
}

}  // namespace ranges

}  // namespace std
