#include "platform/core/Callback.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>

namespace platform {

Callback::Identity Callback::Identity::unique() {
    // A fresh address-sized number, never reused, marks a callback that has
    // no identity of its own.
    static uintptr_t next = 0;
    Identity id;
    uintptr_t n = ++next;
    std::memcpy(id.member.data(), &n, sizeof n);
    return id;
}

bool Callback::Identity::operator==(const Identity& o) const {
    bool sameType = type == o.type || (type && o.type && *type == *o.type);
    return object == o.object && member == o.member && sameType;
}

size_t Callback::Identity::hash() const {
    size_t h = std::hash<const void*>()(object);
    for (unsigned char b : member) h = h * 131 + b;
    return h;
}

std::string Callback::describe() const {
    if (!id_.type) return empty() ? "an empty callback" : "a lambda";
    int status = 0;
    char* demangled = abi::__cxa_demangle(id_.type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : id_.type->name();
    std::free(demangled);
    return (weak_ ? "a method of " : "") + name;
}

Value Callback::operator()(std::span<const Value> args) const {
    if (!alive()) return Value();
    return invoker_(args);
}

}  // namespace platform
