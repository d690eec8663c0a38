/*
 * Implements the dynamic value: checked access, loose conversion, comparison, and the number and
 * date text forms behind them. The as- accessors demand the exact kind and raise TypeError
 * otherwise, while the to- conversions accept other kinds and fall back on the text form for
 * references. Loose equality builds on those conversions, strict equality on kinds and addresses.
 * The free functions at the end do the actual parsing, formatting and 32-bit wrapping.
 */
#include "platform/core/Value.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"
#include <ctime>
#include "platform/core/Errors.hpp"
#include "platform/core/Reflection.hpp"

namespace platform {

// A null pointer becomes Kind::Null in this and the next four constructors, so a value built here
// as an array, object or the like has something to point to, and toString() can dereference it
// unchecked.
Value::Value(std::shared_ptr<Array> a) {
    if (a) v_ = std::move(a);
    else v_ = Null{};
}
Value::Value(std::shared_ptr<Vector> v) {
    if (v) v_ = std::move(v);
    else v_ = Null{};
}
Value::Value(std::shared_ptr<Object> o) {
    if (o) v_ = std::move(o);
    else v_ = Null{};
}
Value::Value(std::shared_ptr<Function> f) {
    if (f) v_ = std::move(f);
    else v_ = Null{};
}
Value::Value(const ClassRecord* c) {
    if (c) v_ = c;
    else v_ = Null{};
}

// Relies on the Kind enumerators standing in the same order as the alternatives of v_. Reordering
// one alone would mislabel values.
Kind Value::kind() const { return static_cast<Kind>(v_.index()); }

bool Value::isNumber() const {
    Kind k = kind();
    return k == Kind::Int || k == Kind::UInt || k == Kind::Real;
}

// Class is not included, though identity() does give an address for it.
bool Value::isReference() const {
    switch (kind()) {
        case Kind::Array:
        case Kind::Vector:
        case Kind::Object:
        case Kind::Instance:
        case Kind::Function: return true;
        default: return false;
    }
}

namespace {
// Being noreturn, it lets asNumber() end its switch without a return value.
[[noreturn]] void wrongKind(const Value& v, const char* wanted) {
    throw TypeError("expected " + std::string(wanted) + ", got " + qualifiedClassName(v));
}
}  // namespace

bool Value::asBoolean() const {
    if (!isBoolean()) wrongKind(*this, "Boolean");
    return std::get<bool>(v_);
}
// Accepts the three numeric kinds only; text and booleans need toNumber(). Both integer kinds fit
// a double exactly.
double Value::asNumber() const {
    switch (kind()) {
        case Kind::Int: return std::get<int32_t>(v_);
        case Kind::UInt: return std::get<uint32_t>(v_);
        case Kind::Real: return std::get<double>(v_);
        default: wrongKind(*this, "Number");
    }
}
// The returned reference points into this value and lasts only as long as the value holds its
// text.
const std::string& Value::asText() const {
    if (!isText()) wrongKind(*this, "String");
    return std::get<std::string>(v_);
}
Date Value::asDate() const {
    if (!isDate()) wrongKind(*this, "Date");
    return std::get<Date>(v_);
}
const std::shared_ptr<Array>& Value::asArray() const {
    if (!isArray()) wrongKind(*this, "Array");
    return std::get<std::shared_ptr<Array>>(v_);
}
const std::shared_ptr<Vector>& Value::asVector() const {
    if (!isVector()) wrongKind(*this, "Vector");
    return std::get<std::shared_ptr<Vector>>(v_);
}
const std::shared_ptr<Object>& Value::asObject() const {
    if (!isObject()) wrongKind(*this, "Object");
    return std::get<std::shared_ptr<Object>>(v_);
}
const std::shared_ptr<Reflected>& Value::asInstance() const {
    if (!isInstance()) wrongKind(*this, "an instance");
    return std::get<std::shared_ptr<Reflected>>(v_);
}
const std::shared_ptr<Function>& Value::asFunction() const {
    if (!isFunction()) wrongKind(*this, "Function");
    return std::get<std::shared_ptr<Function>>(v_);
}
const ClassRecord* Value::asClass() const {
    if (!isClass()) wrongKind(*this, "Class");
    return std::get<const ClassRecord*>(v_);
}

// Undefined gives NaN but null gives 0. Kinds without a number of their own are parsed from their
// text, so a plain object, "[object Object]", gives NaN.
double Value::toNumber() const {
    switch (kind()) {
        case Kind::Undefined: return std::nan("");
        case Kind::Null: return 0;
        case Kind::Boolean: return std::get<bool>(v_) ? 1 : 0;
        case Kind::Int:
        case Kind::UInt:
        case Kind::Real: return asNumber();
        case Kind::Text: return textToNumber(std::get<std::string>(v_));
        case Kind::Date: return std::get<Date>(v_).time;
        default: return textToNumber(toString());
    }
}

int32_t Value::toInt32() const {
    if (kind() == Kind::Int) return std::get<int32_t>(v_);
    // The qualifier is needed because the member of the same name hides the free function. A UInt
    // of 4294967295 wraps to -1.
    return platform::toInt32(toNumber());
}

uint32_t Value::toUInt32() const {
    if (kind() == Kind::UInt) return std::get<uint32_t>(v_);
    return platform::toUInt32(toNumber());
}

bool Value::toBoolean() const {
    switch (kind()) {
        case Kind::Undefined:
        case Kind::Null: return false;
        case Kind::Boolean: return std::get<bool>(v_);
        case Kind::Int:
        case Kind::UInt:
        case Kind::Real: {
            double d = asNumber();
            return d != 0 && !std::isnan(d);
        }
        // Only the empty text is false; "0" and "false" are both true.
        case Kind::Text: return !std::get<std::string>(v_).empty();
        default: return true;
    }
}

std::string Value::toString() const {
    switch (kind()) {
        case Kind::Undefined: return "undefined";
        case Kind::Null: return "null";
        case Kind::Boolean: return std::get<bool>(v_) ? "true" : "false";
        case Kind::Int: return std::to_string(std::get<int32_t>(v_));
        case Kind::UInt: return std::to_string(std::get<uint32_t>(v_));
        case Kind::Real: return numberToText(std::get<double>(v_));
        case Kind::Text: return std::get<std::string>(v_);
        case Kind::Date: return dateToText(std::get<Date>(v_));
        case Kind::Array: return std::get<std::shared_ptr<Array>>(v_)->join(",");
        case Kind::Vector: return std::get<std::shared_ptr<Vector>>(v_)->join(",");
        case Kind::Object: return "[object Object]";
        case Kind::Instance: return std::get<std::shared_ptr<Reflected>>(v_)->toString();
        case Kind::Function: return "function Function() {}";
        case Kind::Class: return "[class " + std::string(std::get<const ClassRecord*>(v_)->shortName()) + "]";
    }
    return {};
}

// Gives null for kinds without an address, so two unrelated numbers would share it. Callers check
// the kind first, as strictEquals() does.
const void* Value::identity() const {
    switch (kind()) {
        case Kind::Array: return std::get<std::shared_ptr<Array>>(v_).get();
        case Kind::Vector: return std::get<std::shared_ptr<Vector>>(v_).get();
        case Kind::Object: return std::get<std::shared_ptr<Object>>(v_).get();
        case Kind::Instance: return std::get<std::shared_ptr<Reflected>>(v_).get();
        case Kind::Function: return std::get<std::shared_ptr<Function>>(v_).get();
        case Kind::Class: return std::get<const ClassRecord*>(v_);
        default: return nullptr;
    }
}

bool strictEquals(const Value& a, const Value& b) {
    // Comes before the kind test so that Int 1, UInt 1 and Real 1 are equal to each other.
    if (a.isNumber() && b.isNumber()) return a.asNumber() == b.asNumber();  // NaN != NaN
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Kind::Undefined:
        case Kind::Null: return true;
        case Kind::Boolean: return a.asBoolean() == b.asBoolean();
        case Kind::Text: return a.asText() == b.asText();
        case Kind::Date: return a.asDate() == b.asDate();
        case Kind::Function:
            // The same method of the same object, however often it was taken.
            return a.identity() == b.identity() || a.asFunction()->callback() == b.asFunction()->callback();
        // Arrays, vectors, objects, instances and classes are equal only when they are the same
        // one; equal contents do not count.
        default: return a.identity() == b.identity();
    }
}

