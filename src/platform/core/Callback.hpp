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

// What an owner that is no shared object holds so that callbacks made with
// it (Callback::lambda(token, tag, f)) stand for it and die with it.
struct LifetimeToken {};
inline std::shared_ptr<LifetimeToken> makeLifetimeToken() { return std::make_shared<LifetimeToken>(); }

class Event;

class Callback {
public:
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
        using F = R (*)(A...);
        Callback c;
        c.arity_ = static_cast<int>(sizeof...(A));
        c.setIdentity(Identity::of(nullptr, function, &typeid(function)));
        static constexpr EventCall event = [] {
            if constexpr (takesEvent<A...>())
                return EventCall([](const Callback& self, const std::shared_ptr<Event>& e) {
                    self.id_.template memberAs<F>()(e);
                });
            else
                return EventCall(nullptr);
        }();
        static constexpr Calls calls{[](const Callback& self, std::span<const Value> args) -> Value {
                                         return invokeWith<R, A...>(self.id_.template memberAs<F>(), args,
                                                                    std::index_sequence_for<A...>{});
                                     },
                                     event};
        c.calls_ = &calls;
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
    // The same with one event: a function that takes the event as it is
    // gets it without the round trip through a dynamic value.
    void callWithEvent(const std::shared_ptr<Event>& event) const;

    // The same callback (equal to this one) as a listener that hears only
    // events sent to its own dispatcher, not those bubbling up from the
    // dispatcher's descendants: for listeners that would ignore them, which
    // then cost no call at every ancestor of a busy subtree.
    Callback atTargetOnly() const {
        Callback c = *this;
        c.atTargetOnly_ = true;
        return c;
    }
    bool hearsAtTargetOnly() const { return atTargetOnly_; }

    bool empty() const { return !calls_; }
    explicit operator bool() const { return !empty(); }
    // False once a weakly held object has died.
    bool alive() const { return calls_ && (!weak_ || !owner_.expired()); }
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
        // The member function or function pointer kept in the identity.
        template <class M>
        M memberAs() const {
            M m;
            std::memcpy(&m, member.data(), sizeof(M));
            return m;
        }
        static Identity unique();
        bool operator==(const Identity& o) const;
        size_t hash() const;
    };

    // Bound methods and free functions need nothing beyond the identity:
    // calling goes through a plain function for their signature, and copying
    // one allocates nothing. Lambdas live in a shared body.
    using Call = Value (*)(const Callback&, std::span<const Value>);
    using EventCall = void (*)(const Callback&, const std::shared_ptr<Event>&);
    // One table a signature: a callback keeps a pointer to it.
    struct Calls {
        Call call;
        EventCall event;  // none: the event goes through a dynamic value
    };
    struct Body {
        virtual ~Body() = default;
        virtual Value call(std::span<const Value> args) const = 0;
        virtual void callWithEvent(const std::shared_ptr<Event>& event) const = 0;
    };

    template <class... A>
    static constexpr bool takesEvent() {
        if constexpr (sizeof...(A) == 1)
            return (std::is_same_v<std::remove_cvref_t<A>, std::shared_ptr<Event>> && ...);
        else
            return false;
    }

    // The object a bound method's callback holds, kept alive by `held`.
    template <class T>
    static T& boundObject(const std::shared_ptr<const void>& held) {
        return *static_cast<T*>(const_cast<void*>(held.get()));
    }

    template <class T, class R, class... A, class M>
    static Callback bindImpl(const std::shared_ptr<T>& object, M method) {
        Callback c;
        c.arity_ = static_cast<int>(sizeof...(A));
        c.setIdentity(Identity::of(object.get(), method, &typeid(T)));
        c.owner_ = object;
        c.weak_ = true;
        static constexpr EventCall event = [] {
            if constexpr (takesEvent<A...>())
                return EventCall([](const Callback& self, const std::shared_ptr<Event>& e) {
                    if (auto held = self.owner_.lock()) (boundObject<T>(held).*(self.id_.template memberAs<M>()))(e);
                });
            else
                return EventCall(nullptr);
        }();
        static constexpr Calls calls{[](const Callback& self, std::span<const Value> args) -> Value {
                                         auto held = self.owner_.lock();
                                         if (!held) return Value();
                                         T& target = boundObject<T>(held);
                                         const M m = self.id_.template memberAs<M>();
                                         auto bound = [&](A... a) -> R { return (target.*m)(std::forward<A>(a)...); };
                                         return invokeWith<R, A...>(bound, args, std::index_sequence_for<A...>{});
                                     },
                                     event};
        c.calls_ = &calls;
        return c;
    }

    template <class F>
    static Callback lambdaWith(Identity id, F function) {
        Callback c;
        c.setIdentity(id);
        using Sig = decltype(&F::operator());
        c.arity_ = Signature<Sig>::arity;
        c.body_ = std::make_shared<const typename Signature<Sig>::template Held<F>>(std::move(function));
        static constexpr EventCall event = [] {
            if constexpr (Signature<Sig>::event)
                return EventCall([](const Callback& self, const std::shared_ptr<Event>& e) {
                    if (!self.weak_ || !self.owner_.expired()) self.body_->callWithEvent(e);
                });
            else
                return EventCall(nullptr);
        }();
        static constexpr Calls calls{
            [](const Callback& self, std::span<const Value> args) { return self.body_->call(args); }, event};
        c.calls_ = &calls;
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
        static constexpr bool event = takesEvent<A...>();
        template <class F>
        struct Held final : Body {
            explicit Held(F f) : function(std::move(f)) {}
            Value call(std::span<const Value> args) const override {
                return invokeWith<R, A...>(function, args, std::index_sequence_for<A...>{});
            }
            void callWithEvent(const std::shared_ptr<Event>& e) const override {
                if constexpr (event) function(e);
            }
            // A mutable lambda's state is one, shared by the callback's copies.
            mutable F function;
        };
    };
    template <class C, class R, class... A>
    struct Signature<R (C::*)(A...)> : Signature<R (C::*)(A...) const> {};

    // Kept with its hash: deferred calls and listener indexes look it up often.
    void setIdentity(const Identity& id) { id_ = id; }

    Identity id_;
    const Calls* calls_ = nullptr;
    std::shared_ptr<const Body> body_;
    std::weak_ptr<const void> owner_;
    bool weak_ = false;
    bool atTargetOnly_ = false;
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
