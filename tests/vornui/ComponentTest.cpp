// The component base: construction hooks, configuration objects, the size
// model, deferred resize and move events, sendEvent, listener records, the
// disabled look and the background skin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "ToolkitStage.hpp"
#include "platform/core/Containers.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Filters.hpp"
#include "platform/display/Shape.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace {

using platform::Callback;
using platform::make;
using platform::Object;
using platform::Value;
using vornui::components::Component;
using vornui::components::Container;

// Only the factory makes controls: it runs their hooks.
static_assert(!std::is_constructible_v<Component>);
// A configuration alone does not open the constructor either: the key that comes first in
// HookedContainer's constructor is missing here.
static_assert(!std::is_constructible_v<Container, Value>);

// Records the order of its hooks and of its own constructor steps.
class HookedContainer : public Container {
public:
    // The tests call make with the configuration alone, so the factory supplies the key; it has to
    // be passed on because Container's constructor asks for one too.
    explicit HookedContainer(platform::ConstructKey key, Value config = nullptr)
        : Container(key, std::move(config)) {}
    // The base call comes first: when it returns, the hooks have run and the configuration is
    // applied, so left() reads 10 rather than an unset value. Steps placed before it would see
    // neither.
    void afterConstruct() override {
        Container::afterConstruct();
        steps.push_back("own steps, left " + std::to_string(static_cast<int>(left())));
    }
    void preinitialize() override {
        Container::preinitialize();
        steps.push_back("preinitialize");
    }
    void createChildren() override {
        // The child is added before the base creates its own children, so the order test can tell
        // that the skin is inserted at index 0 and not merely appended after this shape.
        child = make<platform::Shape>();
        addChild(child);
        Container::createChildren();
        steps.push_back("createChildren");
    }
    void initialize() override {
        Container::initialize();
        steps.push_back("initialize");
    }
    // The hooks can write here only because they run on a finished object. Called from the base
    // constructor, they would not reach these overrides, and this vector would not exist yet.
    std::vector<std::string> steps;
    std::shared_ptr<platform::Shape> child;
};

// Each test gets a freshly opened stage. Setters that defer work only queue it, so a test calls
// pass() to run the queue before it checks the outcome.
class ComponentBase : public vornui_testing::ToolkitStage {
protected:
    void SetUp() override { open(1136, 640); }
    // The callback is built anew for the question, so the answer relies on callbacks comparing
    // equal by object and method, not by identity.
    static bool resizePending(const std::shared_ptr<Component>& c) {
        return vornui::VornUI::render().isPending(c->method(&Component::resize));
    }
    // A shape of that size at (0, 0).
    static std::shared_ptr<platform::Shape> box(double w, double h) {
        // A shape has no size of its own to set here: its bounds come from the filled rectangle,
        // so box(200, 30) measures 200 by 30.
        auto s = make<platform::Shape>();
        s->graphics()->beginFill(0);
        s->graphics()->drawRect(0, 0, w, h);
        s->graphics()->endFill();
        return s;
    }
};

TEST_F(ComponentBase, SubclassOverridesRunInsideTheHooksInOrderAndTheirOwnStepsComeAfterTheConfiguration) {
    // The value 10 comes back in the last recorded step, which shows that the configuration was
    // applied before the subclass's own steps.
    auto c = make<HookedContainer>(Value(std::make_shared<Object>(Object{{"left", 10}})));
    EXPECT_EQ(c->steps, (std::vector<std::string>{"preinitialize", "createChildren", "initialize", "own steps, left 10"}));
    EXPECT_EQ(c->getChildAt(0), c->bgSkin()) << "the base's skin goes under the subclass's child";
    EXPECT_EQ(c->getChildAt(1), c->child);
}

