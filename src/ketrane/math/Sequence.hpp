#pragma once
// Uniform access to the two kinds of sequence the helpers take: dynamic
// arrays and typed vectors. Only the length and indexed access are used, so
// a helper treats both alike.

#include <cstddef>
#include <vector>

#include "platform/core/Containers.hpp"
#include "platform/core/Value.hpp"

namespace ketrane::math::sequence {

// An array or a vector.
bool isSequence(const platform::Value& value);

// Each of these raises platform::TypeError for anything but a sequence.
size_t length(const platform::Value& seq);
// An array past its end reads absent; a vector past its end raises RangeError.
platform::Value at(const platform::Value& seq, size_t index);
// An array grows to take the index; a vector converts to its element type.
void put(const platform::Value& seq, size_t index, const platform::Value& value);
void swap(const platform::Value& seq, size_t index1, size_t index2);
std::vector<platform::Value> elements(const platform::Value& seq);
// As elements(), but null and absent give no elements.
std::vector<platform::Value> elementsOrNone(const platform::Value& seq);

}  // namespace ketrane::math::sequence
