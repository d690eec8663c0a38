/*
 * Finds classes by name and reads, writes and calls the members of a Value by name at run time.
 * Class records are linked through base_, and lookups walk from the derived class upward, so the
 * nearest declaration wins. One registry maps names to records; classByName() makes sure the
 * built-in ones are in it before it looks. The property functions branch on the kind of the value:
 * plain objects use their entries, arrays and vectors their indexes, and instances their declared
 * properties before any extras.
 */
#include "platform/core/Reflection.hpp"

#include <charconv>
#include <cmath>
#include <map>

#include "platform/core/Callback.hpp"
#include "platform/core/Utf16.hpp"

namespace platform {

// --- Reflected -------------------------------------------------------------

Object* Reflected::extras() {
    // Only an open class may carry undeclared properties; setProperty() takes the null as a
    // refusal and raises.
    if (!classRecord().isOpen()) return nullptr;
    // Made on first request, so instances without undeclared properties do not pay for an Object.
    if (!extras_) extras_ = std::make_unique<Object>();
    return extras_.get();
}

std::string Reflected::toString() const { return "[object " + std::string(classRecord().shortName()) + "]"; }

// --- ClassRecord -----------------------------------------------------------

std::string_view ClassRecord::packageName() const {
    // For "game.ui::Button" this gives "game.ui", and shortName() gives "Button". Both return
    // views into name_, valid only as long as the record. A name without "::" has an empty
    // package.
    auto p = name_.find("::");
    return p == std::string::npos ? std::string_view() : std::string_view(name_).substr(0, p);
}

std::string_view ClassRecord::shortName() const {
    auto p = name_.rfind("::");
    return p == std::string::npos ? std::string_view(name_) : std::string_view(name_).substr(p + 2);
}

bool ClassRecord::isA(const ClassRecord& other) const {
    // The walk starts at this class itself, so a class is also its own kind. Records are compared
    // by address, which requires a single record per class.
    for (const ClassRecord* c = this; c; c = c->base_)
        if (c == &other) return true;
    return false;
}

const PropertyRecord* ClassRecord::findProperty(std::string_view name) const {
    for (const ClassRecord* c = this; c; c = c->base_)
        for (const auto& p : c->properties_)
            if (p.name == name) return &p;
    return nullptr;
}

const MethodRecord* ClassRecord::findMethod(std::string_view name) const {
    for (const ClassRecord* c = this; c; c = c->base_)
        for (const auto& m : c->methods_)
            if (m.name == name) return &m;
    return nullptr;
}

std::vector<const PropertyRecord*> ClassRecord::allProperties() const {
    std::vector<const ClassRecord*> chain;
    // Inserting at the front puts the root class first, so base properties come before those of
    // derived classes. If a base declares a and b, and the derived class b and c, the result is a,
    // then the derived b, then c.
    for (const ClassRecord* c = this; c; c = c->base_) chain.insert(chain.begin(), c);
    std::vector<const PropertyRecord*> out;
    for (const ClassRecord* c : chain)
        for (const auto& p : c->properties_)
            if (findProperty(p.name) == &p) out.push_back(&p);  // an override hides its base
    return out;
}

Value ClassRecord::construct(std::span<const Value> args) const {
    if (args.size() > MAX_ARGUMENTS)
        throw ArgumentError(name_ + " takes at most 10 constructor arguments, got " + std::to_string(args.size()));
    // Function and Class are registered without a constructor and end here.
    if (!constructor_) throw ArgumentError(name_ + " cannot be constructed");
    return constructor_(Args(args));
}

// --- Registry and built-in classes ------------------------------------------

namespace {
std::map<std::string, const ClassRecord*, std::less<>>& registry() {
    // Created on first use, so classes can register during static initialization, whatever the
    // order of the source files. The transparent std::less<> lets a string_view be looked up
    // without building a string.
    static std::map<std::string, const ClassRecord*, std::less<>> r;
    return r;
}
}  // namespace

// Only the address is kept, so the record must outlive its use through the registry. A second
// record of the same name replaces the first.
void registerClass(const ClassRecord& record) { registry()[record.qualifiedName()] = &record; }

class BuiltinClasses {
public:
    // A null ctor gives a class that can be looked up by name but not constructed.
    static const ClassRecord& make(const char* name, ClassRecord::Constructor ctor) {
        auto* r = new ClassRecord(name);  // lives as long as the process
        r->constructor_ = std::move(ctor);
        registerClass(*r);
        return *r;
    }
};

namespace builtin {
const ClassRecord& objectClass() {
    // The local static makes the record once, at the first call; later calls return the same
    // address, as comparing records in isA() needs.
    static const ClassRecord& r = BuiltinClasses::make("Object", [](const Args&) { return Value(makeObject()); });
    return r;
}
const ClassRecord& arrayClass() {
    static const ClassRecord& r = BuiltinClasses::make("Array", [](const Args& a) {
        auto arr = makeArray();
        // Each argument becomes an element, even a single number: constructing with 5 gives an
        // array holding 5, not one of length 5.
        for (size_t i = 0; i < a.size(); ++i) arr->push(a.at(i));
        return Value(arr);
    });
    return r;
}
const ClassRecord& numberClass() {
    static const ClassRecord& r =
        BuiltinClasses::make("Number", [](const Args& a) { return Value(a.size() ? a.at(0).toNumber() : 0.0); });
    return r;
}
const ClassRecord& intClass() {
    static const ClassRecord& r =
        BuiltinClasses::make("int", [](const Args& a) { return Value(a.size() ? a.at(0).toInt32() : 0); });
    return r;
}
const ClassRecord& uintClass() {
    static const ClassRecord& r =
        BuiltinClasses::make("uint", [](const Args& a) { return Value(a.size() ? a.at(0).toUInt32() : 0u); });
    return r;
}
const ClassRecord& stringClass() {
    static const ClassRecord& r =
        BuiltinClasses::make("String", [](const Args& a) { return Value(a.size() ? a.at(0).toString() : ""); });
    return r;
}
const ClassRecord& booleanClass() {
    static const ClassRecord& r =
        BuiltinClasses::make("Boolean", [](const Args& a) { return Value(a.at(0).toBoolean()); });
    return r;
}
const ClassRecord& dateClass() {
    static const ClassRecord& r =
        BuiltinClasses::make("Date", [](const Args& a) { return Value(Date{a.size() ? a.at(0).toNumber() : 0}); });
    return r;
}
const ClassRecord& functionClass() {
    static const ClassRecord& r = BuiltinClasses::make("Function", nullptr);
    return r;
}
const ClassRecord& classClass() {
    static const ClassRecord& r = BuiltinClasses::make("Class", nullptr);
    return r;
}
const ClassRecord& vectorClass(ElementType type) {
    auto makeFor = [](ElementType t) -> const ClassRecord& {
        return BuiltinClasses::make(Vector(t).className().c_str(), [t](const Args&) { return Value(makeVector(t)); });
    };
    // The first call makes all four records, whichever type was asked for. That is why
    // registerAll() needs to ask for one element type only.
    static const ClassRecord& i = makeFor(ElementType::Int);
    static const ClassRecord& u = makeFor(ElementType::UInt);
    static const ClassRecord& n = makeFor(ElementType::Real);
    static const ClassRecord& o = makeFor(ElementType::Object);
    switch (type) {
        case ElementType::Int: return i;
        case ElementType::UInt: return u;
        case ElementType::Real: return n;
        case ElementType::Object: return o;
    }
    return o;
}

namespace {
void registerAll() {
    objectClass(), arrayClass(), numberClass(), intClass(), uintClass(), stringClass(), booleanClass();
    dateClass(), functionClass(), classClass(), vectorClass(ElementType::Int);
}
}  // namespace
}  // namespace builtin

const ClassRecord* classByName(std::string_view qualifiedName) {
    // The comma expression runs registerAll() for its effect, and the static makes that happen
    // once, before the first lookup. Without it a built-in class would be found only if its
    // accessor had been called earlier.
    static const bool builtinsRegistered = (builtin::registerAll(), true);
    (void)builtinsRegistered;
    auto& r = registry();
    auto it = r.find(qualifiedName);
    return it == r.end() ? nullptr : it->second;
}

namespace {
// Whole reals are the runtime's int when they fit, as it reports them.
const ClassRecord& numberClassOf(const Value& v) {
    if (v.kind() == Kind::Int) return builtin::intClass();
    if (v.kind() == Kind::UInt) return builtin::uintClass();
    // 3.0 counts as int, while 3.5 and 3000000000.0 count as Number. So does -0.0, whose sign an
    // int could not keep, and NaN, which fails the range comparisons.
    double d = v.asNumber();
    // The range first: converting a real outside it to an integer is undefined.
    if (d >= -2147483648.0 && d <= 2147483647.0 && d == std::trunc(d) && !(d == 0 && std::signbit(d)))
        return builtin::intClass();
    return builtin::numberClass();
}
}  // namespace

const ClassRecord* classOf(const Value& value) {
    // Undefined and null have no class, so callers must expect a null pointer for them.
    switch (value.kind()) {
        case Kind::Undefined:
        case Kind::Null: return nullptr;
        case Kind::Boolean: return &builtin::booleanClass();
        case Kind::Int:
        case Kind::UInt:
        case Kind::Real: return &numberClassOf(value);
        case Kind::Text: return &builtin::stringClass();
        case Kind::Date: return &builtin::dateClass();
        case Kind::Array: return &builtin::arrayClass();
        case Kind::Vector: return &builtin::vectorClass(value.asVector()->elementType());
        case Kind::Object: return &builtin::objectClass();
        case Kind::Instance: return &value.asInstance()->classRecord();
        case Kind::Function: return &builtin::functionClass();
        case Kind::Class: return &builtin::classClass();
    }
    return nullptr;
}

std::string qualifiedClassName(const Value& value) {
    if (value.isUndefined()) return "void";
    if (value.isNull()) return "null";
    // The two kinds for which classOf() returns null were answered above, so the result can be
    // dereferenced.
    return classOf(value)->qualifiedName();
}

// --- Properties ------------------------------------------------------------

namespace {
std::optional<size_t> parseIndex(std::string_view name) {
    // Only the plain decimal form is an index: "0" and "12" are, "07" is not, so no two names
    // reach the same element.
    if (name.empty() || (name.size() > 1 && name[0] == '0')) return std::nullopt;
    size_t i = 0;
    auto res = std::from_chars(name.data(), name.data() + name.size(), i);
    // Both checks are needed: the first refuses "-1" and numbers too large for size_t, the second
    // "1.5", where parsing stops at the point.
    if (res.ec != std::errc() || res.ptr != name.data() + name.size()) return std::nullopt;
    return i;
}
}  // namespace

bool hasProperty(const Value& target, std::string_view name) {
    switch (target.kind()) {
        case Kind::Object: return target.asObject()->has(name);
        case Kind::Array: {
            const auto& a = *target.asArray();
            if (name == "length") return true;
            // A name that reads as an index is decided by the length alone; the extras are asked
            // only about other names.
            if (auto i = parseIndex(name)) return *i < a.length();
            return a.extrasIfAny() && a.extrasIfAny()->has(name);
        }
        case Kind::Vector: {
            if (name == "length") return true;
            auto i = parseIndex(name);
            // A vector has no extras here, so any name but "length" and a valid index is absent.
            return i && *i < target.asVector()->length();
        }
        case Kind::Instance: {
            const auto& r = *target.asInstance();
            // Declared properties come first here, as in getProperty() and setProperty(), so the
            // three agree on which one a name means.
            if (r.classRecord().findProperty(name)) return true;
            return r.extras() && r.extras()->has(name);
        }
        default: return false;
    }
}

Value getProperty(const Value& target, std::string_view name) {
    switch (target.kind()) {
        case Kind::Object: return target.asObject()->get(name);
        case Kind::Array: {
            const auto& a = *target.asArray();
            if (name == "length") return Value(static_cast<uint32_t>(a.length()));
            if (auto i = parseIndex(name)) return a.get(*i);
            return a.extrasIfAny() ? a.extrasIfAny()->get(name) : Value();
        }
        case Kind::Vector: {
            const auto& v = *target.asVector();
            if (name == "length") return Value(static_cast<uint32_t>(v.length()));
            auto i = parseIndex(name);
            // The range is checked before v.get(), so an index past the end gives a default Value.
            return i && *i < v.length() ? v.get(*i) : Value();
        }
        case Kind::Instance: {
            const auto& r = *target.asInstance();
            if (const auto* p = r.classRecord().findProperty(name)) return p->get(r);
            return r.extras() ? r.extras()->get(name) : Value();
        }
        case Kind::Text:
            if (name == "length") return Value(static_cast<uint32_t>(utf16Length(target.asText())));
            return Value();
        // Reading from any other kind, null and undefined included, gives a default Value;
        // setProperty() raises TypeError there instead.
        default: return Value();
    }
}

void setProperty(const Value& target, std::string_view name, const Value& value) {
    switch (target.kind()) {
        case Kind::Object: target.asObject()->set(name, value); return;
        case Kind::Array: {
            auto& a = *target.asArray();
            // "length" must be tested before the extras, or it would be stored as an ordinary
            // named entry and leave the size unchanged.
            if (name == "length") a.setLength(value.toUInt32());
            else if (auto i = parseIndex(name)) a.set(*i, value);
            else a.extras().set(name, value);
            return;
        }
        case Kind::Vector: {
            auto& v = *target.asVector();
            if (name == "length") v.setLength(value.toUInt32());
            else if (auto i = parseIndex(name)) v.set(*i, value);
            else throw ReferenceError("cannot create property " + std::string(name) + " on " + v.className());
            return;
        }
        case Kind::Instance: {
            auto& r = *target.asInstance();
            if (const auto* p = r.classRecord().findProperty(name)) {
                // Raising here keeps a read-only name from falling through to the extras, where
                // the value would be stored but never read, since lookups find the declared
                // property first.
                if (!p->writable())
                    throw ReferenceError("property " + std::string(name) + " of " + r.classRecord().qualifiedName() +
                                         " is read-only");
                p->set(r, value);
                return;
            }
            if (Object* extras = r.extras()) {
                extras->set(name, value);
                return;
            }
            // Reached when the class is not open and does not declare the name.
            throw ReferenceError("cannot create property " + std::string(name) + " on " +
                                 r.classRecord().qualifiedName());
        }
        default:
            throw TypeError("cannot set property " + std::string(name) + " of " + qualifiedClassName(target));
    }
}

Value callMethod(const Value& target, std::string_view name, std::span<const Value> args) {
    if (target.isInstance()) {
        auto& r = *target.asInstance();
        // A declared method wins over a function stored in a property of the same name.
        if (const auto* m = r.classRecord().findMethod(name)) return m->call(r, args);
    }
    // Any other callable is a function held as a value, such as an entry of a plain object or an
    // extra of an instance. It receives the arguments only; the target is not passed on.
    Value f = getProperty(target, name);
    if (f.isFunction()) return f.asFunction()->call(args);
    // A null target also ends here, because reading a property from it raises nothing; the message
    // then ends in "is not a function of null".
    throw TypeError(std::string(name) + " is not a function of " + qualifiedClassName(target));
}

std::vector<Object::Entry> entriesOf(const Value& target) {
    std::vector<Object::Entry> out;
    // Takes a null pointer, since arrays may have no extras and closed classes have none.
    auto addExtras = [&](const Object* extras) {
        if (extras)
            for (const auto& e : extras->entries()) out.push_back(e);
    };
    switch (target.kind()) {
        case Kind::Object: return target.asObject()->entries();
        case Kind::Array: {
            const auto& a = *target.asArray();
            // Elements come before named extras: an array of "a" and "b" gives the entries "0" and
            // "1", then its extras.
            for (size_t i = 0; i < a.length(); ++i) out.emplace_back(std::to_string(i), a.get(i));
            addExtras(a.extrasIfAny());
            break;
        }
        case Kind::Vector: {
            const auto& v = *target.asVector();
            for (size_t i = 0; i < v.length(); ++i) out.emplace_back(std::to_string(i), v.get(i));
            break;
        }
        // Declared properties are left out; ClassRecord::allProperties() lists those.
        case Kind::Instance: addExtras(target.asInstance()->extras()); break;
        default: break;
    }
    return out;
}

void applyConfig(const Value& target, const Value& config) {
    // A missing config leaves the target as it is, so callers need not test for one.
    if (!target.isInstance() || config.isNullish()) return;
    const ClassRecord& cls = target.asInstance()->classRecord();
    // The entries are a copy, so a setter that changes the config does not disturb the loop.
    for (const auto& [name, value] : entriesOf(config)) {
        const PropertyRecord* p = cls.findProperty(name);
        // Unknown and read-only names are skipped silently, where setProperty() would raise for a
        // read-only one. Extras are not filled either, even when the class is open.
        if (p && p->writable()) p->set(*target.asInstance(), value);
    }
}

}  // namespace platform
