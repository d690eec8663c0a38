#pragma once
// A component's records of the listener registrations it made on other
// dispatchers (those on itself are its own listener lists'). A component
// makes a handful, so they are searched along.

#include <cstddef>
#include <string>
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
    void add(ListenerModel record) { records_.push_back(std::move(record)); }
    // Drops every record of that registration.
    void remove(const platform::EventDispatcher* target, const std::string& type, const platform::Callback& listener,
                bool useCapture);
    // Hands over every record and keeps none.
    std::vector<ListenerModel> takeAll();

private:
    // Order does not matter to anyone: a removal moves the last record into
    // the gap.
    std::vector<ListenerModel> records_;
};

}  // namespace ketrane::model
