/*
 * Checks and encodes what a request sends. The method and headers are checked when they are set,
 * while effectiveUrl() and body() encode the data anew on each call, so later changes to the data
 * still count. Both go through encodeVariables(), and the method decides which of them carries the
 * result.
 */
#include "platform/net/URLRequest.hpp"

#include <algorithm>
#include <cctype>

#include "platform/core/Errors.hpp"
#include "platform/core/Reflection.hpp"

namespace platform {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// RFC 9110 token characters.
bool isTokenChar(unsigned char c) {
    return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

// The name is checked before it is stored, so a refused method leaves the earlier one in place.
void URLRequest::setMethod(std::string_view method) {
    std::string m = upper(method);
    if (m != GET && m != POST) throw ArgumentError("URLRequest: the method must be GET or POST, not \"" + m + "\"");
    method_ = std::move(m);
}

void URLRequest::addHeader(std::string name, std::string value) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return isTokenChar(c); }))
        throw ArgumentError("URLRequest: \"" + name + "\" is not a header name");
    // The length 3 is given because a view made from the literal alone would end at the NUL and
    // not search for it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        throw ArgumentError("URLRequest: the value of header " + name + " holds a line break");
    headers_.push_back({std::move(name), std::move(value)});
}

// A URL that already has a query is extended: "/a?x=1" with the data y=2 gives "/a?x=1&y=2", and
// "/a" gives "/a?y=2".
std::string URLRequest::effectiveUrl() const {
    if (method_ != GET) return url_;
    const std::string query = encodeVariables(data_);
    if (query.empty()) return url_;
    return url_ + (url_.find('?') == std::string::npos ? "?" : "&") + query;
}

std::string URLRequest::body() const { return method_ == POST ? encodeVariables(data_) : std::string(); }

std::string urlEncode(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Works on bytes, so a UTF-8 character takes several escapes: "é" is C3 A9 and becomes
    // "%C3%A9". The unsigned type keeps c >> 4 within 0 to 15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        }
    }
    return out;
}

// An object with a = 1 and b = "x y" gives "a=1&b=x%20y". A text is not escaped here, so its
// caller must have encoded it.
std::string encodeVariables(const Value& data) {
    if (data.isNullish()) return {};
    if (data.isText()) return data.asText();
    std::string out;
    for (const auto& [name, value] : entriesOf(data)) {
        if (!out.empty()) out += '&';
        out += urlEncode(name) + '=' + urlEncode(value.toString());
    }
    return out;
}

}  // namespace platform
