/*
 * Gives arrays and vectors one interface by testing the kind of the Value on each call and
 * forwarding to the container. Other kinds, null among them, end in notASequence; only
 * elementsOrNone accepts null.
 */
#include "ketrane/math/Sequence.hpp"

#include "platform/core/Errors.hpp"
#include "platform/core/Reflection.hpp"

namespace ketrane::math::sequence {

using platform::Value;

namespace {
// Being noreturn lets length, at and elements end with this call instead of a return value.
[[noreturn]] void notASequence(const Value& value) {
    throw platform::TypeError("expected an Array or Vector, got " + platform::qualifiedClassName(value));
}
}  // namespace

bool isSequence(const Value& value) { return value.isArray() || value.isVector(); }

size_t length(const Value& seq) {
    if (seq.isArray()) return seq.asArray()->length();
    if (seq.isVector()) return seq.asVector()->length();
    notASequence(seq);
}

Value at(const Value& seq, size_t index) {
    if (seq.isArray()) return seq.asArray()->get(index);
    if (seq.isVector()) return seq.asVector()->get(index);
    notASequence(seq);
}

void put(const Value& seq, size_t index, const Value& value) {
    if (seq.isArray()) seq.asArray()->set(index, value);
    else if (seq.isVector()) seq.asVector()->set(index, value);
    else notASequence(seq);
}

void swap(const Value& seq, size_t index1, size_t index2) {
    // The first value is held aside because the next line overwrites its slot.
    Value first = at(seq, index1);
    put(seq, index1, at(seq, index2));
    put(seq, index2, first);
}

// Returns a separate list, so a caller can change the sequence while looping over the result.
std::vector<Value> elements(const Value& seq) {
    if (seq.isArray()) return seq.asArray()->items();
    if (seq.isVector()) return seq.asVector()->items();
    notASequence(seq);
}

std::vector<Value> elementsOrNone(const Value& seq) {
    if (seq.isNullish()) return {};
    return elements(seq);
}

}  // namespace ketrane::math::sequence
