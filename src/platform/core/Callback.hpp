#pragma once
// A comparable, weakly bound callback.
//
// Listeners, deferred calls and stacked functions must be removable and
// comparable: "the same method of the same object". A callback made from an
// object and a member function compares equal to every other made from the
// same pair, and holds the object weakly: once it has died, calling does
// nothing. A callback made from a free function compares by the function's
// address; one made from a lambda by the identity given with it, or, without
// one, only to its own copies.

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/ValueConvert.hpp"

namespace platform {

class Callback {
public:
    using Invoker = std::function<Value(std::span<const Value>)>;

    Callback() = default;

    // object.method, held weakly.
    template <class T, class R, class... A>
    static Callback bind(const std::shared_ptr<T>& object, R (T::*method)(A...)) {
        return bindImpl<T, R, A...>(object, method);
    }
    template <class T, class R, class... A>
    static Callback bind(const std::shared_ptr<T>& object, R (T::*method)(A...) const) {
        return bindImpl<T, R, A...>(object, method);
    }

    // A free function: equal for the same function.
    template <class R, class... A>
    static Callback of(R (*function)(A...)) {
        Callback c;
        c.arity_ = static_cast<int>(sizeof...(A));
        c.id_ = Identity::of(nullptr, function, &typeid(function));
        c.invoker_ = [function](std::span<const Value> args) -> Value {
            return invokeWith<R, A...>(function, args, std::index_sequence_for<A...>{});
        };
        return c;
    }

    // A lambda or other function object taking 0 or more converted
    // parameters. Without an identity it equals only its own copies.
    template <class F>
    static Callback lambda(F function) {
        return lambdaWith(Identity::unique(), std::move(function));
    }
    // A lambda that stands for (owner, tag): equal to another with the same
    // pair, and skipped once the owner has died.
    template <class T, class F>
    static Callback lambda(const std::shared_ptr<T>& owner, uintptr_t tag, F function) {
        Callback c = lambdaWith(Identity::of(owner.get(), tag, &typeid(T)), std::move(function));
        c.owner_ = owner;
        c.weak_ = true;
        return c;
    }

    // Calls with the given arguments; missing ones arrive as absent, extra
    // ones are dropped. An empty callback or a dead object gives absent.
    Value operator()(std::span<const Value> args) const;
    Value operator()() const { return (*this)(std::span<const Value>{}); }
    Value operator()(const Value& a) const { return (*this)(std::span<const Value>(&a, 1)); }

    bool empty() const { return !invoker_; }
    explicit operator bool() const { return !empty(); }
    // False once a weakly held object has died.
    bool alive() const { return invoker_ && (!weak_ || !owner_.expired()); }
    // The number of parameters the function takes.
    int arity() const { return arity_; }
    size_t hash() const { return id_.hash(); }
    // Who would be called, for error reports: the bound object's class, the
    // function's type, or "a lambda".
    std::string describe() const;

    friend bool operator==(const Callback& a, const Callback& b) { return a.id_ == b.id_; }

private:
    struct Identity {
        const void* object = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> member{};
        const std::type_info* type = nullptr;

        template <class M>
        static Identity of(const void* object, M member, const std::type_info* type) {
            static_assert(sizeof(M) <= sizeof(Identity::member));
            Identity id;
            id.object = object;
            std::memcpy(id.member.data(), &member, sizeof(M));
            id.type = type;
            return id;
        }
        static Identity unique();
        bool operator==(const Identity& o) const;
        size_t hash() const;
    };

    template <class T, class R, class... A, class M>
    static Callback bindImpl(const std::shared_ptr<T>& object, M method) {
        Callback c;
        c.arity_ = static_cast<int>(sizeof...(A));
        c.id_ = Identity::of(object.get(), method, &typeid(T));
        c.owner_ = object;
        c.weak_ = true;
        std::weak_ptr<T> weak = object;
        c.invoker_ = [weak, method](std::span<const Value> args) -> Value {
            auto self = weak.lock();
            if (!self) return Value();
            auto bound = [&](A... a) -> R { return ((*self).*method)(std::forward<A>(a)...); };
            return invokeWith<R, A...>(bound, args, std::index_sequence_for<A...>{});
        };
        return c;
    }

    template <class F>
    static Callback lambdaWith(Identity id, F function) {
        Callback c;
        c.id_ = id;
        using Sig = decltype(&F::operator());
        c.arity_ = Signature<Sig>::arity;
        c.invoker_ = Signature<Sig>::wrap(std::move(function));
        return c;
    }

    template <class R, class... A, class F, size_t... I>
    static Value invokeWith(F&& f, std::span<const Value> args, std::index_sequence<I...>) {
        static const Value absent;
        auto arg = [&](size_t i) -> const Value& { return i < args.size() ? args[i] : absent; };
        if constexpr (std::is_void_v<R>) {
            f(fromValue<A>(arg(I))...);
            return Value();
        } else {
            return toValue(f(fromValue<A>(arg(I))...));
        }
    }

    template <class Sig>
    struct Signature;
    template <class C, class R, class... A>
    struct Signature<R (C::*)(A...) const> {
        static constexpr int arity = static_cast<int>(sizeof...(A));
        template <class F>
        static Invoker wrap(F f) {
            return [f = std::move(f)](std::span<const Value> args) -> Value {
                return invokeWith<R, A...>(f, args, std::index_sequence_for<A...>{});
            };
        }
    };
    template <class C, class R, class... A>
    struct Signature<R (C::*)(A...)> : Signature<R (C::*)(A...) const> {};

    Identity id_;
    Invoker invoker_;
    std::weak_ptr<const void> owner_;
    bool weak_ = false;
    int arity_ = 0;
};

struct CallbackHash {
    size_t operator()(const Callback& c) const { return c.hash(); }
};

// A callback as a dynamic value (the Function kind). Functions compare
// equal when their callbacks do.
class Function {
public:
    explicit Function(Callback callback) : callback_(std::move(callback)) {}
    const Callback& callback() const { return callback_; }
    Value call(std::span<const Value> args) const { return callback_(args); }

private:
    Callback callback_;
};

inline std::shared_ptr<Function> makeFunction(Callback callback) {
    return std::make_shared<Function>(std::move(callback));
}

}  // namespace platform
