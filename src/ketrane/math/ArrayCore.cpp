/*
 * Builds the sequence helpers on the sequence functions, which hide whether a Value holds an array
 * or a vector and raise TypeError for other kinds. Helpers such as concat, merge and intersect
 * read a snapshot of the elements and push into a fresh array, so their inputs keep their
 * contents. switchElements, fillWith and removeByElement instead change the caller's sequence in
 * place. getRandomizedArray shuffles what clone returns, and max and min read the two ends of one
 * sorted list. Matching is loose in intersect and subtract but strict in merge and
 * removeByElement.
 */
#include "ketrane/math/ArrayCore.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ketrane/math/Sequence.hpp"
#include "ketrane/utils/Singleton.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Debug.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Random.hpp"
#include "platform/core/Reflection.hpp"

namespace ketrane::math {

using platform::Array;
using platform::Value;

namespace {

Value letters(char first) {
    auto arr = platform::makeArray();
    for (char c = first; c < first + 26; ++c) arr->push(std::string(1, c));
    return arr;
}

Value letterIndices() {
    auto dic = platform::makeObject();
    // The stored place is i + 1, so "A" maps to 1 and "Z" to 26.
    for (int32_t i = 0; i < 26; ++i) dic->set(std::string(1, static_cast<char>('A' + i)), i + 1);
    return dic;
}

bool containsLoosely(const std::vector<Value>& items, const Value& v) {
    return std::any_of(items.begin(), items.end(), [&](const Value& e) { return platform::looseEquals(e, v); });
}

bool containsStrictly(const std::vector<Value>& items, const Value& v) {
    return std::any_of(items.begin(), items.end(), [&](const Value& e) { return platform::strictEquals(e, v); });
}

// The elements as numbers, sorted ascending; not-a-number goes last so that
// the order is a strict weak one whatever the elements are.
std::vector<double> sortedNumbers(const Value& arr) {
    std::vector<double> numbers;
    for (const auto& e : sequence::elements(arr)) numbers.push_back(e.toNumber());
    // A not-a-number a is less than nothing, and any real a is less than a not-a-number b: 3, NaN,
    // 1 sorts to 1, 3, NaN. With a plain a < b, NaN would count as equivalent to every number,
    // which std::sort does not allow.
    std::sort(numbers.begin(), numbers.end(), [](double a, double b) {
        if (std::isnan(a)) return false;
        return std::isnan(b) || a < b;
    });
    return numbers;
}

// One slot's value for fillWith.
Value fillValue(const Value& element, bool transfer, const Value& params, const std::vector<Value>& args) {
    // The class constructor gets params whole, while a function gets the argument list already
    // unpacked from it. Without transfer, classes and functions are stored like other values.
    if (transfer && element.isClass()) return utils::construct(*element.asClass(), params);
    if (transfer && element.isFunction()) return element.asFunction()->call(args);
    return element;
}

}  // namespace

// These three are built during static initialisation, so a static initialiser in another source
// file must not rely on them being ready.
const Value ArrayCore::LOWER_CASE_LETTER_ARR = letters('a');
const Value ArrayCore::UPPER_CASE_LETTER_ARR = letters('A');
const Value ArrayCore::UPPER_CASE_LETTER_INDEX_DIC = letterIndices();

std::shared_ptr<Array> ArrayCore::concat(const Value& arr1, const Value& arr2) {
    auto result = platform::makeArray(sequence::elements(arr1));
    for (const auto& e : sequence::elementsOrNone(arr2)) result->push(e);
    return result;
}

std::shared_ptr<Array> ArrayCore::getIntArray(int32_t start, int32_t end) {
    auto result = platform::makeArray();
    // Equal ends take the step -1, but the loop leaves after its first push, so 5 to 5 gives just
    // 5, and 3 to 1 gives 3, 2, 1.
    const int64_t step = start < end ? 1 : -1;
    for (int64_t i = start;; i += step) {
        result->push(static_cast<int32_t>(i));
        // Tested after the push so that end itself is included, and before the step so that i
        // never passes it.
        if (i == end) break;
    }
    return result;
}

std::shared_ptr<Array> ArrayCore::getContentArray(const Value& content, uint32_t length) {
    return platform::makeArray(std::vector<Value>(length, content));
}

void ArrayCore::forEach(const Value& target, std::string_view fun) {
    for (const auto& entry : platform::entriesOf(target)) platform::callMethod(entry.second, fun);
}

Value ArrayCore::getRandomizedArray(const Value& arr) {
    Value copy = clone(arr);
    // A Fisher-Yates shuffle from the back: n counts the slots not yet settled. Each round draws j
    // from 0 to n - 1, swaps that element into slot n - 1 and leaves it there. Drawing j equal to
    // i must stay possible, or an element could never keep its place.
    for (size_t n = sequence::length(copy); n != 0;) {
        const size_t i = n - 1;
        const auto j = static_cast<size_t>(platform::random() * static_cast<double>(n));
        --n;
        if (i != j) sequence::swap(copy, i, j);
    }
    return copy;
}

std::shared_ptr<Array> ArrayCore::getLightRandomizedArray(const Value& arr) {
    auto copy = platform::makeArray(sequence::elements(arr));
    auto& items = copy->items();
    // Written as i + 1 < size because size() - 1 would wrap round for an empty array. Successive
    // swaps can carry one element far to the right, but an element moves left by one place at
    // most, since the pass never returns to a slot behind it.
    for (size_t i = 0; i + 1 < items.size(); ++i)
        if (platform::random() > 0.5) std::swap(items[i], items[i + 1]);
    return copy;
}

void ArrayCore::switchElements(const Value& arr, uint32_t index1, uint32_t index2) {
    sequence::swap(arr, index1, index2);
}

double ArrayCore::sum(const Value& arr) {
    double total = 0;
    for (const auto& e : sequence::elements(arr))
        if (e.isNumber()) total += e.asNumber();
    return total;
}

double ArrayCore::average(const Value& aArray) {
    // The divisor counts the elements that sum skips too: 2, null, 4 gives 6 / 3 = 2. An empty
    // sequence gives 0 / 0, which is NaN.
    return sum(aArray) / static_cast<double>(sequence::length(aArray));
}

double ArrayCore::max(const Value& arr) {
    // Elements go through toNumber here, whereas sum leaves out those that are not numbers
    // already.
    auto numbers = sortedNumbers(arr);
    if (numbers.empty()) return std::numeric_limits<double>::quiet_NaN();
    return numbers.back();
}

double ArrayCore::min(const Value& arr) {
    auto numbers = sortedNumbers(arr);
    if (numbers.empty()) return std::numeric_limits<double>::quiet_NaN();
    return numbers.front();
}

std::shared_ptr<Array> ArrayCore::vectorToArray(const Value& vector) {
    return platform::makeArray(sequence::elements(vector));
}

std::shared_ptr<platform::Vector> ArrayCore::arrayToVector(const Value& array) {
    auto result = platform::makeVector(platform::ElementType::Object);
    for (const auto& e : sequence::elements(array)) result->push(e);
    return result;
}

bool ArrayCore::isVector(const Value& value) { return value.isVector(); }

void ArrayCore::fillWith(const Value& aov, const Value& element, bool transfer, const Value& params) {
    try {
        // The arguments are unpacked once and shared by the calls for all slots; null params mean
        // no arguments. This and the length stand inside the try, so a standard exception raised
        // by either is traced as well.
        const std::vector<Value> args = sequence::elementsOrNone(params);
        const size_t n = sequence::length(aov);
        for (size_t i = 0; i < n; ++i) sequence::put(aov, i, fillValue(element, transfer, params, args));
    } catch (const std::exception&) {
        platform::trace("failed!");
    }
}

std::shared_ptr<Array> ArrayCore::intersect(const Value& array1, const Value& array2) {
    // The second sequence is copied once, then scanned for each element of the first, so the cost
    // grows with the product of the two lengths.
    const auto others = sequence::elementsOrNone(array2);
    auto result = platform::makeArray();
    for (const auto& e : sequence::elements(array1))
        if (containsLoosely(others, e)) result->push(e);
    return result;
}

std::shared_ptr<Array> ArrayCore::subtract(const Value& array1, const Value& array2) {
    const auto others = sequence::elementsOrNone(array2);
    auto result = platform::makeArray();
    for (const auto& e : sequence::elements(array1))
        if (!containsLoosely(others, e)) result->push(e);
    return result;
}

std::shared_ptr<Array> ArrayCore::compress(const Value& array) {
    auto result = platform::makeArray();
    for (const auto& e : sequence::elements(array))
        if (!e.isNullish() && !(e.isText() && e.asText().empty())) result->push(e);
    return result;
}

bool ArrayCore::equals(const Value& array1, const Value& array2) {
    // Comes first so that two nulls, or the same sequence twice, succeed without an element scan.
    // Values that are no sequences but loosely equal also return true here, before length could
    // raise an error.
    if (platform::looseEquals(array1, array2)) return true;
    // Two nulls have already matched, so a null on either side now means a difference; length
    // would raise TypeError for it.
    if (array1.isNullish() || array2.isNullish()) return false;
    const size_t n = sequence::length(array1);
    if (n != sequence::length(array2)) return false;
    for (size_t i = 0; i < n; ++i)
        if (!platform::strictEquals(sequence::at(array1, i), sequence::at(array2, i))) return false;
    return true;
}

std::shared_ptr<Array> ArrayCore::merge(const Value& arr1, const Value& arr2) {
    // Later checks run against the growing result, so repeats within arr2 are added once while
    // repeats in arr1 stay: 1, 1 merged with 2, 2 gives 1, 1, 2.
    auto result = platform::makeArray(sequence::elements(arr1));
    for (const auto& e : sequence::elementsOrNone(arr2))
        if (!containsStrictly(result->items(), e)) result->push(e);
    return result;
}

std::shared_ptr<Array> ArrayCore::select(const Value& param, const Value& objectArr) {
    auto result = platform::makeArray();
    // When param is neither a text nor an array, objectArr is not read at all, so even an
    // unsuitable one raises no error.
    if (param.isText()) {
        for (const auto& obj : sequence::elements(objectArr)) result->push(platform::getProperty(obj, param.asText()));
    } else if (param.isArray()) {
        for (const auto& obj : sequence::elements(objectArr)) {
            auto fields = platform::makeObject();
            for (const auto& name : param.asArray()->items()) {
                const std::string key = name.toString();
                fields->set(key, platform::getProperty(obj, key));
            }
            result->push(fields);
        }
    }
    return result;
}

void ArrayCore::removeByElement(const Value& arr, const Value& element) {
    // length raises TypeError for other kinds, so whatever is not an array further down must be a
    // vector.
    const size_t n = sequence::length(arr);
    size_t found = 0;
    while (found < n && !platform::strictEquals(sequence::at(arr, found), element)) ++found;
    // Reaching n means no match, and the sequence stays as it was.
    if (found == n) return;
    if (arr.isArray()) {
        arr.asArray()->removeAt(found);
        return;
    }
    // A vector has no removal of its own: shift the tail down and shorten it.
    auto& vec = *arr.asVector();
    // Removing b from a, b, c, d writes c and d one slot down, giving a, c, d, d, and the
    // shortening then drops the last d. Going upwards matters: each slot is read before it is
    // overwritten.
    for (size_t i = found; i + 1 < n; ++i) vec.set(i, vec.get(i + 1));
    vec.setLength(n - 1);
}

Value ArrayCore::clone(const Value& aov) {
    if (aov.isVector()) {
        // The element type is the vector's class, so the copy is of the same class.
        auto copy = platform::makeVector(aov.asVector()->elementType());
        for (const auto& e : aov.asVector()->items()) copy->push(e);
        return copy;
    }
    // Only the list is copied; elements that are objects remain shared with the source.
    if (aov.isArray()) return platform::makeArray(aov.asArray()->items());
    throw platform::TypeError("param is not Array or Vector:" + aov.toString());
}

}  // namespace ketrane::math
