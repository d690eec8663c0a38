// The payload events: what they carry, how they copy themselves when sent
// on, their text form, and their construction by class name.

#include <gtest/gtest.h>

#include <array>

#include "ketrane/events/ObjectEvent.hpp"
#include "ketrane/events/RequestEvent.hpp"
#include "ketrane/events/RequestIOErrorEvent.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/EventDispatcher.hpp"

namespace {

using ketrane::events::ObjectEvent;
using ketrane::events::RequestEvent;
using ketrane::events::RequestIOErrorEvent;
using platform::make;
using platform::Value;

// clone() is called through the event and the result is cast back, so a copy that had lost its
// class would give a null pointer and stop the test here.
TEST(PayloadEvents, ObjectEventCopiesItsTypeDataAndFlagsAndNamesThemInOrder) {
    auto data = platform::makeObject({{"k", 1}});
    auto event = make<ObjectEvent>("pick", data, true, false);
    auto copy = std::dynamic_pointer_cast<ObjectEvent>(event->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type(), "pick");
    // Strict equality on an object compares identity, so the copy must share the payload object
    // and not hold a duplicate of it.
    EXPECT_TRUE(strictEquals(copy->data, Value(data)));
    EXPECT_TRUE(copy->bubbles());
    EXPECT_FALSE(copy->cancelable());

    // String data is printed in quotes, while the null data of the next case is printed bare.
    EXPECT_EQ(make<ObjectEvent>(ObjectEvent::UNSELECT, "x", false, true)->toString(),
              "[ObjectEvent type=\"unselect\" data=\"x\" bubbles=false cancelable=true eventPhase=0]");
    EXPECT_EQ(make<ObjectEvent>("t")->toString(),
              "[ObjectEvent type=\"t\" data=null bubbles=false cancelable=false eventPhase=0]");
}

TEST(PayloadEvents, ASentOnRequestEventArrivesWithItsUrlAndData) {
    auto first = make<platform::EventDispatcher>();
    auto second = make<platform::EventDispatcher>();
    std::vector<std::string> seen;
    // Both dispatchers write into one list. The cast gives null if the event that arrives is no
    // longer a RequestEvent, and the assertion then leaves only this lambda, so the missing entry
    // also shows in the final comparison.
    auto record = platform::Callback::lambda([&](const Value& e) {
        auto r = e.as<RequestEvent>();
        ASSERT_TRUE(r) << "still a RequestEvent";
        seen.push_back(r->url + " " + r->data.toString());
    });
    first->addEventListener(RequestEvent::COMPLETE, record);
    second->addEventListener(RequestEvent::COMPLETE, record);
    // One event object goes to two dispatchers in turn, so the second must deliver the url and
    // data as well as the type.
    auto event = make<RequestEvent>(RequestEvent::COMPLETE, "http://h/p", "body");
    first->dispatchEvent(event);
    second->dispatchEvent(event);  // sent before: a copy goes
    EXPECT_EQ(seen, (std::vector<std::string>{"http://h/p body", "http://h/p body"}));
}

TEST(PayloadEvents, ARequestFailureCarriesItsUrlTextAndIdButNoData) {
    // The text and the id follow the two flags, and no argument carries data.
    auto failure = make<RequestIOErrorEvent>(RequestIOErrorEvent::IOERROR_EVENT, "http://h/p", false, false, "time up", 7);
    auto copy = std::dynamic_pointer_cast<RequestIOErrorEvent>(failure->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->url, "http://h/p");
    EXPECT_EQ(copy->text(), "time up");
    EXPECT_EQ(copy->errorID(), 7);
    EXPECT_EQ(copy->type(), "ioError");
    // Looked up by name, the failure has no data property at all, which differs from having one
    // that is null.
    EXPECT_FALSE(platform::hasProperty(Value(failure), "data"));
    EXPECT_TRUE(platform::hasProperty(Value(failure), "url"));
}

TEST(PayloadEvents, EachIsMadeByItsClassNameWithItsDefaults) {
    // Classes register with their first use.
    ObjectEvent::staticClass(), RequestEvent::staticClass(), RequestIOErrorEvent::staticClass();
    // Only the type is passed, so the other constructor parameters must be filled from the
    // defaults registered with each class.
    const std::array<Value, 1> typeOnly{Value("t")};
    auto object = platform::classByName("ketrane.events::ObjectEvent")->construct(typeOnly).as<ObjectEvent>();
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->data.isNull());
    auto request = platform::classByName("ketrane.events::RequestEvent")->construct(typeOnly).as<RequestEvent>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url, "");
    EXPECT_TRUE(request->data.isNull());
    // The class record must show the inheritance too, so that a check against ObjectEvent also
    // accepts a RequestEvent.
    EXPECT_TRUE(request->classRecord().isA(ObjectEvent::staticClass()));
    // Five arguments reach as far as the text. The id would be the sixth, so it takes its default
    // of 0.
    const std::array<Value, 5> failureArgs{Value("ioError"), Value("u"), Value(false), Value(false), Value("why")};
    auto failure =
        platform::classByName("ketrane.events::RequestIOErrorEvent")->construct(failureArgs).as<RequestIOErrorEvent>();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text(), "why");
    EXPECT_EQ(failure->errorID(), 0);
}

}  // namespace
