// Toggle and radio groups: the events a click or an index sends and their
// order, the index rules (modulo, -1, the stored index), members in and out.

#include <memory>
#include <string>
#include <vector>

#include "ControlStage.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/RadioButton.hpp"
#include "vornui/managers/RadioGroup.hpp"
#include "vornui/managers/ToggleGroup.hpp"

namespace {

using platform::make;
using vornui::components::Button;
using vornui::components::RadioButton;
using vornui::managers::RadioGroup;
using vornui::managers::ToggleGroup;
using Strings = std::vector<std::string>;

// Drives groups of buttons by real clicks and by direct calls, and compares the exact sequence of
// events each action leaves in the log. Listeners are attached once the members are in place, so
// the log starts without traces of the setup. Radio buttons sit on the stage where clicks reach
// them, whereas toggle buttons stay off it and are operated through the group. A click reports
// change before select; setting an index reports them the other way round.
class GroupTest : public vornui_testing::ControlStage {
protected:
    void SetUp() override {
        open(1136, 640);
        loop().advance(0);
    }

    // Radio buttons stacked 100 pixels apart on the stage, in a radio group.
    std::shared_ptr<RadioGroup> radios(int n) {
        auto group = make<RadioGroup>();
        for (int i = 0; i < n; ++i) {
            auto b = make<RadioButton>("选项" + std::to_string(i));
            // The spacing fixes where to click: button i begins at y = 100 * i, so y 20 hits
            // button 0 and y 120 hits button 1.
            b->setY(100 * i);
            stage().addChild(b);
            group->addButton(b);
        }
        pass();
        // Both types go into one log, which is what makes their relative order visible.
        group->addEventListener("vornui_change", recorder());
        group->addEventListener("vornui_select", recorder());
        return group;
    }
    std::shared_ptr<ToggleGroup> toggles(int n) {
        std::vector<ToggleGroup::ButtonPtr> buttons;
        for (int i = 0; i < n; ++i) {
            auto b = make<Button>("开关");
            b->setToggle(true);
            buttons.push_back(b);
        }
        auto group = make<ToggleGroup>(buttons);
        group->addEventListener("vornui_change", recorder());
        group->addEventListener("vornui_select", recorder());
        return group;
    }
    // Hands over the entries and leaves the log empty, so each comparison covers only what
    // happened since the last call.
    Strings takeLog() {
        Strings out;
        out.swap(log);
        return out;
    }
};

TEST_F(GroupTest, AClickOnARadioButtonSendsChangeThenSelectAndASecondClickSendsNothing) {
    auto group = radios(3);
    click(20, 120);
    // The change event carries the index; the select event carries nothing, which the recorder
    // writes as ":-".
    EXPECT_EQ(takeLog(), (Strings{"vornui_change:1", "vornui_select:-"}));
    EXPECT_EQ(group->index(), 1);
    click(20, 120);
    EXPECT_EQ(takeLog(), Strings{});
    EXPECT_TRUE(group->btnVec()[1]->selected()) << "a radio button never unselects itself";
    click(20, 20);
    EXPECT_EQ(takeLog(), (Strings{"vornui_change:0", "vornui_select:-"}));
    EXPECT_FALSE(group->btnVec()[1]->selected());
}

TEST_F(GroupTest, SettingTheIndexSelectsModuloTheMembersAndSendsSelectThenChangeWithTheValueGiven) {
    struct Case {
        int members, before, value;
        int selected;  // -1 for none
        int index;
        Strings events;
    };
    // In the first row 4 modulo 3 selects member 1 and index() reads 1, yet the event carries the
    // 4 that was given. Any negative value clears the selection and reports itself, as -4 does,
    // but -1 on top of -1 is no change and stays silent. With no members nothing can be selected,
    // and the change event is still sent.
    const std::vector<Case> cases = {
        {3, -1, 4, 1, 1, {"vornui_select:-", "vornui_change:4"}},
        {3, 0, 2, 2, 2, {"vornui_select:-", "vornui_change:2"}},
        {3, 1, -1, -1, -1, {"vornui_change:-1"}},
        {3, 1, -4, -1, -1, {"vornui_change:-4"}},
        {3, -1, -1, -1, -1, {}},
        {0, -1, 2, -1, -1, {"vornui_change:2"}},
    };
    for (const auto& c : cases) {
        auto group = radios(c.members);
        // Brings the group into its starting state; the events this sends are thrown away by the
        // next line.
        group->setIndex(c.before);
        takeLog();
        group->setIndex(c.value);
        EXPECT_EQ(takeLog(), c.events) << c.value << " of " << c.members;
        EXPECT_EQ(group->index(), c.index) << c.value << " of " << c.members;
        for (int i = 0; i < c.members; ++i)
            EXPECT_EQ(group->btnVec()[i]->selected(), i == c.selected) << c.value << " of " << c.members;
        // Takes the buttons off the stage so that they do not pile up under those of the next
        // case, which use the same positions.
        for (const auto& b : group->btnVec()) b->remove();
    }
}

TEST_F(GroupTest, AfterItsMemberWasUnselectedElsewhereTheFormerIndexChangesNothingButAnotherDoes) {
    auto group = radios(3);
    group->setIndex(1);
    // Unselecting the member makes index() read -1 but leaves the stored index at 1. Setting 1
    // again therefore counts as no change, while 2 differs from the stored value and goes through.
    group->unselect(1);
    takeLog();
    EXPECT_EQ(group->index(), -1);
    group->setIndex(1);
    EXPECT_EQ(takeLog(), Strings{}) << "1 is still the stored index";
    EXPECT_FALSE(group->btnVec()[1]->selected());
    group->setIndex(2);
    EXPECT_EQ(takeLog(), (Strings{"vornui_select:-", "vornui_change:2"}));
    EXPECT_EQ(group->index(), 2);
}

TEST_F(GroupTest, AToggleGroupPassesEverySelectionOnAndSelectsBeyondItsMax) {
    auto group = toggles(5);
    group->setMax(2);
    group->select(0);
    group->select(2);
    // The change payload lists all selected indices after the step, so the second one reads "0,2"
    // and not just "2".
    EXPECT_EQ(takeLog(), (Strings{"vornui_select:-", "vornui_change:0", "vornui_select:-", "vornui_change:0,2"}));
    EXPECT_EQ(group->indices(), (std::vector<int32_t>{0, 2}));
    // The given indices are added to the selection and do not replace it: 0 and 2 remain, 1, 3 and
    // 4 join, and 7 adds nothing with only five members.
    group->setIndices({1, 3, 4, 7});
    EXPECT_EQ(group->indices(), (std::vector<int32_t>{0, 1, 2, 3, 4})) << "max is not enforced";
    takeLog();
    group->toggle(2);
    group->unselect(9);
    // Unselecting sends change without select, and index 9, which has no member, sends nothing.
    EXPECT_EQ(takeLog(), (Strings{"vornui_change:0,1,3,4"}));
}

// Setting indices selects: a member already selected stays selected and
// says nothing, even when its position comes twice.
TEST_F(GroupTest, SettingIndicesSelectsTheGivenMembersAndNeverUnselectsOne) {
    using Positions = std::vector<int32_t>;
    struct Case {
        Positions before, set, after;
        Strings events;
    };
    const std::vector<Case> cases = {
        {{}, {2, 4}, {2, 4}, {"vornui_select:-", "vornui_change:2", "vornui_select:-", "vornui_change:2,4"}},
        {{0, 2}, {0, 2}, {0, 2}, {}},
        {{1, 3}, {3, 4}, {1, 3, 4}, {"vornui_select:-", "vornui_change:1,3,4"}},
        {{}, {3, 3}, {3}, {"vornui_select:-", "vornui_change:3"}},
    };
    for (const auto& c : cases) {
        auto group = toggles(5);
        group->setIndices(c.before);
        takeLog();
        group->setIndices(c.set);
        EXPECT_EQ(group->indices(), c.after) << ::testing::PrintToString(c.before) << " then "
                                             << ::testing::PrintToString(c.set);
        EXPECT_EQ(takeLog(), c.events) << ::testing::PrintToString(c.set);
    }
}

TEST_F(GroupTest, MembersJoinOnceAndReplacedMembersAreNoLongerHeard) {
    auto group = toggles(2);
    auto first = group->btnVec()[0];
    // A button that is already a member is not added again, so its events are not passed on twice.
    group->addButton(first);
    EXPECT_EQ(group->btnVec().size(), 2u);
    auto fresh = make<Button>("新");
    fresh->setToggle(true);
    group->setBtnVec({fresh});
    ASSERT_EQ(group->btnVec().size(), 1u);
    takeLog();
    first->setSelected(true);
    EXPECT_EQ(takeLog(), Strings{});
    // The group has to take its listener off the replaced button; otherwise selecting that button
    // would still reach the log.
    EXPECT_FALSE(first->hasEventListener("vornui_change"));
    fresh->setSelected(true);
    EXPECT_EQ(takeLog(), (Strings{"vornui_select:-", "vornui_change:0"}));
    // An index past the end is ignored and leaves the remaining member in place.
    group->removeButtonAt(5);
    group->removeButton(fresh);
    EXPECT_TRUE(group->btnVec().empty());
}

TEST_F(GroupTest, ANewToggleGroupAllowsThreeToNineHundredNinetyNineAndARadioGroupOne) {
    auto toggle = make<ToggleGroup>();
    EXPECT_EQ(toggle->min(), 3);
    EXPECT_EQ(toggle->max(), 999);
    auto radio = make<RadioGroup>();
    EXPECT_EQ(radio->min(), 1);
    EXPECT_EQ(radio->max(), 1);
    EXPECT_EQ(radio->index(), -1);
}

TEST_F(GroupTest, ADisabledRadioButtonIgnoresClicksAndNoneRunsTheClickHandler) {
    auto group = radios(2);
    int handled = 0;
    // Set on the enabled button, so the zero at the end shows that even a click that selects does
    // not run it.
    group->btnVec()[0]->clickHandler = platform::Callback::lambda([&handled] { ++handled; });
    group->btnVec()[1]->setDisabled(true);
    click(20, 120);
    EXPECT_EQ(group->index(), -1);
    click(20, 20);
    EXPECT_EQ(group->index(), 0);
    EXPECT_EQ(handled, 0);
}

}  // namespace
