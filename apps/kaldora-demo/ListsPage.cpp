/*
 * Builds a page with a scrolling list, a status label, a group of radio buttons and a group of
 * toggle buttons. makeListsPage creates the status label first, because addList's listener writes
 * the chosen entry into it. The list's text comes from entry, which makes a row from its position
 * alone, so the listener can make the same text again from the selected index. Selections in the
 * list and in both groups are also written to the log, each from a CHANGE listener.
 */
#include "ListsPage.hpp"

#include <array>
#include <memory>
#include <string>

#include "GalleryParts.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/List.hpp"
#include "vornui/components/RadioButton.hpp"
#include "vornui/events/VornUIEvent.hpp"
#include "vornui/managers/RadioGroup.hpp"
#include "vornui/managers/ToggleGroup.hpp"

namespace demo {

namespace {

using platform::Callback;
using platform::make;
using platform::Value;
using vornui::VornUI;
using vornui::components::Button;
using vornui::components::Label;
using vornui::components::List;
using vornui::components::Page;
using vornui::components::RadioButton;
using vornui::events::VornUIEvent;
using vornui::managers::RadioGroup;
using vornui::managers::ToggleGroup;
using L = ListsLayout;

const std::array<const char*, 12> PLACES = {"篝火", "猎场", "木柴堆", "小屋", "山洞", "河边",
                                            "松林", "雪原", "石台", "鹿群", "浆果丛", "坟地"};
const std::array<const char*, 7> DEEDS = {"打猎", "捡柴火", "休息", "藏食物", "守夜", "生火", "采浆果"};
const std::array<const char*, 3> ACTIONS = {"打猎", "捡柴火", "休息"};
const std::array<const char*, 3> SUPPLIES = {"食物", "木柴", "兽皮"};

// "第1234天 松林 捡柴火": the entry of a position, varied so rows differ.
std::string entry(int i) {
    // Position 40 gives number 41, place 40 % 12 = 4 and deed 13 % 7 = 6, so "第41条 山洞 采浆果". The
    // place changes with each row and the deed after every three. The position must not be
    // negative: the cast to size_t would turn it into a huge number and pick an unrelated word.
    return "第" + std::to_string(i + 1) + "条 " + PLACES[static_cast<size_t>(i) % PLACES.size()] + " " +
           DEEDS[static_cast<size_t>(i / 3) % DEEDS.size()];
}

// Takes design units and scales them here; callers must not scale them first.
void place(vornui::components::Container& c, double left, double top) {
    const double s = VornUI::scale();
    c.setLeft(left * s);
    c.setTop(top * s);
}

std::shared_ptr<Label> statusLabel(Page& page) {
    auto status = make<Label>("请选择一条");
    status->setAutoSize(true);
    status->setFontSize(28 * VornUI::scale());
    place(*status, L::GROUP_LEFT, L::STATUS_TOP);
    page.addElement(status);
    return status;
}

void addList(Page& page, std::ostream& log, const std::shared_ptr<Label>& status) {
    const double s = VornUI::scale();
    auto items = platform::makeArray();
    // Pushed in order of position, so that a list index is also the argument entry needs.
    for (int i = 0; i < L::ENTRIES; ++i) items->push(Value(entry(i)));
    auto list = make<List>(Value(items));
    list->setCellSize(L::CELL_HEIGHT * s);
    list->setSize(L::LIST_WIDTH * s, L::LIST_HEIGHT * s);
    place(*list, L::LIST_LEFT, L::LIST_TOP);
    // The list holds this listener, so a shared pointer to the list inside it would be a cycle.
    // The status label is held weakly too and is simply skipped once it is gone.
    std::weak_ptr<List> weak = list;
    std::weak_ptr<Label> weakStatus = status;
    list->addEventListener(VornUIEvent::CHANGE, Callback::lambda([&log, weak, weakStatus]() {
                               auto l = weak.lock();
                               // A negative index means that nothing is selected; it is neither
                               // logged nor passed to entry.
                               if (!l || l->index() < 0) return;
                               log << "lists select " << l->index() << std::endl;
                               if (auto st = weakStatus.lock()) st->setText(Value("已选：" + entry(l->index())));
                           }));
    page.addElement(list);
}

// A caption above a column of buttons.
void groupCaption(Page& page, const char* text, double top) {
    auto label = make<Label>(text);
    label->setAutoSize(true);
    label->setFontSize(24 * VornUI::scale());
    // The 40 is in design units, subtracted before place applies the scale, so the distance to the
    // buttons grows with them.
    place(*label, L::GROUP_LEFT, top - 40);
    page.addElement(label);
}

// A template so that the caller gets the concrete type back: addGroups needs a RadioButton for one
// group and a Button for the other.
template <class B>
std::shared_ptr<B> buttonAt(Page& page, const char* text, double top) {
    const double s = VornUI::scale();
    auto button = make<B>(text);
    button->setSize(L::BUTTON_WIDTH * s, L::BUTTON_HEIGHT * s);
    place(*button, L::GROUP_LEFT, top);
    page.addElement(button);
    return button;
}

// The groups are no display nodes: the page's listeners keep them.
void addGroups(Page& page, std::ostream& log) {
    groupCaption(page, "今天做什么（单选）", L::RADIO_TOP);
    auto radio = make<RadioGroup>();
    // Each button joins two owners: buttonAt adds it to the page for display, and addButton puts
    // it in the group, in the order of ACTIONS.
    for (size_t i = 0; i < ACTIONS.size(); ++i)
        radio->addButton(buttonAt<RadioButton>(page, ACTIONS[i], L::RADIO_TOP + L::BUTTON_GAP * double(i)));
    // Weak, since the group holds the listener and must not hold itself through it.
    std::weak_ptr<RadioGroup> weakRadio = radio;
    radio->addEventListener(VornUIEvent::CHANGE, Callback::lambda([&log, weakRadio]() {
                                if (auto r = weakRadio.lock()) log << "lists radio " << r->index() << std::endl;
                            }));

    groupCaption(page, "带上什么（多选）", L::TOGGLE_TOP);
    auto toggle = make<ToggleGroup>();
    for (size_t i = 0; i < SUPPLIES.size(); ++i) {
        auto b = buttonAt<Button>(page, SUPPLIES[i], L::TOGGLE_TOP + L::BUTTON_GAP * double(i));
        // A plain Button is switched to toggle mode before it joins the group, so that a click
        // changes its selection.
        b->setToggle(true);
        toggle->addButton(b);
    }
    toggle->addEventListener(VornUIEvent::CHANGE, Callback::lambda([&log](const std::shared_ptr<platform::Event>& e) {
                                 auto ui = std::dynamic_pointer_cast<VornUIEvent>(e);
                                 // Writes the event's data as text, or nothing after the word if
                                 // the event is of another type.
                                 log << "lists toggle " << (ui ? ui->data.toString() : "") << std::endl;
                             }));
    // Kept by a listener of the page, so they live as long as it does.
    page.addEventListener("removed", Callback::lambda([radio, toggle]() {}));
}

}  // namespace

// The page holds the label, the list and the buttons once they are added, so the local status
// pointer can go when this returns.
std::shared_ptr<Page> makeListsPage(std::ostream& log) {
    auto page = make<Page>();
    page->setBgSkin(flatSkin(L::BACKGROUND));
    auto status = statusLabel(*page);
    addList(*page, log, status);
    addGroups(*page, log);
    return page;
}

}  // namespace demo
