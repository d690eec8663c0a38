/*
 * Fills ListenerRecords with two registrations per owner, removes half of one event type, and
 * checks that lookups, size and takeAll agree on what is left. The same steps run for a small and
 * a larger number of owners.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ketrane/model/ListenerRecords.hpp"

namespace {

using ketrane::model::ListenerModel;
using ketrane::model::ListenerRecords;
using platform::Callback;

struct Owner {
    void a() {}
    void b() {}
};

// Few records or many: they must find, drop and keep the same ones, also
// after a removal moved a record into the gap.
class ListenerRecordsTest : public ::testing::TestWithParam<int> {};

TEST_P(ListenerRecordsTest, FindsAndDropsExactlyTheMatchingRegistrations) {
    auto target = std::make_shared<platform::EventDispatcher>();
    // Holds the owners alive throughout, so callbacks bound again later refer to the same objects.
    std::vector<std::shared_ptr<Owner>> owners;
    ListenerRecords records;
    for (int i = 0; i < GetParam(); ++i) {
        owners.push_back(std::make_shared<Owner>());
        records.add(ListenerModel(target, "t", Callback::bind(owners.back(), &Owner::a)));
        records.add(ListenerModel(target, "u", Callback::bind(owners.back(), &Owner::a)));
    }
    // Builds a new callback on each use, so a match must rest on owner and method, not on one
    // stored callback.
    auto a = [&](int i) { return Callback::bind(owners[i], &Owner::a); };
    // Drops the even owners: with 3 owners, 2 of 6 records go and 3 + 3 / 2 = 4 remain.
    for (int i = 0; i < GetParam(); i += 2) records.remove(target.get(), "t", a(i), false);
    EXPECT_EQ(records.size(), static_cast<size_t>(GetParam() + GetParam() / 2));
    for (int i = 0; i < GetParam(); ++i) {
        EXPECT_EQ(records.contains(target.get(), "t", a(i), false), i % 2 == 1) << i;
        EXPECT_TRUE(records.contains(target.get(), "u", a(i), false)) << i;
        EXPECT_FALSE(records.contains(target.get(), "t", a(i), true)) << "another phase";
        EXPECT_FALSE(records.contains(target.get(), "u", Callback::bind(owners[i], &Owner::b), false));
    }
    // Removing something never recorded must leave the size unchanged.
    records.remove(target.get(), "nothing", a(1), false);
    EXPECT_EQ(records.size(), static_cast<size_t>(GetParam() + GetParam() / 2));
    auto all = records.takeAll();
    EXPECT_EQ(all.size(), static_cast<size_t>(GetParam() + GetParam() / 2));
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(records.contains(target.get(), "u", a(0), false));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListenerRecordsTest, ::testing::Values(3, 40));

}  // namespace