namespace {
bool isPrimitive(const Value& v) {
    return v.isNumber() || v.isText() || v.isBoolean() || v.isDate();
}
}  // namespace

bool looseEquals(const Value& a, const Value& b) {
    // Settled first so that null and undefined equal each other and nothing else. Left to the
    // numeric comparison, null would equal 0.
    if (a.isNullish() || b.isNullish()) return a.isNullish() && b.isNullish();
    if (a.isNumber() && b.isNumber()) return a.asNumber() == b.asNumber();
    if (a.kind() == b.kind()) return strictEquals(a, b);
    // Only differing kinds get here, so comparing as numbers does not affect two texts. "1" equals
    // true, as both convert to 1.
    if (isPrimitive(a) && isPrimitive(b)) return a.toNumber() == b.toNumber();
    // An object against a simple value: the object by its text form, then
    // as above.
    if (a.isReference() && isPrimitive(b)) return looseEquals(Value(a.toString()), b);
    // The recursion goes one level deep, because the reference has become a text and both sides
    // are then primitive.
    if (isPrimitive(a) && b.isReference()) return looseEquals(a, Value(b.toString()));
    // Left over are two references of different kinds, and a class against anything but a class or
    // a nullish value.
    return false;
}

std::string dateToText(Date date) {
    // NaN and the infinities must stop here, as converting them to an integer time below is
    // undefined.
    if (!std::isfinite(date.time)) return "Invalid Date";
    double ms = std::floor(date.time);
    // Rounding down rather than toward zero keeps the milliseconds in 0 to 999 before 1970 as
    // well. A time of -1 gives second -1 and 999 ms, so 1969-12-31T23:59:59.999Z.
    std::time_t secs = static_cast<std::time_t>(std::floor(ms / 1000));
    int millis = static_cast<int>(ms - static_cast<double>(secs) * 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[80];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, millis);
    return out;
}

