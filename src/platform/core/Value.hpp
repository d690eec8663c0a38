#pragma once
// The dynamically typed value that the libraries pass around.
//
// Arrays, vectors, plain objects, instances and functions are reference
// kinds: copying a Value shares them, and strict equality compares identity.
// Texts are UTF-8; code that counts characters as 16-bit units converts at
// that spot (see Utf16.hpp).

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

class Array;
class Vector;
class Object;
class Reflected;
class Function;
class ClassRecord;

// Absent ("undefined") and null are distinct kinds.
struct Undefined {
    bool operator==(const Undefined&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};

// A point in time, in milliseconds since the Unix epoch (UTC). A value kind:
// dates compare and copy by their time.
struct Date {
    double time = 0;
    bool operator==(const Date&) const = default;
};

enum class Kind {
    Undefined,
    Null,
    Boolean,
    Int,       // 32-bit signed
    UInt,      // 32-bit unsigned
    Real,      // 64-bit IEEE
    Text,
    Date,
    Array,
    Vector,
    Object,
    Instance,  // of a reflected class
    Function,
    Class,     // a reflected class itself, as passed to construct()
};

class Value {
public:
    Value() = default;
    Value(Undefined) {}
    Value(Null) : v_(Null{}) {}
    Value(std::nullptr_t) : v_(Null{}) {}
    Value(bool b) : v_(b) {}
    Value(int32_t i) : v_(i) {}
    Value(uint32_t u) : v_(u) {}
    Value(double d) : v_(d) {}
    // Other integer types become reals, the way the runtime widens them.
    // (long, long long, int64_t: whichever of them are 64-bit types here.)
    template <std::integral T>
        requires(sizeof(T) == 8)
    Value(T i) : v_(static_cast<double>(i)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(Date d) : v_(d) {}
    Value(std::shared_ptr<Array> a);
    Value(std::shared_ptr<Vector> v);
    Value(std::shared_ptr<Object> o);
    Value(std::shared_ptr<Function> f);
    Value(const ClassRecord* c);
    // Any instance of a reflected class (a null pointer gives null).
    template <class T>
        requires std::is_base_of_v<Reflected, T>
    Value(std::shared_ptr<T> p) {
        if (p) v_ = std::static_pointer_cast<Reflected>(std::move(p));
        else v_ = Null{};
    }

    Kind kind() const;
    bool isUndefined() const { return kind() == Kind::Undefined; }
    bool isNull() const { return kind() == Kind::Null; }
    // Absent or null: the "no value" test the helpers use everywhere.
    bool isNullish() const { return isUndefined() || isNull(); }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isNumber() const;  // int, uint or real
    bool isText() const { return kind() == Kind::Text; }
    bool isDate() const { return kind() == Kind::Date; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isVector() const { return kind() == Kind::Vector; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isInstance() const { return kind() == Kind::Instance; }
    bool isFunction() const { return kind() == Kind::Function; }
    bool isClass() const { return kind() == Kind::Class; }
    // A reference kind: array, vector, object, instance or function.
    bool isReference() const;

    // Direct access; each throws TypeError when the kind differs.
    bool asBoolean() const;
    double asNumber() const;
    const std::string& asText() const;
    Date asDate() const;
    const std::shared_ptr<Array>& asArray() const;
    const std::shared_ptr<Vector>& asVector() const;
    const std::shared_ptr<Object>& asObject() const;
    const std::shared_ptr<Reflected>& asInstance() const;
    const std::shared_ptr<Function>& asFunction() const;
    const ClassRecord* asClass() const;

    // The instance as T, or null when this is no instance of T.
    template <class T>
    std::shared_ptr<T> as() const {
        if (!isInstance()) return nullptr;
        return std::dynamic_pointer_cast<T>(asInstance());
    }

    // Conversions the runtime applies implicitly.
    double toNumber() const;
    int32_t toInt32() const;
    uint32_t toUInt32() const;
    bool toBoolean() const;
    std::string toString() const;

    // The address that identifies a reference kind (null for the others).
    const void* identity() const;

    // Strict equality (===): same kind and value; numbers of any numeric
    // kind compare by value (NaN equals nothing); references by identity.
    friend bool strictEquals(const Value& a, const Value& b);
    // Loose equality (==): as strict, but null equals absent, and a number,
    // text or boolean of different kinds compare as numbers.
    friend bool looseEquals(const Value& a, const Value& b);

private:
    std::variant<Undefined, Null, bool, int32_t, uint32_t, double, std::string, Date,
                 std::shared_ptr<Array>, std::shared_ptr<Vector>, std::shared_ptr<Object>,
                 std::shared_ptr<Reflected>, std::shared_ptr<Function>, const ClassRecord*>
        v_;
};

bool strictEquals(const Value& a, const Value& b);
bool looseEquals(const Value& a, const Value& b);

// The text form of a number: the shortest decimal that reads back as the
// same number, whole numbers without a point, NaN, Infinity, -Infinity;
// exponent form from 1e21 up and below 1e-6.
std::string numberToText(double d);

// A text read as a number: surrounding whitespace ignored, "" gives 0,
// decimal, exponent, "0x" hexadecimal, "Infinity"; anything else NaN.
double textToNumber(std::string_view text);

// A date as ISO 8601 text in UTC, such as "2026-12-23T04:10:15.000Z".
std::string dateToText(Date date);

// Truncation towards zero wrapped modulo 2^32, as the runtime converts reals
// to its 32-bit integers (NaN and infinities give 0).
int32_t toInt32(double d);
uint32_t toUInt32(double d);

}  // namespace platform
