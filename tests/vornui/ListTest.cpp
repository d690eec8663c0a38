// The list over its collection: cells per item and their texts, when it
// rebuilds, selection and the events it sends, and cells hidden outside
// the box. The collection's notifications in order.

#include <memory>
#include <string>
#include <vector>

#include "ScrollFixture.hpp"
#include "platform/core/Containers.hpp"
#include "platform/display/Shape.hpp"
#include "vornui/components/List.hpp"
#include "vornui/components/ListItem.hpp"
#include "vornui/components/SimpleScrollBar.hpp"
#include "vornui/data/ListCollection.hpp"
#include "vornui/events/ListEvent.hpp"
#include "vornui/managers/RadioGroup.hpp"

namespace {

using platform::make;
using platform::makeArray;
using platform::Value;
using vornui::components::List;
using vornui::components::ListItem;
using vornui::data::ListCollection;
using Strings = std::vector<std::string>;

Value texts(std::initializer_list<const char*> items) {
    auto a = makeArray();
    for (const char* t : items) a->push(Value(t));
    return Value(a);
}

// An item that is an object rather than a string, for lists that take the cell's text from a
// labelField.
Value record(const char* name) {
    auto o = std::make_shared<platform::Object>();
    o->set("name", Value(name));
    return Value(o);
}

class ListTest : public vornui_testing::ScrollStage {
protected:
    void SetUp() override { openScrolling(); }

