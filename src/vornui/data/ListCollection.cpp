/*
 * Wraps one shared array and sends a change event from its editing methods, so that listeners can
 * follow it. Most edits funnel through a few methods: push, unshift and the bulk additions all end
 * in addItemAt, and removeItem in removeItemAt. The array is held by pointer, not copied, so edits
 * made directly on it show here but send nothing.
 */
#include "vornui/data/ListCollection.hpp"

#include <algorithm>

#include "vornui/events/VornUIEvent.hpp"

namespace vornui::data {

using events::VornUIEvent;
using platform::Args;
using platform::make;
using platform::Value;

const platform::ClassRecord& ListCollection::staticClass() {
    using L = ListCollection;
    static const platform::ClassRecord& r =
        platform::ClassBuilder<ListCollection>("vornui.data::ListCollection")
            .base<platform::EventDispatcher>()
            .property("data", &L::data, &L::setData)
            .property("length", &L::length, &L::setLength)
            .method("getItemAt", &L::getItemAt)
            .method("getItemIndex", &L::getItemIndex)
            .method("contains", &L::contains)
            .method("addItemAt", &L::addItemAt)
            .method("push", &L::push)
            .method("unshift", &L::unshift)
            .method("setItemAt", &L::setItemAt)
            .method("addAll", &L::addAllValue)
            .method("addAllAt", &L::addAllAtValue)
            .method("removeItemAt", &L::removeItemAt)
            .method("removeItem", &L::removeItem)
            .method("removeAll", &L::removeAll)
            .method("pop", &L::pop)
            .method("shift", &L::shift)
            .method("updateItemAt", &L::updateItemAt)
            .method("dispose", &L::disposeValue)
            .method("sendEvent", &L::sendEvent)
            .constructor([](const Args& a) {
                // An argument that is no array counts as none, which gives an empty collection.
                return make<ListCollection>(a.at(0).isArray() ? a.at(0).asArray() : nullptr);
            })
            .build();
    return r;
}

// The given array only waits here until afterConstruct passes it to setData. The empty array in
// data_ means the other methods never meet a null pointer.
ListCollection::ListCollection(platform::ConstructKey, ArrayPtr array)
    : data_(platform::makeArray()), constructorArray_(std::move(array)) {}

void ListCollection::afterConstruct() {
    EventDispatcher::afterConstruct();
    // Either array differs from the placeholder, so construction always sends one change event.
    setData(constructorArray_ ? constructorArray_ : platform::makeArray());
    constructorArray_.reset();
}

void ListCollection::announceChange() { sendEvent(VornUIEvent::CHANGE); }

void ListCollection::setData(const ArrayPtr& array) {
    // Ignoring null keeps data_ valid for every other method.
    if (!array || array == data_) return;
    data_ = array;
    announceChange();
}

void ListCollection::setLength(int32_t n) {
    // A negative length counts as 0; cast directly it would become a huge size.
    data_->setLength(static_cast<size_t>(std::max(n, 0)));
    announceChange();
}

Value ListCollection::getItemAt(int32_t index) const {
    // Checked before the cast, which would turn -1 into the largest index.
    if (index < 0) return Value();
    return data_->get(static_cast<size_t>(index));
}

int32_t ListCollection::getItemIndex(const Value& item) const {
    const auto& items = data_->items();
    for (size_t i = 0; i < items.size(); ++i)
        if (platform::strictEquals(items[i], item)) return static_cast<int32_t>(i);
    return -1;
}

void ListCollection::addItemAt(const Value& item, int32_t index) {
    // In a list of three, index 9 inserts at 3 and index -2 at 0.
    data_->insert(static_cast<size_t>(std::clamp(index, 0, length())), item);
    announceChange();
}

void ListCollection::setItemAt(const Value& item, int32_t index) {
    if (index < 0) return;
    data_->set(static_cast<size_t>(index), item);
    announceChange();
}

void ListCollection::addAll(const ListCollection& other) {
    // A copy: the other collection may be this one.
    const auto items = other.data_->items();
    for (const auto& item : items) push(item);
}

void ListCollection::addAllAt(const ListCollection& other, int32_t index) {
    // Copied because inserting into this same collection would change the vector during the loop.
    // The index rises with each item to keep their order: x, y added at 1 to a, b gives a, x, y,
    // b.
    const auto items = other.data_->items();
    for (const auto& item : items) addItemAt(item, index++);
}

ListCollection::ArrayPtr ListCollection::removeItemAt(int32_t index) {
    auto removed = platform::makeArray();
    // Without the range check a bad index would reach removeAt; here it just leaves the result
    // empty.
    if (index >= 0 && index < length()) removed->push(data_->removeAt(static_cast<size_t>(index)));
    announceChange();
    return removed;
}

ListCollection::ArrayPtr ListCollection::removeItem(const Value& item) {
    // Only the first match goes; later duplicates stay.
    int32_t i = getItemIndex(item);
    return i < 0 ? nullptr : removeItemAt(i);
}

void ListCollection::removeAll() {
    if (length() == 0) return;
    // Empties the array in place, so anyone else holding it sees it empty too.
    data_->setLength(0);
    announceChange();
}

Value ListCollection::pop() { return data_->pop(); }

// The empty case is answered here, as there is no item at 0 to remove.
Value ListCollection::shift() { return length() == 0 ? Value() : data_->removeAt(0); }

// For a record altered in place, which the collection cannot notice by itself. The position is
// passed on unchecked.
void ListCollection::updateItemAt(int32_t index) { sendEvent(UPDATE_ITEM, Value(index)); }

void ListCollection::dispose(const std::function<void(const Value&)>& function) const {
    // Iterates over a copy, so the function may add or remove items; it still gets those present
    // at the start.
    const auto items = data_->items();
    for (const auto& item : items) function(item);
}

void ListCollection::disposeValue(const Value& function) const {
    // The reflected form of dispose: a value that is no function is ignored.
    if (!function.isFunction()) return;
    auto callback = function.asFunction()->callback();
    dispose([&](const Value& item) { callback(item); });
}

void ListCollection::sendEvent(const std::string& type, const Value& payload, bool bubbles, bool cancelable) {
    dispatchEvent(make<VornUIEvent>(type, payload, bubbles, cancelable));
}

}  // namespace vornui::data
