#pragma once
// The listeners of one event type and phase of a dispatcher, in calling
// order: higher priorities first, then the order of registration.
//
// A dispatch reads a snapshot: the entries as they are when the event
// reaches the node. Snapshots share the entries; a change made while one is
// held copies them first, so that dispatch keeps its listener set (one added
// meanwhile waits for the next, one removed meanwhile still hears this one).
// In a long list a callback is found through an index by its hash, so adding
// and removing cost the same beside twenty listeners or twenty thousand; a
// short one is searched along, which costs less than keeping the index.

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/Callback.hpp"

namespace platform {

class ListenerList {
public:
    struct Entry {
        Callback callback;  // empty once removed
        int32_t priority;
        uint32_t order;     // registration order within this list
    };
    using Entries = std::vector<Entry>;
    // Readers skip empty entries (removed before the snapshot was taken)
    // and callbacks whose object has died.
    using Snapshot = std::shared_ptr<const Entries>;

    // False when the callback is there already; its priority stays then.
    bool add(Callback callback, int32_t priority);
    // False when it was not there.
    bool remove(const Callback& callback);
    bool empty() const { return live_ == 0; }
    // A listener whose object still lives is there.
    bool anyAlive() const;
    Snapshot snapshot() const { return entries_; }

private:
    struct Key {
        int32_t priority;
        uint32_t order;
    };
    // Where the entry of the key is, which must be there.
    static size_t position(const Entries& entries, Key key);
    // The key of the callback's entry, if it is there.
    std::optional<Key> find(const Callback& callback) const;
    void unindex(size_t hash, Key key);
    void buildIndex();
    // The entries, unshared (a held snapshot keeps the old ones).
    Entries& writable();
    void compact(Entries& entries);
    // Numbers the entries again from 0, in their order, once the numbers
    // have run out.
    void renumber(Entries& entries);

    std::shared_ptr<Entries> entries_;
    // Callback hash → its entry, made once the list is long: most lists are
    // short, and a dispatcher has one per event type it hears.
    std::unique_ptr<std::unordered_multimap<size_t, Key>> index_;
    uint32_t live_ = 0;     // entries with a callback
    uint32_t removed_ = 0;  // empty entries in entries_
    uint32_t nextOrder_ = 0;
};

}  // namespace platform