TEST_F(ComponentBase, AConfigurationSetsNamedPropertiesIgnoresOthersAndPlacesInTheParent) {
    auto parent = make<Container>();
    // The three entries take different paths: "left" is a property, "foo" names none and must pass
    // without an error, and "parent" adds the new container to that parent.
    auto config = std::make_shared<Object>(Object{{"left", 10}, {"foo", 1}, {"parent", Value(parent)}});
    auto c = make<Container>(Value(config));
    EXPECT_EQ(c->left(), 10);
    EXPECT_EQ(c->parent(), parent);
    EXPECT_EQ(c->dataSource().asObject()->get("left").toNumber(), 10);
    // The parent holds its child already. An entry for the parent in the child's data would close
    // a ring of shared pointers, and neither would be freed.
    EXPECT_FALSE(c->dataSource().asObject()->has("parent")) << "the child must not own its parent";
}

TEST_F(ComponentBase, WidthIsTheContentsUntilSetAndDisplayWidthIncludesTheScale) {
    auto c = make<Component>();
    c->addChild(box(200, 30));
    EXPECT_EQ(c->width(), 200) << "the content, hidden background included";
    // From here the explicit 120 hides the content's 200. The scale is applied on top for
    // displayWidth only: 120 * 2 = 240.
    c->setWidth(120);
    EXPECT_EQ(c->width(), 120);
    c->setScaleX(2);
    EXPECT_EQ(c->displayWidth(), 240);
}

TEST_F(ComponentBase, SettingTheSameWidthDefersNothingButNotANumberAlwaysDefers) {
    auto c = make<Component>();
    c->setWidth(50);
    // Runs the resize that the first setWidth queued. Without this pass the next check could not
    // tell an old request from a new one.
    pass();
    c->setWidth(50);
    EXPECT_FALSE(resizePending(c));
    c->setWidth(std::nan(""));
    EXPECT_TRUE(resizePending(c));
    pass();
    // Not a number differs from itself, so a comparison with the current width reports a change
    // even when both are NaN, and the resize is queued again.
    c->setWidth(std::nan(""));
    EXPECT_TRUE(resizePending(c));
}

TEST_F(ComponentBase, MovesAreAnnouncedOncePerPassAndOnlyToAListenerThen) {
    auto c = make<Component>();
    int moves = 0;
    // These moves happen with no listener. The pass that follows uses them up, so a listener added
    // later does not get them in arrears.
    c->setX(1), c->setX(2), c->setY(3);
    pass();
    c->addEventListener(vornui::events::VornUIEvent::MOVE, Callback::lambda([&] { ++moves; }));
    pass();
    EXPECT_EQ(moves, 0) << "nobody listened when the pass ran";
    // Three changes before one pass collapse into a single event, and none is sent at the moment
    // of the call.
    c->setX(4), c->setX(5), c->setX(6);
    EXPECT_EQ(moves, 0);
    pass();
    EXPECT_EQ(moves, 1);
}

TEST_F(ComponentBase, OneScaleAloneSendsResizeToOwnListenersBothTogetherSendNothing) {
    auto c = make<Component>();
    int resizes = 0;
    c->addEventListener(platform::Event::RESIZE, Callback::lambda([&] { ++resizes; }));
    c->setScaleXY(2);
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(c->scaleY(), 2);
    // A single axis sends its event at once, without a pass, unlike the call for both axes above,
    // which changes the scale silently.
    c->setScaleX(3);
    EXPECT_EQ(resizes, 1);
}

TEST_F(ComponentBase, SendEventNeedsAListenerOfItsOwnEvenForABubblingEvent) {
    auto parent = make<Container>();
    auto c = make<Component>();
    parent->addChild(c);
    int heard = 0;
    parent->addEventListener("change", Callback::lambda([&] { ++heard; }));
    // The last argument asks for bubbling, yet the component has no "change" listener itself, so
    // nothing is sent and the parent's count stays 0.
    c->sendEvent("change", nullptr, true);
    EXPECT_EQ(heard, 0);
    // An empty listener is enough: it only lets the event be sent, which then bubbles up to the
    // parent.
    c->addEventListener("change", Callback::lambda([] {}));
    c->sendEvent("change", nullptr, true);
    EXPECT_EQ(heard, 1);
}