    // Sets no size, so the list keeps its default 400 × 400 box. With cells 60 high that is six
    // whole cells and part of a seventh, and the scroll and visibility numbers in these tests rest
    // on it.
    std::shared_ptr<List> placed(const Value& items) {
        auto list = make<List>(items);
        stage().addChild(list);
        frame();
        return list;
    }
    Strings cellTexts(List& list) {
        Strings out;
        for (const auto& c : list.cells()) out.push_back(c->text());
        return out;
    }
    // Swapping empties the log as it is read, so each check sees only the events sent since the
    // previous one.
    Strings takeLog() {
        Strings out;
        out.swap(log);
        return out;
    }
};

TEST_F(ListTest, EachItemGetsACellSixtyHighStackedInItemOrderShowingItsTextOrItsLabelField) {
    auto list = placed(texts({"篝火", "猎场", "木材"}));
    ASSERT_EQ(list->cells().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& cell = list->cells()[i];
        EXPECT_EQ(cell->y(), 60.0 * i);
        EXPECT_EQ(cell->height(), 60);
        EXPECT_EQ(cell->width(), 400) << "cells span the list";
        EXPECT_EQ(cell->parent(), list->container());
    }
    EXPECT_EQ(cellTexts(*list), (Strings{"篝火", "猎场", "木材"}));

    // This list is never put on the stage and no frame runs, so the cells read below were built
    // within setItems itself. The label field is set first, so that build already uses it.
    auto named = make<List>();
    named->setLabelField("name");
    auto items = makeArray({record("a"), record("b")});
    named->setItems(Value(items));
    EXPECT_EQ(cellTexts(*named), (Strings{"a", "b"}));
    EXPECT_EQ(named->selectedItem().isNull(), true);
}

TEST_F(ListTest, ChangesThroughTheCollectionShowAfterRefreshOrAChangeNotification) {
    auto list = placed(texts({"a", "b"}));
    auto collection = list->items();
    // push announces itself as "vornui_change", but the list rebuilds on "change", so even a frame
    // later the old cells are still shown. Code that edits the collection must call refresh() or
    // send "change" itself.
    collection->push(Value("c"));
    frame();
    EXPECT_EQ(cellTexts(*list), (Strings{"a", "b"})) << "the list waits for \"change\", the collection sends another";
    list->refresh();
    EXPECT_EQ(cellTexts(*list), (Strings{"a", "b", "c"}));
    // shift announces nothing, so the "change" sent by hand is what triggers the rebuild, and it
    // does so at once, without a frame.
    collection->shift();
    collection->sendEvent("change");
    EXPECT_EQ(cellTexts(*list), (Strings{"b", "c"}));
    list->setItems(Value(nullptr));
    list->setItems(Value(42));
    EXPECT_EQ(list->items(), collection) << "null and other values keep the items";
}

TEST_F(ListTest, ARebuildDestroysTheOldCellsAndMakesNewOnes) {
    auto list = placed(texts({"a", "b"}));
    // Holding the old cell keeps it alive past the rebuild, so that its parent and destroyed state
    // can still be read.
    auto old = list->cells()[0];
    list->refresh();
    ASSERT_EQ(list->cells().size(), 2u);
    EXPECT_NE(list->cells()[0], old);
    EXPECT_EQ(old->parent(), nullptr);
    // The old cell leaves its parent during refresh(), but it is checked as destroyed only after a
    // frame has run the deferred teardown.
    frame();
    EXPECT_TRUE(old->destroyed());
    EXPECT_EQ(list->btnGroup()->btnVec().size(), 2u) << "the group holds only the new cells";
    EXPECT_EQ(list->container()->numChildren(), 2);
}

TEST_F(ListTest, SettingTheIndexSelectsThroughTheGroupAndTheListReportsItLast) {
    auto list = placed(texts({"a", "b", "c"}));
    list->addEventListener("vornui_change", recorder());
    list->addEventListener("vornui_select", recorder());
    list->setIndex(1);
    // One setIndex gives three events: a select without an index, the change, and last a select
    // that carries the index. A listener to "vornui_select" is therefore called twice.
    EXPECT_EQ(takeLog(), (Strings{"vornui_select:-", "vornui_change:1", "vornui_select:1"}));
    EXPECT_TRUE(list->cells()[1]->selected());
    EXPECT_EQ(list->selectedItem().toString(), "b");
    EXPECT_EQ(list->selection(), list->cells()[1]);
    // Setting the index already selected sends nothing, so a listener may set it again without
    // starting a loop.
    list->setIndex(1);
    EXPECT_EQ(takeLog(), Strings{});
    list->setSelection(list->cells()[2]);
    EXPECT_EQ(list->index(), 2);
    // An item is looked up by its value: "a" is the first, so the index becomes 0.
    list->setSelectedItem(Value("a"));
    EXPECT_EQ(list->index(), 0);
    takeLog();
    // The selection is dropped although "a" is still the first item. A caller that wants to keep
    // it has to store the index and set it again after refresh().
    list->refresh();
    EXPECT_EQ(list->index(), -1) << "refresh clears the selection";
}

TEST_F(ListTest, AClickOnACellSelectsItAndSendsChangeThenSelect) {
    auto list = placed(texts({"a", "b", "c"}));
    list->addEventListener("vornui_change", recorder());
    list->addEventListener("vornui_select", recorder());
    // y = 150 lies in the third cell, which covers 120 to 180, so the index is 2.
    click(50, 150);
    // A click reports change before select, and its select carries no index, unlike the last one
    // from setIndex. The change is the event that tells which cell was chosen.
    EXPECT_EQ(takeLog(), (Strings{"vornui_change:2", "vornui_select:-"}));
    EXPECT_EQ(list->index(), 2);
}

TEST_F(ListTest, AFlickScrollsTheListWithoutSelectingTheCellItBeganOn) {
    auto items = makeArray();
    // Thirty cells are 1800 high in a box of 400, which leaves room to scroll during the drag and
    // to glide on after it.
    for (int i = 0; i < 30; ++i) items->push(Value(i));
    auto list = placed(Value(items));
    press(50, 250);
    // Moving the pointer up by 50 scrolls by 50. The press began on cell 4, which covers 240 to
    // 300, and the drag must keep the release from selecting it.
    moveTo(50, 200);
    frame();
    release(50, 200);
    EXPECT_EQ(list->index(), -1);
    EXPECT_EQ(list->scrollY(), 50);
    frame();
    EXPECT_GT(list->scrollY(), 50) << "it glides on after the release";
}

TEST_F(ListTest, OnlyTheCellsReachingIntoTheBoxAreVisible) {
    auto items = makeArray();
    for (int i = 0; i < 100; ++i) items->push(Value(i));
    auto list = placed(Value(items));
    auto shown = [&] {
        std::vector<int> out;
        const auto& cells = list->cells();
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i]->visible()) out.push_back(static_cast<int>(i));
        return out;
    };
    // The box ends at 400 and cell 6 starts at 360, so it is partly inside and counts as visible;
    // cell 7 starts at 420.
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    list->setScrollY(630);
    frame();
    // The box now covers 630 to 1030. Cell 10 ends at 660 and cell 17 starts at 1020, so both
    // reach in and eight cells show instead of seven.
    EXPECT_EQ(shown(), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
    // Cell 99 starts at 5940, but the range ends at 100 × 60 − 400 = 5600, so the list stops there
    // with cell 93 (5580 to 5640) cut at the top. No frame is needed before the visibility is
    // right.
    list->scrollTo(99);
    EXPECT_EQ(list->scrollY(), 5600) << "as far as the content reaches";
    EXPECT_EQ(shown(), (std::vector<int>{93, 94, 95, 96, 97, 98, 99}));
    // 390 + 5600 = 5990 in the content, which lies in cell 99.
    click(50, 390);
    EXPECT_EQ(list->index(), 99) << "the visible cell under the pointer takes the click";
}

