#pragma once
// Reflection: class records with qualified names, base classes, properties
// and methods by name, open classes with extra entries, lookup by name and
// construction from up to ten arguments.
//
// A reflected class derives from Reflected, declares PLATFORM_REFLECTED(T)
// and defines T::staticClass() with a ClassBuilder. Configuration objects,
// class lookup, deep copies and debug dumps all go through these records.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Containers.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Value.hpp"
#include "platform/core/ValueConvert.hpp"

namespace platform {

class ClassRecord;

// Base of every instance a Value can hold as Kind::Instance.
class Reflected : public std::enable_shared_from_this<Reflected> {
public:
    Reflected() = default;
    Reflected(const Reflected&) = delete;
    Reflected& operator=(const Reflected&) = delete;
    virtual ~Reflected() = default;

    virtual const ClassRecord& classRecord() const = 0;

    // Runs after construction, made by make<T>(). A class that needs steps
    // "after the base constructor" overrides it and calls its base first,
    // so the steps run from base to derived, and virtual calls dispatch to
    // the most derived class.
    virtual void afterConstruct() {}

    // The extra entries of an open class (null for a sealed one).
    Object* extras();
    const Object* extras() const { return extras_.get(); }

    // The instance's text form; "[object ShortName]" unless overridden.
    virtual std::string toString() const;

    template <class T>
    std::shared_ptr<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    std::unique_ptr<Object> extras_;
};

template <class T, class... A>
std::shared_ptr<T> make(A&&... args);

// The pass of make<T>(): a class with construction hooks (one that overrides
// afterConstruct, or derives from one that does) takes one as the first
// parameter of every constructor, so only the factory can call them and
// std::make_shared<T>() cannot skip the hooks. Copyable, but only make() can
// create one.
class ConstructKey {
    ConstructKey() = default;
    template <class T, class... A>
    friend std::shared_ptr<T> make(A&&... args);
};

// Makes an object with construction hooks: runs the constructor, which only
// stores its arguments, then afterConstruct(). Its overrides call their base
// first, so the steps run in this order:
//   1. preinitialize, 2. createChildren, 3. initialize (the hook sequence
//      the toolkit's base component runs, each dispatching to the most
//      derived override),
//   4. the configuration object, applied to the finished children,
//   5. each class's own "after the base constructor" steps, base to derived.
// A class without hooks is made with its ordinary constructor.
template <class T, class... A>
std::shared_ptr<T> make(A&&... args) {
    std::shared_ptr<T> p;
    if constexpr (std::is_constructible_v<T, ConstructKey, A...>) {
        p = std::make_shared<T>(ConstructKey{}, std::forward<A>(args)...);
    } else {
        p = std::make_shared<T>(std::forward<A>(args)...);
    }
    if constexpr (std::is_base_of_v<Reflected, T>) p->afterConstruct();
    return p;
}

struct PropertyRecord {
    std::string name;
    std::function<Value(const Reflected&)> get;
    std::function<void(Reflected&, const Value&)> set;  // empty: read-only
    bool writable() const { return static_cast<bool>(set); }
};

struct MethodRecord {
    std::string name;
    int arity = 0;
    std::function<Value(Reflected&, std::span<const Value>)> call;
};

// The arguments of a reflected constructor.
class Args {
public:
    explicit Args(std::span<const Value> values) : values_(values) {}
    size_t size() const { return values_.size(); }
    // Absent when not given.
    Value at(size_t i) const { return i < values_.size() ? values_[i] : Value(); }
    // The argument converted to T, or the default when absent.
    template <class T>
    T get(size_t i, T fallback) const {
        if (i >= values_.size() || values_[i].isUndefined()) return fallback;
        return fromValue<T>(values_[i]);
    }

private:
    std::span<const Value> values_;
};

class ClassRecord {
public:
    using Constructor = std::function<Value(const Args&)>;
    static constexpr size_t MAX_ARGUMENTS = 10;

    explicit ClassRecord(std::string qualifiedName) : name_(std::move(qualifiedName)) {}

    // Package "::" class; a class of the top-level package has no "::".
    const std::string& qualifiedName() const { return name_; }
    std::string_view packageName() const;
    std::string_view shortName() const;

    const ClassRecord* base() const { return base_; }
    // True for this class and every class derived from it.
    bool isA(const ClassRecord& other) const;
    // Instances take extra entries beside their declared properties.
    bool isOpen() const { return open_; }

    // Declared on this class or a base class.
    const PropertyRecord* findProperty(std::string_view name) const;
    const MethodRecord* findMethod(std::string_view name) const;
    // Every declared property, base classes first.
    std::vector<const PropertyRecord*> allProperties() const;

    bool canConstruct() const { return static_cast<bool>(constructor_); }
    // A new instance from 0 to 10 arguments; more raise ArgumentError, as
    // does a class without a constructor.
    Value construct(std::span<const Value> args = {}) const;

private:
    template <class T>
    friend class ClassBuilder;
    friend class BuiltinClasses;

