/*
 * Keeps a map from key to value and its mirror from value to key, so an entry can be found or
 * removed from either side. Each direction is a KeyMap, which reduces a dynamic value to an Id and
 * files a Slot under it. Setting and deleting have to touch both maps, reading the old partner
 * from one before changing the other.
 */
#include "ketrane/utils/RevDictionary.hpp"

#include <cmath>

#include "platform/core/Debug.hpp"

namespace ketrane::utils {

using platform::Kind;
using platform::Value;

namespace {
// The text says that complex objects are not supported as keys through this method: by-name access
// always builds a text key.
constexpr const char* NAME_ACCESS_NOTE = "注意：使用此方法将不支持复杂对象作为键";
}

// --- One direction --------------------------------------------------------------

RevDictionary::KeyMap::Id RevDictionary::KeyMap::idOf(const Value& key) {
    Id id;
    // The kind is part of the Id, so the number 1, the text "1" and true stay three different
    // keys.
    id.kind = static_cast<int>(key.kind());
    if (key.isNumber()) {
        id.kind = static_cast<int>(Kind::Real);  // 1, 1u and 1.0 are one key
        const double n = key.toNumber();
        // NaN compares false even with itself, so as a number it could not be ordered or found
        // again.
        if (std::isnan(n)) id.text = "NaN";  // ordered like any other key
        else id.number = n;
    } else if (key.isBoolean()) {
        id.number = key.asBoolean() ? 1 : 0;
    } else if (key.isText()) {
        id.text = key.asText();
    } else if (key.isDate()) {
        id.number = key.asDate().time;
    } else if (key.isClass()) {
        id.address = key.asClass();
    } else {
        // Such keys go by identity, not content: two arrays with equal items are two keys.
        id.address = key.identity();
    }
    return id;
}

RevDictionary::KeyMap::WeakRef RevDictionary::KeyMap::weakRefOf(const Value& key) {
    switch (key.kind()) {
        case Kind::Array: return std::weak_ptr<platform::Array>(key.asArray());
        case Kind::Vector: return std::weak_ptr<platform::Vector>(key.asVector());
        case Kind::Object: return std::weak_ptr<platform::Object>(key.asObject());
        case Kind::Instance: return std::weak_ptr<platform::Reflected>(key.asInstance());
        case Kind::Function: return std::weak_ptr<platform::Function>(key.asFunction());
        // Plain values have no owner that can expire, so their slots never count as dead.
        default: return std::monostate{};
    }
}

bool RevDictionary::KeyMap::Slot::dead() const {
    return std::visit(
        [](const auto& ref) {
            if constexpr (std::is_same_v<std::decay_t<decltype(ref)>, std::monostate>) return false;
            else return ref.expired();
        },
        weakKey);
}

void RevDictionary::KeyMap::dropDead() {
    // _strongKeys needs no sweep: it is filled only when the map is not weak, and slots there hold
    // no weak reference.
    std::erase_if(_slots, [](const auto& entry) { return entry.second.dead(); });
}

Value RevDictionary::KeyMap::get(const Value& key) const {
    auto it = _slots.find(idOf(key));
    // A dead key's address may have been reused by the object asked about.
    if (it == _slots.end() || it->second.dead()) return Value();
    return it->second.value;
}

void RevDictionary::KeyMap::set(const Value& key, const Value& value) {
    dropDead();
    const Id id = idOf(key);
    _slots[id] = Slot{_weak ? weakRefOf(key) : WeakRef{}, value};
    // The Id holds a bare address, so a strong map keeps the key object alive; otherwise the
    // address could be reused by another object.
    if (!_weak && key.isReference()) _strongKeys[id] = key;
}

void RevDictionary::KeyMap::remove(const Value& key) {
    const Id id = idOf(key);
    _slots.erase(id);
    _strongKeys.erase(id);
}

// --- Both directions ------------------------------------------------------------

void RevDictionary::setValue(const Value& key, const Value& value) {
    const Value current = _dic.get(key);
    // After a is changed from 1 to 2, the value 1 must no longer lead to a. Removing before adding
    // also matters when the same value is set again, as the reverse order would erase the new
    // entry.
    if (!current.isUndefined()) _revDic.remove(current);
    _dic.set(key, value);
    _revDic.set(value, key);
}

void RevDictionary::deleteKey(const Value& key) {
    const Value current = _dic.get(key);
    if (!current.isUndefined()) _revDic.remove(current);
    _dic.remove(key);
}

void RevDictionary::deleteValue(const Value& value) {
    // The key has to be read before the reverse entry goes, as it is the only way from the value
    // to its entry in _dic.
    const Value key = _revDic.get(value);
    if (!key.isUndefined()) _dic.remove(key);
    _revDic.remove(value);
}

Value RevDictionary::getByName(std::string_view name) const {
    platform::trace{NAME_ACCESS_NOTE};
    return getValue(Value(name));
}

void RevDictionary::setByName(std::string_view name, const Value& value) {
    platform::trace{NAME_ACCESS_NOTE};
    setValue(Value(name), value);
}

}  // namespace ketrane::utils
