#pragma once
// Helpers over dynamic objects: dotted-path reads, copying entries onto
// properties, merging, class names, deep copies, shallow comparison, dumps.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Containers.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/core/Value.hpp"

namespace ketrane::utils {

class ObjectCore {
public:
    // The value at a path of names separated by "."; null when any step is
    // missing or lands on null.
    static platform::Value getValue(const platform::Value& obj, std::string_view expression);
    // Debug dump: the qualified class name, then one line per entry.
    static void traceProps(const platform::Value& obj);
    // A new map holding every entry of obj under the same key. Keys are
    // texts, so holding them weakly changes nothing; the flag is accepted.
    static std::shared_ptr<platform::Object> toDictionary(const platform::Value& obj, bool weakKeys = false);
    // A number, text, boolean, date or array.
    static bool isSimple(const platform::Value& object);
    // Assigns each entry of data that names a property of target; an
    // assignment that fails is skipped.
    static void setData(const platform::Value& target, const platform::Value& data);
    // Later objects win; a null or absent value removes the name.
    static std::shared_ptr<platform::Object> concatObjects(const std::vector<platform::Value>& objects);
    // "a.b::Point" as "a.b.Point".
    static std::string getClassPath(const platform::Value& target);
    // The part before the first "::", or the whole name.
    static std::string getPackage(const platform::Value& target);
    // The first "::" as "."; with simple, only what follows the last ".".
    static std::string getClassName(const platform::Value& obj, bool simple = false);
    // The class of target is exactly cls (a subclass does not count).
    static bool isExtended(const platform::Value& target, const platform::ClassRecord& cls);
    // A deep copy, or null when the value's class cannot be found by name.
    static platform::Value clone(const platform::Value& source);
    // Every entry name of either side holds loosely equal values on both.
    static bool isContentEqual(const platform::Value& a, const platform::Value& b);
    // As setData, but a failing assignment reaches the caller.
    static platform::Value setParams(const platform::Value& fromObj, const platform::Value& toObj);
    static void printObjToCode(const platform::Value& obj);
};

// A one-piece text rendering of a value for debugging; the empty text
// outside a debugging runtime.
std::string objToCode(const platform::Value& obj);

}  // namespace ketrane::utils
