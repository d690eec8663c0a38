/*
 * Builds objects from class records and keeps one per class in a map that belongs to the current
 * runtime.
 */
#include "ketrane/utils/Singleton.hpp"

#include <unordered_map>

#include "platform/core/Containers.hpp"
#include "platform/core/Runtime.hpp"

namespace ketrane::utils {

using platform::Value;

Value construct(const platform::ClassRecord& type, const Value& parameters) {
    if (parameters.isNullish()) return type.construct();
    const auto& items = parameters.asArray()->items();
    if (items.size() > platform::ClassRecord::MAX_ARGUMENTS) return Value(platform::Null{});
    return type.construct(items);
}

namespace {
// Shared by every caller in the current runtime; entries are never removed.
struct Singletons {
    std::unordered_map<const platform::ClassRecord*, Value> byClass;
};

std::unordered_map<const platform::ClassRecord*, Value>& dictionary() {
    return platform::Runtime::current().service<Singletons>().byClass;
}
}  // namespace

Value getSingleton(const platform::ClassRecord& type, const Value& params) {
    // The lookup adds a null entry on a first request. The reference stays valid even if the
    // constructor asks for other singletons, because a rehash of an unordered_map does not move
    // its elements.
    Value& entry = dictionary()[&type];
    if (entry.isNullish()) entry = construct(type, params);
    return entry;
}

}  // namespace ketrane::utils