TEST_F(ComponentBase, DestroyUndoesListenersOthersRegisteredAndItsOwnElsewhere) {
    auto c = make<Component>();
    auto elsewhere = make<platform::EventDispatcher>();
    int calls = 0;
    // One callback is registered on both dispatchers, so a registration left behind on either side
    // would show in the same counter.
    auto count = Callback::lambda([&] { ++calls; });
    c->addEventListener("change", count);  // as a screen would
    // The listener sits on the other dispatcher but its record is kept by the component, which is
    // how destroy() can find and remove it.
    c->addExternalListener(elsewhere, "tick", count);
    c->addChild(box(10, 10));
    c->destroy();
    c->dispatchEvent(make<platform::Event>("change"));
    elsewhere->dispatchEvent(make<platform::Event>("tick"));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(c->hasEventListener("change"));
    // The count covers the background skin as well as the box, so both must be gone.
    EXPECT_EQ(c->numChildren(), 0);
    EXPECT_TRUE(c->destroyed());
    EXPECT_TRUE(c->listenerRecords().empty());
}

TEST_F(ComponentBase, RemovingAListenerDropsItsRecord) {
    auto c = make<Component>();
    auto listener = Callback::lambda([] {});
    c->addEventListener("change", listener);
    c->addEventListener("change", listener);
    ASSERT_EQ(c->listenerRecords().size(), 1u) << "a second registration of the same listener is no new one";
    // One removal is enough after two registrations, since the second added neither a listener nor
    // a record.
    c->removeEventListener("change", listener);
    EXPECT_TRUE(c->listenerRecords().empty());
}