    std::string name_;
    const ClassRecord* base_ = nullptr;
    bool open_ = false;
    std::vector<PropertyRecord> properties_;
    std::vector<MethodRecord> methods_;
    Constructor constructor_;
};

// The registry of class records by qualified name.
void registerClass(const ClassRecord& record);
// The class of that qualified name, or null.
const ClassRecord* classByName(std::string_view qualifiedName);
// The class of a value: the built-in record for primitives, arrays, objects
// and vectors, the reflected record for instances; null for null/absent.
const ClassRecord* classOf(const Value& value);
// The qualified class name of a value: "null" for null, "void" for absent.
std::string qualifiedClassName(const Value& value);

// Built-in records for the non-instance kinds.
namespace builtin {
const ClassRecord& objectClass();
const ClassRecord& arrayClass();
const ClassRecord& numberClass();
const ClassRecord& intClass();
const ClassRecord& uintClass();
const ClassRecord& stringClass();
const ClassRecord& booleanClass();
const ClassRecord& dateClass();
const ClassRecord& functionClass();
const ClassRecord& classClass();
const ClassRecord& vectorClass(ElementType type);
}  // namespace builtin

// Declares the class-record members of a reflected class.
#define PLATFORM_REFLECTED(T)                                                              \
public:                                                                                    \
    static const ::platform::ClassRecord& staticClass();                                  \
    const ::platform::ClassRecord& classRecord() const override { return staticClass(); }

// Builds and registers the record of T.
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(std::string qualifiedName) : record_(new ClassRecord(std::move(qualifiedName))) {}

    template <class B>
    ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        record_->base_ = &B::staticClass();
        return *this;
    }
    ClassBuilder& open() {
        record_->open_ = true;
        return *this;
    }
    // A public data member, read and written directly.
    template <class V, class C>
    ClassBuilder& field(std::string name, V C::*member) {
        record_->properties_.push_back(
            {std::move(name), [member](const Reflected& r) { return toValue(static_cast<const T&>(r).*member); },
             [member](Reflected& r, const Value& v) { static_cast<T&>(r).*member = fromValue<V>(v); }});
        return *this;
    }
    // A read-only property.
    template <class G, class C>
    ClassBuilder& property(std::string name, G (C::*getter)() const) {
        record_->properties_.push_back(
            {std::move(name), [getter](const Reflected& r) { return toValue((static_cast<const T&>(r).*getter)()); },
             nullptr});
        return *this;
    }
    // A property with a setter, which has its normal effects.
    template <class G, class S, class C, class D, class R>
    ClassBuilder& property(std::string name, G (C::*getter)() const, R (D::*setter)(S)) {
        record_->properties_.push_back(
            {std::move(name), [getter](const Reflected& r) { return toValue((static_cast<const T&>(r).*getter)()); },
             [setter](Reflected& r, const Value& v) { (static_cast<T&>(r).*setter)(fromValue<S>(v)); }});
        return *this;
    }
    template <class R, class C, class... A>
    ClassBuilder& method(std::string name, R (C::*m)(A...) const) {
        return methodImpl<R, A...>(std::move(name), m);
    }
    template <class R, class C, class... A>
    ClassBuilder& method(std::string name, R (C::*m)(A...)) {
        return methodImpl<R, A...>(std::move(name), m);
    }
    template <class R, class... A, class M>
    ClassBuilder& methodImpl(std::string name, M m) {
        record_->methods_.push_back({std::move(name), static_cast<int>(sizeof...(A)),
                                     [m](Reflected& r, std::span<const Value> args) {
                                         return callWith<R, A...>(static_cast<T&>(r), m, args,
                                                                  std::index_sequence_for<A...>{});
                                     }});
        return *this;
    }
    // The constructor from arguments; the function makes the instance
    // (normally with make<T>) from the given Args.
    ClassBuilder& constructor(std::function<std::shared_ptr<T>(const Args&)> make) {
        record_->constructor_ = [make = std::move(make)](const Args& a) { return Value(make(a)); };
        return *this;
    }
    // A constructor taking no arguments (extra ones are ignored).
    ClassBuilder& defaultConstructor() {
        return constructor([](const Args&) { return make<T>(); });
    }

    const ClassRecord& build() {
        registerClass(*record_);
        return *record_;  // records live as long as the process
    }

private:
    template <class R, class... A, class M, size_t... I>
    static Value callWith(T& self, M m, std::span<const Value> args, std::index_sequence<I...>) {
        static const Value absent;
        auto arg = [&](size_t i) -> const Value& { return i < args.size() ? args[i] : absent; };
        if constexpr (std::is_void_v<R>) {
            (self.*m)(fromValue<A>(arg(I))...);
            return Value();
        } else {
            return toValue((self.*m)(fromValue<A>(arg(I))...));
        }
    }

    ClassRecord* record_;
};

// --- Properties of any value ---------------------------------------------

// A declared property of its class (or a base), or an entry: an object's
// key, an array's index or extra, an open instance's extra entry.
bool hasProperty(const Value& target, std::string_view name);
// The property's value; absent when there is none.
Value getProperty(const Value& target, std::string_view name);
// Assigns a property. A read-only property, or a name a sealed instance
// does not have, raises ReferenceError; a value of the wrong kind TypeError.
void setProperty(const Value& target, std::string_view name, const Value& value);
// Calls the method of that name (a declared method, or an entry holding a
// function); a missing method raises TypeError.
Value callMethod(const Value& target, std::string_view name, std::span<const Value> args = {});

// The entries enumeration yields: an object's keys, an array's indices and
// extras, an instance's extra entries only (never its declared properties).
std::vector<Object::Entry> entriesOf(const Value& target);

// Assigns each key of the configuration object that names a writable
// property of the target; every other key is ignored.
void applyConfig(const Value& target, const Value& config);

}  // namespace platform
