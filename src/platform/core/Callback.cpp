#include "platform/core/Callback.hpp"

#include "platform/core/Event.hpp"

#include <cxxabi.h>

#include <cstdint>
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
    if (object != o.object || member != o.member) return false;
    // The pointers are compared first, then the type_info objects, as one type may have several. A
    // typed identity never equals an untyped one.
    return type == o.type || (type && o.type && *type == *o.type);
}

size_t Callback::Identity::hash() const {
    // A member function pointer is two words: 16 bytes here, 8 on wasm32.
    uint64_t words[2] = {};
    static_assert(sizeof member <= sizeof words);
    std::memcpy(words, member.data(), sizeof member);
    uint64_t h = reinterpret_cast<uintptr_t>(object) * 0x9E3779B97F4A7C15ull;
    h ^= words[0] + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= words[1] + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ (h >> 29));
}

std::string Callback::describe() const {
    if (!id_.type) return empty() ? "an empty callback" : "a lambda";
    int status = 0;
    char* demangled = abi::__cxa_demangle(id_.type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : id_.type->name();
    // __cxa_demangle allocates with malloc, hence free, which accepts the null of a failure.
    std::free(demangled);
    return (weak_ ? "a method of " : "") + name;
}

Value Callback::operator()(std::span<const Value> args) const {
    if (!alive()) return Value();
    return calls_->call(*this, args);
}

void Callback::callWithEvent(const std::shared_ptr<Event>& event) const {
    // The direct calls check that their object lives.
    if (calls_ && calls_->event) return calls_->event(*this, event);
    if (!alive()) return;
    const Value arg(event);
    calls_->call(*this, std::span<const Value>(&arg, 1));
}

}  // namespace platform
