#pragma once
// The reference containers behind Value: arrays, typed vectors and plain
// objects. Make them with the make* functions; a Value holding one shares it.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Value.hpp"

namespace platform {

// A plain object: text keys in insertion order.
class Object {
public:
    using Entry = std::pair<std::string, Value>;

    Object() = default;
    Object(std::initializer_list<Entry> entries);

    bool has(std::string_view key) const;
    // The value under key, absent when there is none.
    Value get(std::string_view key) const;
    // Sets or adds; a new key goes to the end of the order.
    void set(std::string_view key, Value value);
    // True when the key was there.
    bool remove(std::string_view key);
    void clear() { entries_.clear(); }
    // Replaces the content at once with entries whose keys the caller knows
    // to be distinct (a reader that has checked them), without a search each.
    void assignDistinct(std::vector<Entry> entries) { entries_ = std::move(entries); }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<std::string> keys() const;

private:
    std::vector<Entry>::iterator find(std::string_view key);
    std::vector<Entry>::const_iterator find(std::string_view key) const;

    std::vector<Entry> entries_;
};

// The dynamic array: any elements, which may be absent. Named extras beside
// the indices are kept in their own object.
class Array {
public:
    Array() = default;
    Array(std::initializer_list<Value> items) : items_(items) {}
    explicit Array(std::vector<Value> items) : items_(std::move(items)) {}

    size_t length() const { return items_.size(); }
    // Growing fills with absent elements.
    void setLength(size_t n) { items_.resize(n); }
    // Reading past the end gives absent.
    Value get(size_t i) const { return i < items_.size() ? items_[i] : Value(); }
    // Writing past the end grows the array.
    void set(size_t i, Value v);
    void push(Value v) { items_.push_back(std::move(v)); }
    Value pop();
    void insert(size_t i, Value v);
    Value removeAt(size_t i);

    std::vector<Value>& items() { return items_; }
    const std::vector<Value>& items() const { return items_; }

    // Named entries that are not indices; created on first use.
    Object& extras();
    const Object* extrasIfAny() const { return extras_.get(); }

    // Elements' text forms joined by the separator; absent and null
    // elements give the empty text.
    std::string join(std::string_view separator = ",") const;

private:
    std::vector<Value> items_;
    std::unique_ptr<Object> extras_;
};

enum class ElementType { Object, Int, UInt, Real };

// A typed vector: elements of one element type. Writing converts to it.
class Vector {
public:
    explicit Vector(ElementType type) : type_(type) {}
    Vector(ElementType type, std::initializer_list<Value> items);

    ElementType elementType() const { return type_; }
    // The qualified name of this vector's class, such as "Vector.<int>".
    std::string className() const;

    size_t length() const { return items_.size(); }
    void setLength(size_t n);
    // Reading past the end raises RangeError, as the runtime's vectors do.
    Value get(size_t i) const;
    // Writing at the length appends; further out raises RangeError.
    void set(size_t i, const Value& v);
    void push(const Value& v) { items_.push_back(coerce(v)); }

    const std::vector<Value>& items() const { return items_; }
    std::string join(std::string_view separator = ",") const;

private:
    Value coerce(const Value& v) const;
    Value defaultElement() const;

    ElementType type_;
    std::vector<Value> items_;
};

std::shared_ptr<Object> makeObject(std::initializer_list<Object::Entry> entries = {});
std::shared_ptr<Array> makeArray(std::initializer_list<Value> items = {});
std::shared_ptr<Array> makeArray(std::vector<Value> items);
std::shared_ptr<Vector> makeVector(ElementType type, std::initializer_list<Value> items = {});

// The element type named in a vector's class name, as className() writes it.
std::optional<ElementType> vectorElementType(std::string_view className);

}  // namespace platform
