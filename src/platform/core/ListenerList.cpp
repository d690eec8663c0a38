/*
 * Keeps callbacks sorted by falling priority and then by rising order number, so that a binary
 * search on that pair finds an entry. Adding and removing look the callback up first, then take
 * the entries through writable(), which copies them while a snapshot shares them. A removed entry
 * is at first only emptied and keeps its sort key. The index stores sort keys rather than
 * positions, so inserting and compacting leave it valid.
 */
#include "platform/core/ListenerList.hpp"

#include <algorithm>
#include <limits>

namespace platform {

namespace {
// Below this many listeners a look along the list beats keeping an index.
constexpr size_t INDEX_FROM = 16;
}  // namespace

size_t ListenerList::position(const Entries& entries, Key key) {
    // With entries (5,0), (5,2), (0,1) as priority and order, the key (5,2) gives position 1.
    auto at = std::lower_bound(entries.begin(), entries.end(), key, [](const Entry& e, Key k) {
        return e.priority != k.priority ? e.priority > k.priority : e.order < k.order;
    });
    return static_cast<size_t>(at - entries.begin());
}

std::optional<ListenerList::Key> ListenerList::find(const Callback& callback) const {
    if (!entries_) return std::nullopt;
    if (index_) {
        // Different callbacks may share a hash, so each candidate is still compared with the real
        // one.
        auto [it, end] = index_->equal_range(callback.hash());
        for (; it != end; ++it)
            if ((*entries_)[position(*entries_, it->second)].callback == callback) return it->second;
        return std::nullopt;
    }
    for (const Entry& e : *entries_)
        if (!e.callback.empty() && e.callback == callback) return Key{e.priority, e.order};
    return std::nullopt;
}

void ListenerList::unindex(size_t hash, Key key) {
    auto [it, end] = index_->equal_range(hash);
    // The order alone tells entries apart, since no two entries of a list share one.
    for (; it != end; ++it)
        if (it->second.order == key.order) {
            index_->erase(it);
            return;
        }
}

void ListenerList::buildIndex() {
    index_ = std::make_unique<std::unordered_multimap<size_t, Key>>();
    for (const Entry& e : *entries_)
        if (!e.callback.empty()) index_->emplace(e.callback.hash(), Key{e.priority, e.order});
}

bool ListenerList::add(Callback callback, int32_t priority) {
    if (callback.empty() || find(callback)) return false;
    Entries& entries = writable();
    // This must come before the key and the insert position are taken, since it moves entries and
    // changes their orders.
    if (nextOrder_ == std::numeric_limits<uint32_t>::max()) renumber(entries);
    // After every listener of the same or a higher priority.
    auto at = std::partition_point(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e.priority >= priority; });
    const Key key{priority, nextOrder_++};
    // The hash is needed before the callback is moved into its entry.
    if (index_) index_->emplace(callback.hash(), key);
    entries.insert(at, Entry{std::move(callback), key.priority, key.order});
    // The 17th live listener triggers the index, after its insertion, so the index covers it too.
    if (++live_ > INDEX_FROM && !index_) buildIndex();
    return true;
}

bool ListenerList::remove(const Callback& callback) {
    const auto key = find(callback);
    if (!key) return false;
    if (index_) unindex(callback.hash(), *key);
    // This may drop emptied entries and shift the others, so the position is looked up afterwards
    // from the key.
    Entries& entries = writable();
    if (--live_ == 0) {
        entries.clear();
        removed_ = 0;
        return true;
    }
    // Left in place, empty, so that removing stays cheap; squeezed out once
    // they are half the list.
    entries[position(entries, *key)].callback = Callback();
    // In a list of 10 entries the sixth removal compacts (12 > 10), the fifth does not.
    if (++removed_ * 2 > entries.size()) compact(entries);
    return true;
}

bool ListenerList::anyAlive() const {
    return entries_ && std::any_of(entries_->begin(), entries_->end(), [](const Entry& e) { return e.callback.alive(); });
}

ListenerList::Entries& ListenerList::writable() {
    if (!entries_) {
        entries_ = std::make_shared<Entries>();
    } else if (entries_.use_count() > 1) {
        auto copy = std::make_shared<Entries>();
        // One place to spare lets a following add() insert without growing the vector again.
        copy->reserve(entries_->size() - removed_ + 1);
        for (const Entry& e : *entries_)
            if (!e.callback.empty()) copy->push_back(e);
        entries_ = std::move(copy);
        removed_ = 0;
    }
    return *entries_;
}

void ListenerList::renumber(Entries& entries) {
    compact(entries);
    for (size_t i = 0; i < entries.size(); ++i) entries[i].order = static_cast<uint32_t>(i);
    nextOrder_ = static_cast<uint32_t>(entries.size());
    // The keys in the index still carry the old orders.
    if (index_) buildIndex();
}

void ListenerList::compact(Entries& entries) {
    std::erase_if(entries, [](const Entry& e) { return e.callback.empty(); });
    removed_ = 0;
}

}  // namespace platform
