#pragma once
// The observable ordered list of a List's items: records (key-value
// objects) or plain values in one array. Changes through it send
// "vornui_change" (pop and shift send nothing); updateItemAt sends
// "updateItem" with the position. It sends whether or not anyone listens.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Containers.hpp"
#include "platform/core/EventDispatcher.hpp"

namespace vornui::data {

class ListCollection : public platform::EventDispatcher {
    PLATFORM_REFLECTED(ListCollection)
public:
    static constexpr const char* UPDATE_ITEM = "updateItem";
    using ArrayPtr = std::shared_ptr<platform::Array>;

    // No array stands for an empty one.
    explicit ListCollection(platform::ConstructKey key, ArrayPtr array = nullptr);
    void afterConstruct() override;

    const ArrayPtr& data() const { return data_; }
    // Another array is stored and announced; the same one changes nothing.
    void setData(const ArrayPtr& array);
    int32_t length() const { return static_cast<int32_t>(data_->length()); }
    // Cuts or extends (new places empty).
    void setLength(int32_t n);

    // Empty outside the items.
    platform::Value getItemAt(int32_t index) const;
    // The first position of the item (strict equality), -1 when absent.
    int32_t getItemIndex(const platform::Value& item) const;
    bool contains(const platform::Value& item) const { return getItemIndex(item) >= 0; }

    // Inserts before the position (clamped to the ends).
    void addItemAt(const platform::Value& item, int32_t index);
    void push(const platform::Value& item) { addItemAt(item, length()); }
    void unshift(const platform::Value& item) { addItemAt(item, 0); }
    // Replaces the item at the position; past the end the array grows to it.
    void setItemAt(const platform::Value& item, int32_t index);
    // The other collection's items in order, one notification each.
    void addAll(const ListCollection& other);
    void addAllAt(const ListCollection& other, int32_t index);

    // A list holding the removed item, empty when there was none there;
    // announced either way.
    ArrayPtr removeItemAt(int32_t index);
    // Null, and nothing announced, when the item is absent.
    ArrayPtr removeItem(const platform::Value& item);
    // Empties the collection, announced when it held items.
    void removeAll();
    // Unannounced.
    platform::Value pop();
    platform::Value shift();

    void updateItemAt(int32_t index);
    // Calls the function with each item in order; the items stay.
    void dispose(const std::function<void(const platform::Value&)>& function) const;

    void sendEvent(const std::string& type, const platform::Value& payload = nullptr, bool bubbles = false,
                   bool cancelable = false);

private:
    void announceChange();
    void disposeValue(const platform::Value& function) const;
    void addAllValue(const std::shared_ptr<ListCollection>& other) { addAll(*other); }
    void addAllAtValue(const std::shared_ptr<ListCollection>& other, int32_t index) { addAllAt(*other, index); }

    ArrayPtr data_;
    ArrayPtr constructorArray_;
};

}  // namespace vornui::data
