/*
 * Implements three containers of Values: an insertion-ordered list of keyed entries, a growable
 * array, and a vector that converts what is written to one element type. The keyed operations
 * share a linear search, so their cost grows with the number of entries. The array answers a read
 * past its end with an absent Value and grows on a write there, while the vector appends at its
 * length and throws RangeError further out. Both build their joined text through the same helper.
 */
#include "platform/core/Containers.hpp"

#include <algorithm>

#include "platform/core/Errors.hpp"

namespace platform {

// --- Object ----------------------------------------------------------------

Object::Object(std::initializer_list<Entry> entries) {
    // Going through set keeps keys unique: entries a=1, b=2, a=3 end as a=3, b=2, with a still
    // first.
    for (const auto& e : entries) set(e.first, e.second);
}

std::vector<Object::Entry>::iterator Object::find(std::string_view key) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
}
std::vector<Object::Entry>::const_iterator Object::find(std::string_view key) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
}

bool Object::has(std::string_view key) const { return find(key) != entries_.end(); }

Value Object::get(std::string_view key) const {
    auto it = find(key);
    return it == entries_.end() ? Value() : it->second;
}

void Object::set(std::string_view key, Value value) {
    auto it = find(key);
    // An existing key keeps its place in the order; only its value is replaced.
    if (it != entries_.end()) it->second = std::move(value);
    else entries_.emplace_back(std::string(key), std::move(value));
}

bool Object::remove(std::string_view key) {
    auto it = find(key);
    if (it == entries_.end()) return false;
    // Later entries move down one place, so the order holds but iterators and references to them
    // become invalid.
    entries_.erase(it);
    return true;
}

std::vector<std::string> Object::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

// --- Array -----------------------------------------------------------------

void Array::set(size_t i, Value v) {
    // With length 2, writing at 5 resizes to 6 and leaves 2, 3 and 4 absent.
    if (i >= items_.size()) items_.resize(i + 1);
    items_[i] = std::move(v);
}

Value Array::pop() {
    if (items_.empty()) return Value();
    Value v = std::move(items_.back());
    items_.pop_back();
    return v;
}

void Array::insert(size_t i, Value v) {
    // Past the end there is nothing to shift, so this is a plain write: inserting at 5 into length
    // 2 gives length 6, not 3.
    if (i >= items_.size()) set(i, std::move(v));
    else items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(v));
}

Value Array::removeAt(size_t i) {
    // The array stays unchanged, and the result looks the same as removing an absent element;
    // compare lengths to tell them apart.
    if (i >= items_.size()) return Value();
    Value v = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    return v;
}

Object& Array::extras() {
    if (!extras_) extras_ = std::make_unique<Object>();
    return *extras_;
}

namespace {
template <class Items>
std::string joinItems(const Items& items, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        // The separator depends on the position, not on the text so far, so a nullish element
        // still holds its place: 1, null, 3 joined by "," gives "1,,3".
        if (i) out += separator;
        if (!items[i].isNullish()) out += items[i].toString();
    }
    return out;
}
}  // namespace

std::string Array::join(std::string_view separator) const { return joinItems(items_, separator); }

// --- Vector ----------------------------------------------------------------

Vector::Vector(ElementType type, std::initializer_list<Value> items) : type_(type) {
    // push converts each item, so initial values obey the element type as later writes do.
    for (const auto& v : items) push(v);
}

std::string Vector::className() const {
    switch (type_) {
        case ElementType::Int: return "Vector.<int>";
        case ElementType::UInt: return "Vector.<uint>";
        case ElementType::Real: return "Vector.<Number>";
        case ElementType::Object: return "Vector.<*>";
    }
    return {};
}

std::optional<ElementType> vectorElementType(std::string_view className) {
    // Compares against className() of an empty vector of each type, which keeps the spelling of
    // the names in one place. A name that matches none gives nullopt.
    for (ElementType t : {ElementType::Int, ElementType::UInt, ElementType::Real, ElementType::Object})
        if (Vector(t).className() == className) return t;
    return std::nullopt;
}

Value Vector::defaultElement() const {
    switch (type_) {
        case ElementType::Int: return Value(int32_t{0});
        case ElementType::UInt: return Value(uint32_t{0});
        case ElementType::Real: return Value(0.0);
        // Null rather than undefined, matching coerce, so an Object vector never holds an
        // undefined element.
        case ElementType::Object: return Value(Null{});
    }
    return {};
}

Value Vector::coerce(const Value& v) const {
    switch (type_) {
        case ElementType::Int: return Value(v.toInt32());
        case ElementType::UInt: return Value(v.toUInt32());
        case ElementType::Real: return Value(v.toNumber());
        case ElementType::Object: return v.isUndefined() ? Value(Null{}) : v;
    }
    return v;
}

// The default fills new slots only when growing; shrinking drops the tail.
void Vector::setLength(size_t n) { items_.resize(n, defaultElement()); }

Value Vector::get(size_t i) const {
    if (i >= items_.size())
        throw RangeError("index " + std::to_string(i) + " is out of range " + std::to_string(items_.size()));
    return items_[i];
}

void Vector::set(size_t i, const Value& v) {
    // With length 3, writing at 3 appends and writing at 4 throws. push does its own conversion.
    if (i == items_.size()) {
        push(v);
        return;
    }
    if (i > items_.size())
        throw RangeError("index " + std::to_string(i) + " is out of range " + std::to_string(items_.size()));
    items_[i] = coerce(v);
}

std::string Vector::join(std::string_view separator) const { return joinItems(items_, separator); }

// --- Factories -------------------------------------------------------------

std::shared_ptr<Object> makeObject(std::initializer_list<Object::Entry> entries) {
    return std::make_shared<Object>(entries);
}
std::shared_ptr<Array> makeArray(std::initializer_list<Value> items) { return std::make_shared<Array>(items); }
std::shared_ptr<Array> makeArray(std::vector<Value> items) { return std::make_shared<Array>(std::move(items)); }
std::shared_ptr<Vector> makeVector(ElementType type, std::initializer_list<Value> items) {
    return std::make_shared<Vector>(type, items);
}

}  // namespace platform
