#include "vornui/managers/CallbackIndex.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using platform::Callback;
using vornui::managers::CallbackIndex;

struct Owner {
    void a() {}
    void b() {}
};

struct Record {
    Callback method;
};

// Thousands of records put in and taken out in a shuffled order: every one
// still indexed is found, every one taken out is not, through the table's
// growth and the shifts that close the gaps of removals.
TEST(CallbackIndexTest, FindsExactlyTheRecordsIndexedAfterShuffledRemovals) {
    constexpr int N = 5000;
    std::vector<std::shared_ptr<Owner>> owners;
    std::vector<Record> records;
    records.reserve(2 * N);
    for (int i = 0; i < N; ++i) {
        owners.push_back(std::make_shared<Owner>());
        records.push_back({Callback::bind(owners.back(), &Owner::a)});
        records.push_back({Callback::bind(owners.back(), &Owner::b)});
    }
    CallbackIndex<Record> index;
    std::vector<bool> in(records.size(), false);
    auto check = [&](const char* when) {
        size_t present = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            Record* found = index.find(records[i].method);
            ASSERT_EQ(found, in[i] ? &records[i] : nullptr) << when << ", record " << i;
            present += in[i];
        }
        EXPECT_EQ(index.size(), present) << when;
    };

    check("empty");
    for (size_t i = 0; i < records.size(); ++i) index.insert(&records[i]), in[i] = true;
    check("all in");
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (size_t k = 0; k < order.size() * 2 / 3; ++k) index.erase(&records[order[k]]), in[order[k]] = false;
    check("two thirds out");
    for (size_t k = 0; k < order.size() / 3; ++k) index.insert(&records[order[k]]), in[order[k]] = true;
    check("some back in");
    // An equal callback made anew finds the same record.
    EXPECT_EQ(index.find(Callback::bind(owners[order[0] / 2], order[0] % 2 ? &Owner::b : &Owner::a)),
              &records[order[0]]);
    for (size_t i = 0; i < records.size(); ++i)
        if (in[i]) index.erase(&records[i]), in[i] = false;
    check("all out");
}

}  // namespace
