#pragma once
// The runtime's JSON reader and writer over Value.
//
// Reading: objects become plain Objects with their keys in the order of the
// text (a repeated key keeps its first place and its last value), arrays
// become Arrays, every number becomes a real, and an object of exactly one
// key "$date" holding a number (or null) becomes a Date (null: an invalid
// date). A malformed text, or one nested deeper than MAX_JSON_DEPTH, raises
// Error with the parser's message; there is no non-throwing variant, since
// the one caller that must not fail (the local store) catches it.
//
// Writing is compact. Numbers that JSON cannot hold (NaN, infinities) become
// null, and whole numbers are written without a fraction ("3", not "3.0").
// Absent entries of an object are skipped; absent elements of an array
// become null. Dates are written as {"$date": ms since the epoch}, so a date
// written to the store reads back as a date; a plain object of the single
// key "$date" with a number therefore also reads back as a date. Typed
// vectors are written as arrays (an array's named extras are not written).
// Instances write their declared properties and their extra entries as an
// object; functions and classes are written as null. Texts that are not
// valid UTF-8 have their bad bytes replaced by U+FFFD. A value that contains
// itself raises Error instead of recursing forever; a value shared twice
// without a cycle is written twice.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Value.hpp"

namespace platform {

inline constexpr size_t MAX_JSON_DEPTH = 512;

Value parseJson(std::string_view text);

std::string toJson(const Value& value);

}  // namespace platform
