/*
 * Turns text into Values and back by two recursive walks over an ordered_json tree. Reading parses
 * the whole text first, then readValue picks a case by node type and comes back to itself through
 * readObject and readArray, one level deeper each time. Writing builds the tree with a Writer made
 * for that one call and dumps it at the end. The walks share the depth limit and the date tag.
 */
#include "platform/core/Json.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/Containers.hpp"
#include "platform/core/Errors.hpp"
#include "platform/core/Reflection.hpp"

namespace platform {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* DATE_TAG = "$date";
// Whole numbers below 2^53 are exact in a double and in an int64.
constexpr double EXACT_INTEGER_LIMIT = 9007199254740992.0;

// The root is depth 0, so with a limit of 512 depth 511 passes and 512 throws. Both walks recurse
// on the call stack, which this bounds.
void checkDepth(size_t depth, const char* who) {
    if (depth >= MAX_JSON_DEPTH) throw Error(std::string(who) + ": nested too deeply");
}

// --- Reading ----------------------------------------------------------------

Value readValue(const Json& json, size_t depth);

// The value's type counts too: {"$date": "today"} fails the last test and stays a plain object.
bool isDateTag(const Json& json) {
    if (json.size() != 1) return false;
    auto it = json.find(DATE_TAG);
    return it != json.end() && (it->is_number() || it->is_null());
}

Value readObject(const Json& json, size_t depth) {
    if (isDateTag(json)) {
        const Json& time = json.at(DATE_TAG);
        // NaN mirrors writeNumber, which writes an invalid date's time as null.
        return Date{time.is_null() ? std::numeric_limits<double>::quiet_NaN() : time.get<double>()};
    }
    auto object = makeObject();
    for (const auto& [key, item] : json.items()) object->set(key, readValue(item, depth + 1));
    return object;
}

Value readArray(const Json& json, size_t depth) {
    std::vector<Value> items;
    items.reserve(json.size());
    for (const Json& item : json) items.push_back(readValue(item, depth + 1));
    return makeArray(std::move(items));
}

Value readValue(const Json& json, size_t depth) {
    checkDepth(depth, "parseJson");
    switch (json.type()) {
        case Json::value_t::null: return Null{};
        case Json::value_t::boolean: return json.get<bool>();
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        // Integers beyond 2^53 round to a near double: 9007199254740993 reads as 9007199254740992.
        case Json::value_t::number_float: return json.get<double>();
        case Json::value_t::string: return json.get_ref<const std::string&>();
        case Json::value_t::array: return readArray(json, depth);
        case Json::value_t::object: return readObject(json, depth);
        default: return Value();
    }
}

// --- Writing ----------------------------------------------------------------

Json writeNumber(double d) {
    if (!std::isfinite(d)) return nullptr;
    // The limit also keeps the cast within int64. 3.0 is dumped as "3"; 2.5 and 1e300 stay
    // doubles.
    if (d == std::trunc(d) && std::fabs(d) < EXACT_INTEGER_LIMIT) return static_cast<int64_t>(d);
    return d;
}

// path_ belongs to one walk. A throw leaves its ids unpopped, which does no harm because toJson
// drops the Writer with it.
class Writer {
public:
    Json write(const Value& value) {
        switch (value.kind()) {
            case Kind::Undefined:
            case Kind::Null:
            case Kind::Function:
            case Kind::Class: return nullptr;
            case Kind::Boolean: return value.asBoolean();
            case Kind::Int:
            case Kind::UInt:
            case Kind::Real: return writeNumber(value.asNumber());
            case Kind::Text: return value.asText();
            case Kind::Date: return Json{{DATE_TAG, writeNumber(value.asDate().time)}};
            default: return writeReference(value);
        }
    }

private:
    // Reference kinds can contain themselves: track the ones being written.
    Json writeReference(const Value& value) {
        const void* id = value.identity();
        // Only the containers around this value are on the path, so in [b, b] the first b is
        // popped before the second is looked up.
        if (std::find(path_.begin(), path_.end(), id) != path_.end())
            throw Error("toJson: the value contains itself");
        checkDepth(path_.size(), "toJson");
        path_.push_back(id);
        Json json = writeContent(value);
        path_.pop_back();
        return json;
    }

    Json writeContent(const Value& value) {
        switch (value.kind()) {
            case Kind::Array: return writeItems(value.asArray()->items());
            case Kind::Vector: return writeItems(value.asVector()->items());
            case Kind::Object: return writeEntries(value.asObject()->entries(), Json::object());
            default: return writeInstance(*value.asInstance());
        }
    }

    Json writeItems(const std::vector<Value>& items) {
        Json json = Json::array();
        for (const Value& item : items) json.push_back(write(item));
        return json;
    }

    // Takes a started object so that writeInstance can add extras after the declared properties;
    // an equal key overwrites the value already there.
    Json writeEntries(const std::vector<Object::Entry>& entries, Json json) {
        for (const auto& [key, item] : entries)
            if (!item.isUndefined()) json[key] = write(item);
        return json;
    }

    Json writeInstance(const Reflected& instance) {
        Json json = Json::object();
        for (const PropertyRecord* property : instance.classRecord().allProperties()) {
            Value item = property->get(instance);
            if (!item.isUndefined()) json[property->name] = write(item);
        }
        if (const Object* extras = instance.extras()) json = writeEntries(extras->entries(), std::move(json));
        return json;
    }

    std::vector<const void*> path_;
};

}  // namespace

Value parseJson(std::string_view text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& e) {
        throw Error(std::string("parseJson: ") + e.what());
    }
    return readValue(json, 0);
}

std::string toJson(const Value& value) {
    Json json = Writer().write(value);
    // The replace handler matters: by default dump throws on invalid UTF-8. The -1 means no
    // indentation or line breaks.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
