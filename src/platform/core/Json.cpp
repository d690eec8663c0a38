#include "platform/core/Json.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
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

// Builds Values straight from the parser's events, in one pass: the parser's
// own ordered objects look each key up in a list, which makes a text of n
// keys cost n² (bench/store_load_bench; the figure in bench/README.md).
// Each object being read keeps its keys in a hash index instead.
class Reader final : public nlohmann::json_sax<Json> {
public:
    Value result() { return std::move(result_); }

    bool null() override { return put(Null{}); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(static_cast<double>(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(static_cast<double>(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(static_cast<double>(v)); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t&) override { return put(Value()); }

    bool start_object(std::size_t) override {
        checkDepth(open_.size(), "parseJson");
        open_.push_back(Open{.isObject = true});
        return true;
    }
    bool key(string_t& k) override {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() override {
        Open done = std::move(open_.back());
        open_.pop_back();
        return put(objectOf(std::move(done.entries)));
    }
    bool start_array(std::size_t) override {
        checkDepth(open_.size(), "parseJson");
        open_.push_back(Open{.isObject = false});
        return true;
    }
    bool end_array() override {
        Open done = std::move(open_.back());
        open_.pop_back();
        return put(makeArray(std::move(done.items)));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        throw Error(std::string("parseJson: ") + e.what());
    }

private:
    struct Open {
        bool isObject = false;
        std::vector<Value> items{};                       // an array's
        std::vector<Object::Entry> entries{};             // an object's, in the order of first appearance
        std::unordered_map<std::string, size_t> index{};  // key → place in entries
        std::string key{};                                // the key of the value to come
    };

    // A value read: the root, an array's next item, or the value of an
    // object's last key (a repeated key keeps its first place, its last value).
    bool put(Value v) {
        if (open_.empty()) {
            result_ = std::move(v);
            return true;
        }
        Open& into = open_.back();
        checkDepth(open_.size(), "parseJson");
        if (!into.isObject) {
            into.items.push_back(std::move(v));
        } else if (auto [at, added] = into.index.try_emplace(into.key, into.entries.size()); added) {
            into.entries.emplace_back(std::move(into.key), std::move(v));
        } else {
            into.entries[at->second].second = std::move(v);
        }
        return true;
    }

    // {"$date": number or null} is a Date.
    static Value objectOf(std::vector<Object::Entry> entries) {
        if (entries.size() == 1 && entries.front().first == DATE_TAG) {
            const Value& time = entries.front().second;
            if (time.isNull()) return Date{std::numeric_limits<double>::quiet_NaN()};
            if (time.isNumber()) return Date{time.asNumber()};
        }
        auto object = makeObject();
        object->assignDistinct(std::move(entries));
        return object;
    }

    std::vector<Open> open_;
    Value result_;
};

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
    Reader reader;
    Json::sax_parse(text, &reader);
    return reader.result();
}

std::string toJson(const Value& value) {
    Json json = Writer().write(value);
    // The replace handler matters: by default dump throws on invalid UTF-8. The -1 means no
    // indentation or line breaks.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace platform
