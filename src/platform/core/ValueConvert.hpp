#pragma once
// Conversions between Value and C++ types, used where reflected properties,
// methods and callbacks meet typed C++ code.

#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/Containers.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Value.hpp"

namespace platform {

template <class T>
struct FromValue;

template <>
struct FromValue<Value> {
    static Value convert(const Value& v) { return v; }
};
template <>
struct FromValue<double> {
    static double convert(const Value& v) { return v.toNumber(); }
};
template <>
struct FromValue<float> {
    static float convert(const Value& v) { return static_cast<float>(v.toNumber()); }
};
template <>
struct FromValue<int32_t> {
    static int32_t convert(const Value& v) { return v.toInt32(); }
};
template <>
struct FromValue<uint32_t> {
    static uint32_t convert(const Value& v) { return v.toUInt32(); }
};
template <>
struct FromValue<bool> {
    static bool convert(const Value& v) { return v.toBoolean(); }
};
template <>
struct FromValue<std::string> {
    // Null and absent become the empty text: a text property holding "no
    // text" reads back as empty.
    static std::string convert(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }
};
// A text parameter taken as a view binds to a temporary that lives for the call.
template <>
struct FromValue<std::string_view> {
    static std::string convert(const Value& v) { return FromValue<std::string>::convert(v); }
};
template <>
struct FromValue<std::shared_ptr<Array>> {
    static std::shared_ptr<Array> convert(const Value& v) {
        if (v.isNullish()) return nullptr;
        return v.asArray();
    }
};
template <>
struct FromValue<std::shared_ptr<Object>> {
    static std::shared_ptr<Object> convert(const Value& v) {
        if (v.isNullish()) return nullptr;
        return v.asObject();
    }
};
// An instance of a reflected class; null stays null, another kind is a TypeError.
template <class T>
    requires std::is_base_of_v<Reflected, T>
struct FromValue<std::shared_ptr<T>> {
    static std::shared_ptr<T> convert(const Value& v) {
        if (v.isNullish()) return nullptr;
        auto p = v.as<T>();
        if (!p) throw TypeError("cannot convert " + v.toString() + " to the expected class");
        return p;
    }
};

template <class T>
using Bare = std::remove_cvref_t<T>;

// A parameter of type T& (a reflected class) binds to the instance itself.
template <class T>
decltype(auto) fromValue(const Value& v) {
    using B = Bare<T>;
    if constexpr (std::is_reference_v<T> && std::is_base_of_v<Reflected, B>) {
        auto p = v.as<B>();
        if (!p) throw TypeError("cannot convert " + v.toString() + " to the expected class");
        return static_cast<T>(*p);
    } else {
        return FromValue<B>::convert(v);
    }
}

template <class T>
Value toValue(T&& v) {
    using B = Bare<T>;
    if constexpr (std::is_same_v<B, Value>) {
        return std::forward<T>(v);
    } else if constexpr (std::is_same_v<B, float>) {
        return Value(static_cast<double>(v));
    } else if constexpr (std::is_enum_v<B>) {
        return Value(static_cast<int32_t>(v));
    } else {
        return Value(std::forward<T>(v));
    }
}

}  // namespace platform