TEST_F(ListTest, AListMovesOnlyVerticallyAndShowsOnlyItsVerticalBar) {
    auto items = makeArray();
    for (int i = 0; i < 20; ++i) items->push(Value(i));
    auto list = placed(Value(items));
    EXPECT_EQ(list->direction(), "vertical");
    EXPECT_TRUE(list->verticalScrollBar->visible());
    EXPECT_FALSE(list->horizontalScrollBar->visible());
    EXPECT_EQ(list->maxScrollY(), 20 * 60 - 400);
}

TEST_F(ListTest, ContentAddedOrRemovedBesideTheCellsCountsInTheScrollRange) {
    auto items = makeArray();
    for (int i = 0; i < 10; ++i) items->push(Value(i));
    auto list = placed(Value(items));
    ASSERT_EQ(list->height(), 400);
    ASSERT_EQ(list->maxScrollY(), 200);
    auto tall = make<platform::Shape>();
    tall->graphics()->beginFill(0x336699);
    tall->graphics()->drawRect(0, 0, 50, 1000);
    // The ten cells are 600 high and the shape is 1000, so the taller one sets the range: 1000 −
    // 400 = 600.
    list->addContent(tall);
    EXPECT_EQ(list->maxScrollY(), 600);
    // 550 is valid only while the shape counts, since the cells alone allow 200. The sixty frames
    // give any pull back to the shorter range time to show.
    list->setScrollY(550);
    frames(60);
    EXPECT_EQ(list->scrollY(), 550) << "within the range, the list stays where it was put";
    list->removeContent(tall);
    EXPECT_EQ(list->maxScrollY(), 200);
}

TEST_F(ListTest, TheCollectionAnnouncesItsChangesInOrderAndPopAndShiftSilently) {
    auto c = make<ListCollection>(platform::makeArray({Value("a"), Value("b")}));
    c->addEventListener("vornui_change", recorder());
    c->addEventListener("updateItem", recorder());
    auto other = make<ListCollection>(platform::makeArray({Value("x"), Value("y")}));
    c->push(Value("c"));
    c->unshift(Value("z"));
    // Inserting at 1 puts x and y after the z just added in front. Three calls have made four
    // notifications by now, so a listener must not count on one event per call.
    c->addAllAt(*other, 1);
    EXPECT_EQ(c->data()->join(), "z,x,y,a,b,c");
    EXPECT_EQ(takeLog(), Strings(4, "vornui_change:-"));
    // Index 9 is past the six items: the result is an empty array, not null, and a notification is
    // still sent. An absent value gives null and stays silent.
    EXPECT_EQ(c->removeItemAt(9)->length(), 0u);
    EXPECT_EQ(c->removeItem(Value("q")), nullptr);
    EXPECT_EQ(c->removeItem(Value("x"))->join(), "x");
    EXPECT_EQ(takeLog(), Strings(2, "vornui_change:-")) << "past the end announces, an absent item does not";
    EXPECT_EQ(c->pop().toString(), "c");
    EXPECT_EQ(c->shift().toString(), "z");
    // After the pop and the shift, y, a and b remain. Setting the array the collection already
    // holds is no change and sends nothing.
    c->setData(c->data());
    EXPECT_EQ(takeLog(), Strings{});
    // "updateItem" carries the index, here 1. Then item 2 becomes "B", and setLength(1) cuts y,a,B
    // down to y.
    c->updateItemAt(1);
    c->setItemAt(Value("B"), 2);
    c->setLength(1);
    EXPECT_EQ(takeLog(), (Strings{"updateItem:1", "vornui_change:-", "vornui_change:-"}));
    EXPECT_EQ(c->data()->join(), "y");
    c->removeAll();
    c->removeAll();
    EXPECT_EQ(c->length(), 0);
    EXPECT_EQ(takeLog(), Strings{"vornui_change:-"}) << "only a collection that held items announces";
}

TEST_F(ListTest, AListEventCopiesItsTypePayloadAndFlags) {
    // Both flags are set to true so that a copy which failed to carry them over would show.
    auto e = make<vornui::events::ListEvent>(vornui::events::ListEvent::UPDATE_ITEM, Value(3), true, true);
    // The cast checks that the copy is still a ListEvent and not just a plain event, which would
    // have lost the payload.
    auto copy = std::dynamic_pointer_cast<vornui::events::ListEvent>(e->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type(), "updateItem");
    EXPECT_EQ(copy->data.toInt32(), 3);
    EXPECT_TRUE(copy->bubbles());
    EXPECT_TRUE(copy->cancelable());
}

}  // namespace
