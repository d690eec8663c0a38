#pragma once
// The runtime's object serialisation: a value written into a byte buffer
// and read back. Numbers, texts, booleans, dates, arrays, vectors, plain
// objects and instances of reflected classes are written member by member;
// a reference that occurs twice is written once and read back shared.
// Instances come back as their class (looked up by qualified name) with
// their writable properties and extra entries; functions and classes are
// not serialisable and come back absent.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/Value.hpp"

namespace platform {

std::vector<uint8_t> serialize(const Value& value);
// Raises Error on a buffer that is not one serialised value.
Value deserialize(std::span<const uint8_t> bytes);

// The copy behind the libraries' clone: serialise and read back.
Value deepCopy(const Value& value);

}  // namespace platform
