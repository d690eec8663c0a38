#pragma once
// URL-encoded forms (application/x-www-form-urlencoded), as in a POST body
// or a query string.

#include <map>
#include <string>
#include <string_view>

namespace leaderboard {

// Field name to value, both decoded.
using Form = std::map<std::string, std::string, std::less<>>;

// Decodes "a=1&b=x+y%21". Empty pieces between '&' are skipped and a piece
// without '=' is a field with an empty value. A '%' not followed by two hex
// digits, or a field given twice, raises RequestError (400): two values for
// one field leave no one answer as to which was meant.
Form parseForm(std::string_view text);

// '+' becomes a space and %XX its byte; a broken escape raises RequestError (400).
std::string decodeFormComponent(std::string_view text);

}  // namespace leaderboard
