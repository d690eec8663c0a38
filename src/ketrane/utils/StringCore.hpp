#pragma once
// Text constants and helpers: emptiness and blank tests, e-mail, URL and
// number recognition, trimming, tag stripping, word counting and reversing,
// pieces of URLs and file names, placeholder formatting, and the relative
// local path of a URL that downloads are stored under.
//
// Texts are UTF-8, but lengths, order and reversal count 16-bit units as the
// runtime does. Text parameters are nullable: null (or absent) gives what
// each function says; any other value is taken by its text form.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/Value.hpp"

namespace ketrane::utils {

// Option flags of StringCore::sort. caseInsensitive folds A-Z onto a-z and
// applies to the default order only; descending reverses any order.
struct SortOrder {
    bool descending = false;
    bool caseInsensitive = false;
};

class StringCore {
public:
    static constexpr std::string_view NEW_LINE = "\r\n";
    static constexpr std::string_view NEW_LINE_R = "\r";
    static constexpr std::string_view NEW_LINE_N = "\n";
    static constexpr std::string_view TAB = "\t";
    // A space, 98 hyphens, a space and "/".
    static constexpr std::string_view LINE_SEPARATOR =
        " -------------------------------------------------------------------------------------------------- /";
    static constexpr uint32_t BYTE_MAX = 255;
    static constexpr uint32_t SHORT_MAX = 65535;
    static constexpr uint32_t PORT_MAX = 65535;
    static constexpr uint32_t INT_BYTE_SIZE = 4;
    static constexpr uint32_t UINT_BYTE_SIZE = 4;
    static constexpr uint32_t FLOAT_BYTE_SIZE = 4;
    static constexpr uint32_t DOUBLE_BYTE_SIZE = 8;

    // Negative when a goes first, positive when b does, 0 when they tie
    // (ties keep their order).
    using Comparison = std::function<double(const std::string& a, const std::string& b)>;

    // The characters of str sorted (by default ascending by 16-bit code)
    // and joined with ","; the characters before and after go to the debug
    // output. A character outside the 16-bit range stays one character.
    static std::string sort(const platform::Value& str, const Comparison& compare, SortOrder order = {});
    static std::string sort(const platform::Value& str, SortOrder order = {});
    // compareFunction: a function value called with two one-character texts
    // whose result is taken as a number; null for the default order; any
    // other value raises platform::TypeError.
    static std::string sort(const platform::Value& str, const platform::Value& compareFunction,
                            SortOrder order = {});

    static bool isEmpty(const platform::Value& str);
    // Null, empty or whitespace only.
    static bool isBlank(const platform::Value& s = nullptr);
    static bool isEmail(const platform::Value& email);
    // Begins with "http://" or "https://".
    static bool isURL(const platform::Value& str);
    // The host after the first "://" without a leading "www."; a text
    // without "://" is taken to begin with its host.
    static std::string getDomain(const platform::Value& str);
    // Without the first letters-and-"://" protocol, wherever it stands.
    static std::string deleteProtocol(const platform::Value& url);
    // The last path piece without its last extension ("c.tar.gz" -> "c.tar").
    static std::string getFileName(const platform::Value& url);
    // What follows the last ".", without a query.
    static std::string getExtension(const platform::Value& url);
    // The number of runs of A-Z, a-z, 0-9 and "_".
    static uint32_t wordCount(const platform::Value& str);
    static std::string trimLeft(const platform::Value& str);
    static std::string trimRight(const platform::Value& str);
    static std::string trim(const platform::Value& str);
    // Without anything of the form "<...>" (at least one character inside).
    static std::string stripTags(const platform::Value& str);
    // A decimal with optional sign, fraction and exponent, nothing else.
    static bool isNumeric(const platform::Value& str);
    // The whitespace-separated pieces in reverse order, joined with nothing.
    static std::string reverseWords(const platform::Value& str);
    // The characters in reverse order.
    static std::string reverse(const platform::Value& str);
    // A URL as a relative local path: what follows the last "://", with its
    // first ":" as "//" ("H:8080/a.zip" -> "H//8080/a.zip"). "." and ".."
    // pieces and leading "/" are dropped, so the path stays inside the
    // folder it is joined to.
    static std::string webToLocal(const platform::Value& url);
    // One random character from U+5000 to U+8FFF (CJK ideographs).
    static std::string getRandomChinese();
    // The decimal digits of str read as a number ("a1b2" -> 12); 0 without digits.
    static double toNumber(const platform::Value& str);
    // num x 100 with one decimal and "%" (0.1234 -> "12.3%").
    static std::string toPercent(double num);
    // Each "{i}" replaced by the text form of argument i, in order of i. A
    // single array argument gives the arguments.
    static std::string format(const platform::Value& str, std::span<const platform::Value> args);
    template <class... A>
        requires(std::is_constructible_v<platform::Value, A> && ...)
    static std::string format(const platform::Value& str, A&&... args) {
        const std::array<platform::Value, sizeof...(A)> values{platform::Value(std::forward<A>(args))...};
        return format(str, std::span<const platform::Value>(values));
    }
};

}  // namespace ketrane::utils
