#include "ketrane/model/ListenerRecords.hpp"

#include <utility>

namespace ketrane::model {

namespace {
// From this many records on they are found through the index.
constexpr size_t INDEX_FROM = 48;
}  // namespace

size_t ListenerRecords::find(const platform::EventDispatcher* target, const std::string& type,
                             const platform::Callback& listener, bool useCapture) const {
    if (!byListener_) {
        for (size_t i = 0; i < records_.size(); ++i)
            if (records_[i].matches(target, type, listener, useCapture)) return i;
        return records_.size();
    }
    auto [it, end] = byListener_->equal_range(listener.hash());
    for (; it != end; ++it)
        if (records_[it->second].matches(target, type, listener, useCapture)) return it->second;
    return records_.size();
}

bool ListenerRecords::contains(const platform::EventDispatcher* target, const std::string& type,
                               const platform::Callback& listener, bool useCapture) const {
    return find(target, type, listener, useCapture) != records_.size();
}

void ListenerRecords::add(ListenerModel record) {
    if (byListener_) byListener_->emplace(record.listener.hash(), records_.size());
    records_.push_back(std::move(record));
    if (!byListener_ && records_.size() > INDEX_FROM) {
        byListener_ = std::make_unique<std::unordered_multimap<size_t, size_t>>();
        for (size_t i = 0; i < records_.size(); ++i) byListener_->emplace(records_[i].listener.hash(), i);
    }
}

void ListenerRecords::remove(const platform::EventDispatcher* target, const std::string& type,
                             const platform::Callback& listener, bool useCapture) {
    for (size_t at = find(target, type, listener, useCapture); at != records_.size();
         at = find(target, type, listener, useCapture))
        eraseAt(at);
}

void ListenerRecords::unindex(size_t hash, size_t position) {
    auto [it, end] = byListener_->equal_range(hash);
    for (; it != end; ++it)
        if (it->second == position) {
            byListener_->erase(it);
            return;
        }
}

void ListenerRecords::eraseAt(size_t position) {
    const size_t last = records_.size() - 1;
    if (byListener_) {
        unindex(records_[position].listener.hash(), position);
        if (position != last) {
            const size_t moved = records_[last].listener.hash();
            unindex(moved, last);
            byListener_->emplace(moved, position);
        }
    }
    if (position != last) records_[position] = std::move(records_[last]);
    records_.pop_back();
}

std::vector<ListenerModel> ListenerRecords::takeAll() {
    byListener_.reset();
    return std::exchange(records_, {});
}

}  // namespace ketrane::model
