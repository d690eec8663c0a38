/*
 * Reads, copies, merges, compares and prints values whose type is known only at run time, going
 * through the platform's reflection calls. The helpers keep no state between calls. The class name
 * helpers all rework one qualified name, while objToCode recurses through joinRendered and
 * renderEntries, which call it again for each nested value.
 */
#include "ketrane/utils/ObjectCore.hpp"

#include "platform/core/Debug.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Serialization.hpp"

namespace ketrane::utils {

using platform::Value;

// For "a.b" on {a: {b: 5}}, the first pass takes "a" and sets start to 2; the second finds no
// further dot, takes "b" and returns 5. An empty expression still makes one pass and looks for a
// property with an empty name.
Value ObjectCore::getValue(const Value& obj, std::string_view expression) {
    if (obj.isNullish()) return Value(platform::Null{});
    Value current = obj;
    size_t start = 0;
    while (true) {
        size_t dot = expression.find('.', start);
        std::string_view name = expression.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // The null test comes first, so a path that goes on past a null value ends here without
        // asking null for a property.
        if (current.isNullish() || !platform::hasProperty(current, name)) return Value(platform::Null{});
        current = platform::getProperty(current, name);
        if (dot == std::string_view::npos) return current;
        start = dot + 1;
    }
}

void ObjectCore::traceProps(const Value& obj) {
    platform::trace(qualifiedClassName(obj));
    // The class name is traced in every runtime, the entries only in a debugging one.
    if (!platform::isDebugging()) return;
    for (const auto& [name, value] : platform::entriesOf(obj))
        platform::debugLine(name + " : String = " + value.toString());
}

std::shared_ptr<platform::Object> ObjectCore::toDictionary(const Value& obj, bool /*weakKeys*/) {
    auto out = platform::makeObject();
    // Only the top level is walked; nested objects are not turned into maps of their own.
    for (const auto& [name, value] : platform::entriesOf(obj)) out->set(name, value);
    return out;
}

bool ObjectCore::isSimple(const Value& object) {
    return object.isNumber() || object.isText() || object.isBoolean() || object.isDate() || object.isArray();
}

void ObjectCore::setData(const Value& target, const Value& data) {
    if (data.isNullish()) return;
    for (const auto& [name, value] : platform::entriesOf(data)) {
        // Names the target lacks are skipped, so data cannot add new entries to it.
        if (!platform::hasProperty(target, name)) continue;
        // The try sits inside the loop so that one failed assignment does not stop the rest. Only
        // platform::Error is caught; other exceptions reach the caller.
        try {
            platform::setProperty(target, name, value);
        } catch (const platform::Error&) {
            // A read-only property or a value of the wrong kind: take the next.
        }
    }
}

std::shared_ptr<platform::Object> ObjectCore::concatObjects(const std::vector<Value>& objects) {
    auto result = platform::makeObject();
    for (const auto& obj : objects)
        for (const auto& [name, value] : platform::entriesOf(obj)) {
            // Merging {a: 1, b: 2} with {a: null, c: 3} gives {b: 2, c: 3}. A still later object
            // may bring a back, so the order of the list matters.
            if (value.isNullish()) result->remove(name);
            else result->set(name, value);
        }
    return result;
}

namespace {
std::string replaceFirst(std::string text, std::string_view from, std::string_view to) {
    auto p = text.find(from);
    if (p != std::string::npos) text.replace(p, from.size(), to);
    return text;
}
}  // namespace

std::string ObjectCore::getClassPath(const Value& target) {
    std::string name = qualifiedClassName(target);
    // The search resumes just after the dot it wrote: "a::b::C" becomes "a.b::C", then "a.b.C".
    for (auto p = name.find("::"); p != std::string::npos; p = name.find("::", p + 1)) name.replace(p, 2, ".");
    return name;
}

std::string ObjectCore::getPackage(const Value& target) {
    std::string name = qualifiedClassName(target);
    auto p = name.find("::");
    return p == std::string::npos ? name : name.substr(0, p);
}

std::string ObjectCore::getClassName(const Value& obj, bool simple) {
    // "a.b::Point" becomes "a.b.Point", and with simple the text after the last dot, "Point", is
    // returned.
    std::string name = replaceFirst(qualifiedClassName(obj), "::", ".");
    if (!simple) return name;
    auto p = name.rfind('.');
    return p == std::string::npos ? name : name.substr(p + 1);
}

bool ObjectCore::isExtended(const Value& target, const platform::ClassRecord& cls) {
    return platform::classOf(target) == &cls;
}

Value ObjectCore::clone(const Value& source) {
    const platform::ClassRecord* cls = platform::classOf(source);
    // The name must lead back to the very same class record; a different class found under that
    // name also gives null.
    if (!cls || platform::classByName(cls->qualifiedName()) != cls) return Value(platform::Null{});
    return platform::deepCopy(source);
}

bool ObjectCore::isContentEqual(const Value& a, const Value& b) {
    auto sameUnder = [&](const std::string& name) {
        return looseEquals(platform::getProperty(a, name), platform::getProperty(b, name));
    };
    // Both sides are walked because a name present only in b would go unnoticed in a pass over a.
    // Two sides without entries count as equal, whatever their classes.
    for (const auto& side : {a, b})
        for (const auto& entry : platform::entriesOf(side))
            if (!sameUnder(entry.first)) return false;
    return true;
}

Value ObjectCore::setParams(const Value& fromObj, const Value& toObj) {
    // When an assignment throws, the entries already copied stay in toObj.
    for (const auto& [name, value] : platform::entriesOf(fromObj))
        if (platform::hasProperty(toObj, name)) platform::setProperty(toObj, name, value);
    return toObj;
}

void ObjectCore::printObjToCode(const Value& obj) { platform::trace(objToCode(obj)); }

namespace {
std::string shortClassName(const Value& v) {
    if (v.isVector()) return v.asVector()->className();
    return std::string(platform::classOf(v)->shortName());
}

std::string joinRendered(const std::vector<Value>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",";
        out += objToCode(items[i]);
    }
    return out;
}

std::string renderEntries(const Value& obj) {
    std::string out;
    bool first = true;
    for (const auto& [name, value] : platform::entriesOf(obj)) {
        if (!first) out += ",";
        first = false;
        out += name + ":" + objToCode(value);
    }
    return out;
}
}  // namespace

std::string objToCode(const Value& obj) {
    if (!platform::isDebugging() || obj.isNullish()) return "";
    if (obj.isNumber() || obj.isBoolean()) return obj.toString();
    if (obj.isText()) return "\"" + obj.asText() + "\"";
    // A null item renders as empty text but keeps its comma, so the array 1, null, 2 gives [1,,2]
    // and a carriage return. Nested arrays and vectors end with that return too.
    if (obj.isArray()) return "[" + joinRendered(obj.asArray()->items()) + "]\r";
    if (obj.isVector()) return shortClassName(obj) + "([" + joinRendered(obj.asVector()->items()) + "])\r";
    if (obj.isObject()) return "{" + renderEntries(obj) + "}";
    return shortClassName(obj) + "(" + renderEntries(obj) + ")";
}

}  // namespace ketrane::utils
