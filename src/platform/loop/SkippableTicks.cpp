/*
 * Keeps a list of nodes, each with an optional due-time function, and answers whether a node is
 * listed and which due time comes first. Both queries pass over expired entries, which stay until
 * the next remove or add erases them.
 */
#include "platform/loop/SkippableTicks.hpp"

#include <algorithm>

#include "platform/core/Runtime.hpp"

namespace platform {

SkippableTicks& SkippableTicks::current() { return Runtime::current().service<SkippableTicks>(); }

void SkippableTicks::add(const std::shared_ptr<DisplayObject>& ticker, std::function<double()> nextDue) {
    if (!ticker) return;
    remove(*ticker);
    entries_.push_back(Entry{ticker, ticker.get(), std::move(nextDue)});
}

void SkippableTicks::remove(const DisplayObject& ticker) {
    std::erase_if(entries_, [&](const Entry& e) { return e.node == &ticker || e.ticker.expired(); });
}

// A dead node's address may be taken by a new one: only a live entry counts.
bool SkippableTicks::contains(const DisplayObject& ticker) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.node == &ticker && !e.ticker.expired(); });
}

double SkippableTicks::nextDue() const {
    // An entry without a function sets no limit, so with only such entries the result stays NEVER.
    double due = NEVER;
    for (const Entry& e : entries_)
        if (e.nextDue && !e.ticker.expired()) due = std::min(due, e.nextDue());
    return due;
}

}  // namespace platform
