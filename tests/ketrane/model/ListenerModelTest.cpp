// A listener record registers and unregisters what it records.

#include <gtest/gtest.h>

#include "ketrane/model/ListenerModel.hpp"
#include "platform/core/Event.hpp"

namespace {

using ketrane::model::ListenerModel;
using platform::Callback;
using platform::make;

TEST(ListenerModelTest, AddAndRemoveTheRecordedRegistration) {
    auto target = make<platform::EventDispatcher>();
    int calls = 0;
    ListenerModel record(target, "ping", Callback::lambda([&] { ++calls; }), false, 5);
    record.add();
    target->dispatchEvent(make<platform::Event>("ping"));
    record.remove();
    target->dispatchEvent(make<platform::Event>("ping"));
    // One call from two dispatches shows both halves: add made the first arrive, and remove, using
    // the same recorded callback, stopped the second.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(record.priority, 5);
}

TEST(ListenerModelTest, WithoutATargetNothingHappens) {
    // An empty target counts as expired from the start, so add and remove must return quietly
    // without dereferencing it.
    ListenerModel record({}, "ping", Callback::lambda([] {}));
    record.add();
    record.remove();
    EXPECT_TRUE(record.target.expired());
}

}  // namespace
