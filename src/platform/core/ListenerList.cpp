#include "platform/core/ListenerList.hpp"

#include <algorithm>

namespace platform {

size_t ListenerList::position(const Entries& entries, Key key) {
    auto at = std::lower_bound(entries.begin(), entries.end(), key, [](const Entry& e, Key k) {
        return e.priority != k.priority ? e.priority > k.priority : e.order < k.order;
    });
    return static_cast<size_t>(at - entries.begin());
}

std::unordered_multimap<size_t, ListenerList::Key>::iterator ListenerList::indexed(const Callback& callback) {
    auto [it, end] = index_.equal_range(callback.hash());
    for (; it != end; ++it)
        if ((*entries_)[position(*entries_, it->second)].callback == callback) return it;
    return index_.end();
}

bool ListenerList::add(Callback callback, int32_t priority) {
    if (callback.empty()) return false;
    if (entries_ && indexed(callback) != index_.end()) return false;
    Entries& entries = writable();
    // After every listener of the same or a higher priority.
    auto at = std::partition_point(entries.begin(), entries.end(),
                                   [&](const Entry& e) { return e.priority >= priority; });
    const Key key{priority, nextOrder_++};
    index_.emplace(callback.hash(), key);
    entries.insert(at, Entry{std::move(callback), key.priority, key.order});
    return true;
}

bool ListenerList::remove(const Callback& callback) {
    if (!entries_) return false;
    auto it = indexed(callback);
    if (it == index_.end()) return false;
    const Key key = it->second;
    index_.erase(it);
    Entries& entries = writable();
    if (index_.empty()) {
        entries.clear();
        removed_ = 0;
        return true;
    }
    // Left in place, empty, so that removing stays cheap; squeezed out once
    // they are half the list.
    entries[position(entries, key)].callback = Callback();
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
        copy->reserve(entries_->size() - removed_ + 1);
        for (const Entry& e : *entries_)
            if (!e.callback.empty()) copy->push_back(e);
        entries_ = std::move(copy);
        removed_ = 0;
    }
    return *entries_;
}

void ListenerList::compact(Entries& entries) {
    std::erase_if(entries, [](const Entry& e) { return e.callback.empty(); });
    removed_ = 0;
}

}  // namespace platform
