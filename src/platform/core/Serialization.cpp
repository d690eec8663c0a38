/*
 * Turns a value tree into tagged bytes and rebuilds an equal tree from them. Writer and Reader are
 * mirror images: a change to the layout or order on one side must be made on the other. Both
 * number reference values in the order they are first met, a container before its members, so that
 * a back reference needs only an index. Writer keeps those numbers by address, Reader as a list of
 * the values made so far. Deep copying is simply one pass through both.
 */
#include "platform/core/Serialization.hpp"

#include <cstring>
#include <unordered_map>

#include "platform/core/Containers.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Reflection.hpp"

namespace platform {

namespace {

// The enumerator's number is the byte in the buffer, so inserting or reordering entries changes
// the meaning of bytes already written. New tags belong at the end.
enum Tag : uint8_t {
    T_UNDEFINED,
    T_NULL,
    T_FALSE,
    T_TRUE,
    T_INT,
    T_UINT,
    T_REAL,
    T_TEXT,
    T_DATE,
    T_REFERENCE,  // a reference kind written before, by its index
    T_ARRAY,
    T_VECTOR,
    T_OBJECT,
    T_INSTANCE,
};

class Writer {
public:
    std::vector<uint8_t> out;

    void value(const Value& v) {
        // Functions count as references but are written as T_UNDEFINED. They must not take an
        // index here, because Reader registers nothing for that tag and all later indices would
        // shift.
        if (v.isReference() && !v.isFunction()) {
            // The entry is made before the members are written, which ends recursion on cycles. An
            // array whose only item is itself gets index 0, and its item is written as T_REFERENCE
            // 0.
            auto [it, fresh] = seen_.try_emplace(v.identity(), static_cast<uint32_t>(seen_.size()));
            if (!fresh) {
                byte(T_REFERENCE);
                u32(it->second);
                return;
            }
        }
        switch (v.kind()) {
            case Kind::Undefined:
            case Kind::Function:
            case Kind::Class: byte(T_UNDEFINED); break;
            case Kind::Null: byte(T_NULL); break;
            case Kind::Boolean: byte(v.asBoolean() ? T_TRUE : T_FALSE); break;
            case Kind::Int: byte(T_INT), u32(static_cast<uint32_t>(v.toInt32())); break;
            case Kind::UInt: byte(T_UINT), u32(v.toUInt32()); break;
            case Kind::Real: byte(T_REAL), real(v.asNumber()); break;
            case Kind::Text: byte(T_TEXT), text(v.asText()); break;
            case Kind::Date: byte(T_DATE), real(v.asDate().time); break;
            case Kind::Array: array(*v.asArray()); break;
            case Kind::Vector: vector(*v.asVector()); break;
            case Kind::Object: byte(T_OBJECT), entries(v.asObject()->entries()); break;
            case Kind::Instance: instance(*v.asInstance()); break;
        }
    }

private:
    void byte(uint8_t b) { out.push_back(b); }
    // Lowest byte first whatever the machine's own order: 258 becomes 02 01 00 00. Negative Int
    // values pass through as their two's complement bits, so -1 is FF FF FF FF.
    void u32(uint32_t n) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    }
    void real(double d) {
        uint64_t bits;
        // Copying the bit pattern keeps NaN, the infinities and negative zero exactly, which a
        // trip through text would not guarantee.
        std::memcpy(&bits, &d, sizeof bits);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    void text(const std::string& s) {
        // The length counts bytes, not characters.
        u32(static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void entries(const std::vector<Object::Entry>& list) {
        u32(static_cast<uint32_t>(list.size()));
        for (const auto& [name, member] : list) text(name), value(member);
    }
    void array(const Array& a) {
        byte(T_ARRAY);
        u32(static_cast<uint32_t>(a.length()));
        for (const auto& item : a.items()) value(item);
        // The list of extras is written even when there are none, as a zero count, because Reader
        // expects it after the items.
        entries(a.extrasIfAny() ? a.extrasIfAny()->entries() : std::vector<Object::Entry>{});
    }
    void vector(const Vector& v) {
        byte(T_VECTOR);
        byte(static_cast<uint8_t>(v.elementType()));
        u32(static_cast<uint32_t>(v.length()));
        for (const auto& item : v.items()) value(item);
    }
    void instance(const Reflected& r) {
        byte(T_INSTANCE);
        text(r.classRecord().qualifiedName());
        std::vector<Object::Entry> props;
        // Read-only properties are left out, since reading back assigns members by name and could
        // not set them.
        for (const PropertyRecord* p : r.classRecord().allProperties())
            if (p->writable()) props.emplace_back(p->name, p->get(r));
        entries(props);
        // A second list follows the properties, and Reader.instance() reads exactly two.
        entries(r.extras() ? r.extras()->entries() : std::vector<Object::Entry>{});
    }

    std::unordered_map<const void*, uint32_t> seen_;
};

class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : in_(in) {}

    Value value() {
        switch (byte()) {
            case T_UNDEFINED: return Value();
            case T_NULL: return Value(Null{});
            case T_FALSE: return Value(false);
            case T_TRUE: return Value(true);
            case T_INT: return Value(static_cast<int32_t>(u32()));
            case T_UINT: return Value(u32());
            case T_REAL: return Value(real());
            case T_TEXT: return Value(text());
            case T_DATE: return Value(Date{real()});
            case T_REFERENCE: {
                // The index may name a container that is still being filled; that is how a cycle
                // closes.
                uint32_t i = u32();
                if (i >= seen_.size()) fail("reference to an unknown value");
                return seen_[i];
            }
            case T_ARRAY: return array();
            case T_VECTOR: return vector();
            case T_OBJECT: {
                auto obj = makeObject();
                // Registered before its entries are read, to match the point where Writer took the
                // index. Later registration would number nested containers first and leave an
                // inner reference to this object unknown.
                seen_.emplace_back(obj);
                readEntries([&](const std::string& name, const Value& v) { obj->set(name, v); });
                return Value(obj);
            }
            case T_INSTANCE: return instance();
            default: fail("unknown tag");
        }
    }

    bool atEnd() const { return pos_ == in_.size(); }

private:
    [[noreturn]] void fail(const char* why) { throw Error(std::string("malformed serialised value: ") + why); }
    uint8_t byte() {
        if (pos_ >= in_.size()) fail("truncated");
        return in_[pos_++];
    }
    uint32_t u32() {
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(byte()) << (8 * i);
        return n;
    }
    double real() {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(byte()) << (8 * i);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::string text() {
        uint32_t n = u32();
        // Comparing with the bytes left, rather than adding n to pos_, cannot overflow.
        if (n > in_.size() - pos_) fail("truncated text");
        std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
        pos_ += n;
        return s;
    }
    // A count never exceeds the bytes left, so a corrupt count cannot make
    // us reserve gigabytes.
    uint32_t count() {
        // The limit fits each use, because an item takes at least its tag byte and an entry at
        // least five bytes: four for the name's length and one tag.
        uint32_t n = u32();
        if (n > in_.size() - pos_) fail("count beyond the buffer");
        return n;
    }
    template <class F>
    void readEntries(F&& put) {
        uint32_t n = count();
        for (uint32_t i = 0; i < n; ++i) {
            std::string name = text();
            put(name, value());
        }
    }
    Value array() {
        auto arr = makeArray();
        seen_.emplace_back(arr);
        uint32_t n = count();
        for (uint32_t i = 0; i < n; ++i) arr->push(value());
        readEntries([&](const std::string& name, const Value& v) { arr->extras().set(name, v); });
        return Value(arr);
    }
    Value vector() {
        uint8_t type = byte();
        // Checked before the cast, so a byte above ElementType::Real is rejected instead of
        // becoming an element type.
        if (type > static_cast<uint8_t>(ElementType::Real)) fail("unknown vector element type");
        auto vec = makeVector(static_cast<ElementType>(type));
        seen_.emplace_back(vec);
        uint32_t n = count();
        for (uint32_t i = 0; i < n; ++i) vec->push(value());
        return Value(vec);
    }
    // An instance comes back as its class when that can be found and made
    // without arguments; otherwise as a plain object with the same members.
    Value instance() {
        std::string className = text();
        const ClassRecord* cls = classByName(className);
        // Only setProperty is guarded below; an exception from the constructor ends the whole
        // read.
        Value made = cls && cls->canConstruct() ? cls->construct() : Value(makeObject());
        // The stand-alone object used for an unknown class takes the index just the same, so later
        // references still line up.
        seen_.push_back(made);
        auto put = [&](const std::string& name, const Value& v) {
            try {
                // The member's value has been read completely by now, so dropping it leaves the
                // position right for the next one. Errors in the bytes themselves arise outside
                // this try and still reach the caller.
                setProperty(made, name, v);
            } catch (const Error&) {
                // A member the class no longer accepts is dropped.
            }
        };
        readEntries(put);
        readEntries(put);
        return made;
    }

    std::span<const uint8_t> in_;
    size_t pos_ = 0;
    std::vector<Value> seen_;
};

}  // namespace

std::vector<uint8_t> serialize(const Value& value) {
    // A member of a local is not moved by a plain return, so without std::move the buffer would be
    // copied.
    Writer w;
    w.value(value);
    return std::move(w.out);
}

Value deserialize(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    Value v = r.value();
    if (!r.atEnd()) throw Error("malformed serialised value: trailing bytes");
    return v;
}

// References shared inside the value stay shared inside the copy, but none lead back to the
// source. Functions and classes turn into undefined, and read-only properties hold whatever the
// new instance's constructor gave them.
Value deepCopy(const Value& value) { return deserialize(serialize(value)); }

}  // namespace platform
