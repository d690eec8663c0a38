#pragma once
// A two-way map: a forward map from key to value and a reverse map from
// value to key. Keys of either map compare by identity for reference kinds
// (arrays, objects, instances, functions) and by value for numbers (of any
// numeric kind), texts, booleans and dates. With weak keys neither map
// keeps an object alive by using it as a key: an entry whose key has died
// is gone. The values are held as they are.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <string_view>
#include <variant>

#include "platform/core/Value.hpp"

namespace ketrane::utils {

class RevDictionary {
public:
    explicit RevDictionary(bool weakKeys = false) : _dic(weakKeys), _revDic(weakKeys) {}

    // Clears the reverse entry of the key's current value, sets the key to
    // the value and the reverse entry of the value to the key.
    void setValue(const platform::Value& key, const platform::Value& value);
    // Absent when the key has no entry.
    platform::Value getValue(const platform::Value& key) const { return _dic.get(key); }
    platform::Value getKey(const platform::Value& value) const { return _revDic.get(value); }
    platform::Value getRevValue(const platform::Value& value) const { return getKey(value); }
    // Removes the reverse entry of the key's value, then the key's entry.
    void deleteKey(const platform::Value& key);
    // Removes the forward entry of the value's key, then the value's entry.
    void deleteValue(const platform::Value& value);

    // Access through a plain name, as an object's named entries are read,
    // written and deleted. Reading and writing print a debug note that this
    // way cannot take objects as keys.
    platform::Value getByName(std::string_view name) const;
    void setByName(std::string_view name, const platform::Value& value);
    void deleteByName(std::string_view name) { deleteKey(platform::Value(name)); }

private:
    // One direction: keys held strongly or weakly, values strongly.
    class KeyMap {
    public:
        explicit KeyMap(bool weakKeys) : _weak(weakKeys) {}
        platform::Value get(const platform::Value& key) const;
        void set(const platform::Value& key, const platform::Value& value);
        void remove(const platform::Value& key);

    private:
        struct Id {
            int kind = 0;
            double number = 0;
            std::string text;
            const void* address = nullptr;
            // Spelled out: a defaulted <=> needs std::string's, which older libc++ lacks.
            bool operator<(const Id& o) const {
                return std::tie(kind, number, text, address) < std::tie(o.kind, o.number, o.text, o.address);
            }
            bool operator==(const Id&) const = default;
        };
        using WeakRef = std::variant<std::monostate, std::weak_ptr<platform::Array>, std::weak_ptr<platform::Vector>,
                                     std::weak_ptr<platform::Object>, std::weak_ptr<platform::Reflected>,
                                     std::weak_ptr<platform::Function>>;
        struct Slot {
            WeakRef weakKey;  // set for a reference key held weakly
            platform::Value value;
            bool dead() const;
        };
        static Id idOf(const platform::Value& key);
        static WeakRef weakRefOf(const platform::Value& key);
        void dropDead();

        bool _weak;
        std::map<Id, Slot> _slots;
        std::map<Id, platform::Value> _strongKeys;  // keeps the keys alive when not weak
    };

    KeyMap _dic;
    KeyMap _revDic;
};

}  // namespace ketrane::utils
