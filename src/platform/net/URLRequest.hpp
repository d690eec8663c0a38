#pragma once
// What an HTTP request asks for: the URL, GET or POST, the content type,
// the data and extra headers. The data is a plain object (or an instance
// with entries), sent as URL-encoded variables, or a text, sent as it is;
// a GET carries either as the query string, a POST as its body.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Value.hpp"

namespace platform {

struct URLRequestHeader {
    std::string name;
    std::string value;
};

class URLRequest {
public:
    static constexpr const char* GET = "GET";
    static constexpr const char* POST = "POST";
    static constexpr const char* FORM_CONTENT = "application/x-www-form-urlencoded";

    explicit URLRequest(std::string url = "") : url_(std::move(url)) {}

    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& method() const { return method_; }
    // "GET" or "POST" in any case; anything else raises ArgumentError.
    void setMethod(std::string_view method);
    const std::string& contentType() const { return contentType_; }
    void setContentType(std::string type) { contentType_ = std::move(type); }
    const Value& data() const { return data_; }
    void setData(Value data) { data_ = std::move(data); }
    const std::vector<URLRequestHeader>& requestHeaders() const { return headers_; }
    // A name that is no HTTP token, or a value with a line break or NUL,
    // raises ArgumentError: a header must not smuggle in another one.
    void addHeader(std::string name, std::string value);

    // The URL with the query the data makes for a GET.
    std::string effectiveUrl() const;
    // What a POST sends: the encoded variables or the text; "" otherwise.
    std::string body() const;

private:
    std::string url_;
    std::string method_ = GET;
    std::string contentType_ = FORM_CONTENT;
    Value data_;
    std::vector<URLRequestHeader> headers_;
};

// One text percent-encoded for a form: letters, digits and "-_.~" stay,
// every other byte becomes %XX.
std::string urlEncode(std::string_view text);
// name=value pairs of the data's entries, each value by its text form (a
// null entry is "null"), joined with "&"; "" for null or absent data. A
// text is returned as it is.
std::string encodeVariables(const Value& data);

}  // namespace platform