// The records give every registration with its phase and priority, and
// removing those of one dispatcher leaves the others registered.
TEST_F(ComponentBase, RecordsShowEveryRegistrationAndRemovalByTargetKeepsTheRest) {
    auto c = make<Component>();
    auto elsewhere = make<platform::EventDispatcher>();
    int calls = 0;
    auto count = Callback::lambda([&] { ++calls; });
    // Adding 10 where the other listener adds 1 lets the sum name who ran: 10 means only this one,
    // 11 means one further call of the other.
    auto other = Callback::lambda([&] { calls += 10; });
    c->addEventListener("change", count, true, 5);  // as a parent capturing would
    c->addEventListener("select", other);
    c->addExternalListener(elsewhere, "tick", count);
    // Turns each record into a comparable line. The target is held weakly and compared by address;
    // sorting makes the result independent of the order in which records are stored.
    auto described = [](const std::vector<ketrane::model::ListenerModel>& records, const Component* self) {
        std::vector<std::string> out;
        for (const auto& r : records)
            out.push_back(r.type + (r.useCapture ? " capture " : " ") + std::to_string(r.priority) +
                          (r.target.lock().get() == self ? " here" : " elsewhere"));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(described(c->listenerRecords(), c.get()),
              (std::vector<std::string>{"change capture 5 here", "select 0 here", "tick 0 elsewhere"}));

    // Removal goes by the dispatcher's address. The "tick" sent next is not heard and "select"
    // still is, so the sum is 0 + 10.
    c->removeAllEventListener(elsewhere.get());
    elsewhere->dispatchEvent(make<platform::Event>("tick"));
    c->dispatchEvent(make<platform::Event>("select"));
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(described(c->listenerRecords(), c.get()),
              (std::vector<std::string>{"change capture 5 here", "select 0 here"}));

    c->addExternalListener(elsewhere, "tick", count);
    // The component itself is now the target, so both its capturing and its plain registration go
    // while "tick" stays: 10 + 1 = 11.
    c->removeAllEventListener(c.get());
    c->dispatchEvent(make<platform::Event>("select"));
    elsewhere->dispatchEvent(make<platform::Event>("tick"));
    EXPECT_EQ(calls, 11);
    EXPECT_FALSE(c->hasEventListener("change"));
    EXPECT_EQ(described(c->listenerRecords(), c.get()), (std::vector<std::string>{"tick 0 elsewhere"}));
}

// Destroyed by its own listener: the dispatch under way still reaches the
// listeners after it, and nothing hears the component afterwards, the
// frame ticks included.
TEST_F(ComponentBase, DestroyDuringADispatchKeepsThatDispatchAndEndsTheRest) {
    auto c = make<Component>();
    std::vector<std::string> heard;
    c->addEventListener("change", Callback::lambda([&] {
                            heard.push_back("first");
                            // This removes the registrations while the dispatch is still walking
                            // through them. The listener after it is called all the same, so
                            // "second" follows "first".
                            c->destroy();
                        }));
    c->addEventListener("change", Callback::lambda([&] { heard.push_back("second"); }));
    c->addEventListener(platform::Event::ENTER_FRAME, Callback::lambda([&] { heard.push_back("tick"); }));
    c->dispatchEvent(make<platform::Event>("change"));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    c->dispatchEvent(make<platform::Event>("change"));
    platform::DisplayObject::broadcastEvent(platform::Event::ENTER_FRAME);
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_FALSE(c->hasEventListener(platform::Event::ENTER_FRAME));
}

TEST_F(ComponentBase, DisabledIsGreyAndInertAndEnablingClearsEveryFilter) {
    auto c = make<Container>();
    // A filter set beforehand shows that disabling replaces the list, leaving one filter rather
    // than two, and that enabling does not bring the shadow back.
    c->setFilters({make<platform::DropShadowFilter>()});
    c->setMouseEnabled(false);
    c->setDisabled(true);
    ASSERT_EQ(c->filtersRef().size(), 1u);
    auto grey = std::dynamic_pointer_cast<platform::ColorMatrixFilter>(c->filtersRef()[0]);
    ASSERT_TRUE(grey);
    // The matrix has four rows of five. Index 0 is red's share in the new red, and 18 = 3 * 5 + 3
    // is alpha's share in alpha, left at 1 so that opacity is kept.
    EXPECT_DOUBLE_EQ(grey->matrix[0], 0.33);
    EXPECT_DOUBLE_EQ(grey->matrix[18], 1);
    EXPECT_FALSE(c->mouseEnabled());
    EXPECT_FALSE(c->mouseChildren());
    c->setDisabled(false);
    EXPECT_TRUE(c->filtersRef().empty());
    EXPECT_TRUE(c->mouseEnabled()) << "made pointer-transparent before, it takes input again";
    EXPECT_TRUE(c->mouseChildren()) << "a container's children took input before";
}

TEST_F(ComponentBase, TheBackgroundSkinStaysAtTheBottomAndTheCurrentOneDefersNothing) {
    auto c = make<Component>();
    c->addChild(box(5, 5));
    auto skin = box(10, 10);
    c->setBgSkin(skin);
    EXPECT_EQ(c->getChildAt(0), skin);
    EXPECT_EQ(c->numChildren(), 2) << "the old skin was taken out";
    // Clears the resize that changing the skin may have queued, so that the next check concerns
    // only the repeated call.
    pass();
    c->setBgSkin(skin);
    EXPECT_FALSE(resizePending(c));
    c->setSize(300, 40);
    pass();
    EXPECT_EQ(skin->width(), 300) << "resize stretches the skin to the explicit size";
    EXPECT_EQ(skin->height(), 40);
}

TEST_F(ComponentBase, TheResizeNotificationBubbles) {
    auto outer = make<Container>();
    auto inner = make<Component>();
    outer->addChild(inner);
    int heard = 0;
    outer->addEventListener(platform::Event::RESIZE, Callback::lambda([&] { ++heard; }));
    // The inner component has no listener of its own, which would stop sendEvent; the resize
    // notification is dispatched regardless and climbs to the outer one.
    inner->resize();
    EXPECT_EQ(heard, 1);
}

TEST_F(ComponentBase, SwapContentReplacesInPlaceOrAddsOnTop) {
    auto c = make<Component>();
    auto first = box(1, 1), second = box(2, 2), third = box(3, 3);
    c->addChild(first);
    c->addChild(box(4, 4));
    c->swapContent(first, second);
    // The skin holds index 0 and the replaced shape held 1, so its successor must be at 1, below
    // the other box.
    EXPECT_EQ(c->getChildIndex(second), 1);
    EXPECT_FALSE(first->parent());
    // With no old content there is no place to take over, so the new shape goes on top: skin,
    // second, box, third, at index 3.
    c->swapContent(nullptr, third);
    EXPECT_EQ(c->getChildIndex(third), c->numChildren() - 1);
}

}  // namespace