// Wraps first and then reinterprets the bits: 2147483648 becomes -2147483648.
int32_t toInt32(double d) { return static_cast<int32_t>(toUInt32(d)); }

uint32_t toUInt32(double d) {
    if (!std::isfinite(d)) return 0;
    double t = std::trunc(d);
    // Reduces modulo 2^32, since casting a double outside the target's range is undefined:
    // 4294967298 becomes 2. The remainder keeps the sign of t, so -1 stays -1 and the next line
    // lifts it to 4294967295.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<uint32_t>(m);
}

std::string numberToText(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // Covers negative zero too, which therefore loses its sign.
    if (d == 0) return "0";
    std::string sign = d < 0 ? "-" : "";
    d = std::fabs(d);
    // Shortest round-trip digits and the decimal exponent, then the layout.
    char buf[64];
    // With no precision given, to_chars writes the fewest digits that read back as the same
    // double. 123.45 gives "1.2345e+02", so digits is "12345", n is 3 and k is 5.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    size_t ePos = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.') digits += sci[i];
    int n = std::atoi(sci.c_str() + ePos + 1) + 1;  // position of the decimal point
    int k = static_cast<int>(digits.size());
    std::string out;
    // Whole numbers, padded with zeros: 1500 has digits "15" and n = 4, so two zeros follow. From
    // 1e21 on, n is 22 and the exponent form takes over.
    if (k <= n && n <= 21) {
        out = digits + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: "12345" with n = 3 gives "123.45".
        out = digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.00015 has n = -3, so three zeros stand between the point and "15".
        out = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        // One digit goes before the point, so the exponent is n - 1: 1.5e-7 has n = -6 and prints
        // "1.5e-7". A single digit gets no point.
        int e = n - 1;
        out = digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += e < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(e));
    }
    return sign + out;
}

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

// Parses the whole text or gives NaN; surrounding white space is ignored.
double textToNumber(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    std::string_view t = text.substr(b, e - b);
    // Empty or blank text counts as 0, not NaN.
    if (t.empty()) return 0;
    // A bare "0x" is too short for this branch and ends as NaN in the decimal scan. So does a
    // signed form such as "-0x10".
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        double v = 0;
        for (char c : t.substr(2)) {
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return std::nan("");
            // Accumulating in a double avoids integer overflow on long inputs. "0x1F" gives 1 * 16
            // + 15 = 31.
            v = v * 16 + digit;
        }
        return v;
    }
    std::string_view body = t;
    bool negative = false;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Matched by exact spelling, and before the digit scan, which would reject it.
    if (body == "Infinity") return negative ? -INFINITY : INFINITY;
    // Only a plain decimal with optional fraction and exponent is a number.
    size_t i = 0, intDigits = 0, fracDigits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++intDigits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++fracDigits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." and a lone
    // sign do not.
    if (intDigits + fracDigits == 0) return std::nan("");
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        size_t j = i + 1;
        if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j, ++expDigits;
        // An exponent mark needs digits, so "1e" and "1e+" are NaN.
        if (expDigits == 0) return std::nan("");
        i = j;
    }
    // Any leftover character spoils the number, so "12px" is NaN; strtod alone would accept its
    // leading 12.
    if (i != body.size()) return std::nan("");
    // strtod needs a terminated string, which a view does not promise. The copy is of t, not body,
    // so the sign is included.
    std::string s(t);
    return std::strtod(s.c_str(), nullptr);
}

}  // namespace platform
