#pragma once
// Helpers over sequences (dynamic arrays and typed vectors): integer ranges,
// filled arrays, shuffles, set-like operations, sums and extremes,
// conversions between arrays and vectors, and shallow copies.
//
// A sequence parameter takes an array or a vector; another kind raises
// platform::TypeError. The second sequence of concat, intersect, subtract and
// merge may be null, which counts as no elements.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/Containers.hpp"
#include "platform/core/Value.hpp"

namespace ketrane::math {

class ArrayCore {
public:
    // The texts "a" to "z" and "A" to "Z", and each upper-case letter mapped
    // to its place in the alphabet counted from 1. Shared values: do not
    // change them.
    static const platform::Value LOWER_CASE_LETTER_ARR;
    static const platform::Value UPPER_CASE_LETTER_ARR;
    static const platform::Value UPPER_CASE_LETTER_INDEX_DIC;

    // arr1's elements, then arr2's.
    static std::shared_ptr<platform::Array> concat(const platform::Value& arr1, const platform::Value& arr2);
    // Every integer from start to end, both included, counting towards end.
    static std::shared_ptr<platform::Array> getIntArray(int32_t start = 0, int32_t end = 100);
    // length slots all holding content itself (no copies).
    static std::shared_ptr<platform::Array> getContentArray(const platform::Value& content, uint32_t length = 0);
    // Calls the method fun, without arguments, on every value held in target
    // (array elements, object values); a missing method raises TypeError.
    static void forEach(const platform::Value& target, std::string_view fun);

    // A shuffled copy of the same kind (array or vector).
    static platform::Value getRandomizedArray(const platform::Value& arr);
    // A new array where each neighbour pair, left to right, swaps on a coin toss.
    static std::shared_ptr<platform::Array> getLightRandomizedArray(const platform::Value& arr);
    static void switchElements(const platform::Value& arr, uint32_t index1, uint32_t index2);

    // The sum of the elements that are numbers; others are skipped.
    static double sum(const platform::Value& arr);
    // sum / length; NaN for an empty sequence.
    static double average(const platform::Value& aArray);
    // The largest and smallest element taken as numbers; NaN when empty.
    // Elements that are not numbers (NaN) sort after every number, so max
    // gives NaN when there is one and min ignores them.
    static double max(const platform::Value& arr);
    static double min(const platform::Value& arr);

    static std::shared_ptr<platform::Array> vectorToArray(const platform::Value& vector);
    // A vector of untyped elements ("Vector.<*>").
    static std::shared_ptr<platform::Vector> arrayToVector(const platform::Value& array);
    // A vector of any element type; false for null, arrays and the rest.
    static bool isVector(const platform::Value& value);

    // Fills every existing slot of aov in place. With transfer, a class
    // element makes a new instance per slot (params: the constructor's
    // arguments) and a function element is called per slot (params: its
    // arguments); otherwise element itself goes into every slot. An error
    // prints "failed!" to the debug output and stops; filled slots stay.
    static void fillWith(const platform::Value& aov, const platform::Value& element, bool transfer = true,
                         const platform::Value& params = nullptr);

    // array1's elements loosely equal to some element of array2 (repeats stay).
    static std::shared_ptr<platform::Array> intersect(const platform::Value& array1, const platform::Value& array2);
    // array1's elements loosely equal to no element of array2.
    static std::shared_ptr<platform::Array> subtract(const platform::Value& array1, const platform::Value& array2);
    // Without absent, null and empty-text elements (0 and false stay).
    static std::shared_ptr<platform::Array> compress(const platform::Value& array);
    // The same sequence, both null, or the same length with strictly equal
    // elements at every index.
    static bool equals(const platform::Value& array1, const platform::Value& array2);
    // A copy of arr1, then each element of arr2 not yet strictly equal to one
    // of the result.
    static std::shared_ptr<platform::Array> merge(const platform::Value& arr1, const platform::Value& arr2);
    // Per element of objectArr: its field param (a text), or a new object of
    // the fields named in param (an array of texts); any other param gives
    // an empty array.
    static std::shared_ptr<platform::Array> select(const platform::Value& param, const platform::Value& objectArr);
    // Removes the first element strictly equal to element, in place.
    static void removeByElement(const platform::Value& arr, const platform::Value& element);
    // A shallow copy of the same kind; anything but an array or a vector
    // raises TypeError "param is not Array or Vector:" and its text form.
    static platform::Value clone(const platform::Value& aov);
};

}  // namespace ketrane::math
