#pragma once
// A component's records of listener registrations, found by their listener
// in constant time: a container with thousands of children holds a record of
// each child's registration on it, and adding or removing one child must not
// search them all.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ketrane/model/ListenerModel.hpp"

namespace ketrane::model {

class ListenerRecords {
public:
    const std::vector<ListenerModel>& all() const { return records_; }
    bool empty() const { return records_.empty(); }
    size_t size() const { return records_.size(); }

    bool contains(const platform::EventDispatcher* target, const std::string& type, const platform::Callback& listener,
                  bool useCapture) const;
    void add(ListenerModel record);
    // Drops every record of that registration.
    void remove(const platform::EventDispatcher* target, const std::string& type, const platform::Callback& listener,
                bool useCapture);
    // Hands over every record and keeps none.
    std::vector<ListenerModel> takeAll();

private:
    // Where the matching record is, or records_.size().
    size_t find(const platform::EventDispatcher* target, const std::string& type, const platform::Callback& listener,
                bool useCapture) const;
    void eraseAt(size_t position);
    void unindex(size_t hash, size_t position);

    // Order does not matter to anyone: a removal moves the last record into
    // the gap.
    std::vector<ListenerModel> records_;
    // Listener hash → position, made once there are many: most components
    // hold a handful, searched along at less cost than keeping an index.
    std::unique_ptr<std::unordered_multimap<size_t, size_t>> byListener_;
};

}  // namespace ketrane::model
