#pragma once
// Records found by their callback: an open-addressing table of (hash,
// record) pairs with linear probing. A list of 10,000 cells keeps some
// 100,000 deferred calls pending at once; a node-based map then costs every
// lookup three cache misses (bucket, previous node, node) and every growth a
// walk over all nodes, where this table costs one miss in its own array and
// the record's when the hash matches, and grows without touching a record.
//
// Record is any type with a `platform::Callback method`; the table holds
// pointers, so records must stay where they are while indexed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Callback.hpp"

namespace vornui::managers {

template <class Record>
class CallbackIndex {
public:
    Record* find(const platform::Callback& method) const {
        if (slots_.empty()) return nullptr;
        const size_t hash = method.hash();
        for (size_t i = home(hash);; i = next(i)) {
            const Slot& s = slots_[i];
            if (!s.record) return nullptr;
            if (s.hash == hash && s.record->method == method) return s.record;
        }
    }

    // The record's callback must not be indexed already.
    void insert(Record* record) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        place({record->method.hash(), record});
        ++count_;
    }

    // The record must be indexed.
    void erase(const Record* record) {
        size_t i = home(record->method.hash());
        while (slots_[i].record != record) i = next(i);
        // Backward shift: later entries of the same probe run move up, so
        // that no gap ends a search early.
        for (size_t j = next(i);; j = next(j)) {
            if (!slots_[j].record) break;
            const size_t k = home(slots_[j].hash);
            const bool between = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (between) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = Slot{};
        --count_;
    }

    size_t size() const { return count_; }

private:
    struct Slot {
        size_t hash = 0;
        Record* record = nullptr;  // none: free
    };

    // Fibonacci hashing: the top bits of the product, whatever the low bits
    // of the callback's hash look like.
    size_t home(size_t hash) const { return static_cast<size_t>((uint64_t{hash} * 0x9E3779B97F4A7C15ull) >> shift_); }
    size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

    void place(const Slot& s) {
        size_t i = home(s.hash);
        while (slots_[i].record) i = next(i);
        slots_[i] = s;
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        const size_t size = old.empty() ? 64 : old.size() * 2;
        slots_.assign(size, Slot{});
        shift_ = 64;
        for (size_t n = size; n > 1; n >>= 1) --shift_;
        for (const Slot& s : old)
            if (s.record) place(s);
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
    unsigned shift_ = 64;
};

}  // namespace vornui::managers
