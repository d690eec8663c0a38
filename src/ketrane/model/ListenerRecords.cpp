/*
 * Searches and prunes an unordered list of registrations, where one remove drops all duplicates.
 */
#include "ketrane/model/ListenerRecords.hpp"

#include <algorithm>
#include <utility>

namespace ketrane::model {

bool ListenerRecords::contains(const platform::EventDispatcher* target, const std::string& type,
                               const platform::Callback& listener, bool useCapture) const {
    return std::any_of(records_.begin(), records_.end(),
                       [&](const ListenerModel& r) { return r.matches(target, type, listener, useCapture); });
}

void ListenerRecords::remove(const platform::EventDispatcher* target, const std::string& type,
                             const platform::Callback& listener, bool useCapture) {
    // The index stays put after a removal because the record moved in is still unchecked: with A,
    // B, A, removing A tests the last A at index 0 next. The size guard avoids moving a record
    // onto itself.
    for (size_t i = 0; i < records_.size();) {
        if (!records_[i].matches(target, type, listener, useCapture)) {
            ++i;
            continue;
        }
        if (i + 1 != records_.size()) records_[i] = std::move(records_.back());
        records_.pop_back();
    }
}

std::vector<ListenerModel> ListenerRecords::takeAll() { return std::exchange(records_, {}); }

}  // namespace ketrane::model
