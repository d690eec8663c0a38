/*
 * Keeps an ordered list of buttons and turns their events into its own. addButton subscribes the
 * group to a member's change and select events, onChange and onSelect answer them with new events
 * sent from the group, and removal cancels the subscriptions. btnVec_ gives the order while
 * members_ mirrors it as a set, so both must change together. Selection state lives in the buttons
 * alone, and positions are worked out from them on request. Reflected access goes through the
 * Value forms at the end, which convert and then use the typed methods.
 */
#include "vornui/managers/ToggleGroup.hpp"

#include <algorithm>

#include "platform/core/Containers.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace vornui::managers {

using components::Button;
using events::VornUIEvent;
using platform::Args;
using platform::Callback;
using platform::make;
using platform::Value;

const platform::ClassRecord& ToggleGroup::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<ToggleGroup>("vornui.managers::ToggleGroup")
            .base<platform::EventDispatcher>()
            .property("btnVec", &ToggleGroup::btnVecValue, &ToggleGroup::setBtnVecValue)
            .property("indices", &ToggleGroup::indicesValue, &ToggleGroup::setIndicesValue)
            .property("max", &ToggleGroup::max, &ToggleGroup::setMax)
            .property("min", &ToggleGroup::min, &ToggleGroup::setMin)
            .method("addButton", &ToggleGroup::addButton)
            .method("removeButton", &ToggleGroup::removeButton)
            .method("removeButtonAt", &ToggleGroup::removeButtonAt)
            .method("select", &ToggleGroup::select)
            .method("unselect", &ToggleGroup::unselect)
            .method("toggle", &ToggleGroup::toggle)
            .constructor([](const Args& a) {
                // Missing limits fall back to 3 and 999. The buttons go in after creation because
                // they come as a Value list that setBtnVecValue has to unpack.
                auto group = make<ToggleGroup>(std::vector<ButtonPtr>{}, a.get<int32_t>(1, 3), a.get<int32_t>(2, 999));
                if (a.at(0).isArray()) group->setBtnVecValue(a.at(0));
                return group;
            })
            .build();
    return r;
}

ToggleGroup::ToggleGroup(platform::ConstructKey, std::vector<ButtonPtr> buttons, int32_t min, int32_t max)
    : constructorButtons_(std::move(buttons)), constructorMin_(min), constructorMax_(max) {}

void ToggleGroup::afterConstruct() {
    EventDispatcher::afterConstruct();
    // The buttons wait until construction is over, since addButton binds listeners to the group's
    // own handle.
    if (!constructorButtons_.empty()) setBtnVec(constructorButtons_);
    constructorButtons_.clear();
    max_ = constructorMax_;
    min_ = constructorMin_;
}

void ToggleGroup::setBtnVec(const std::vector<ButtonPtr>& buttons) {
    // A copy: the given list may be this group's own.
    const std::vector<ButtonPtr> next = buttons;
    while (!btnVec_.empty()) removeButtonAt(0);
    for (const auto& b : next) addButton(b);
}

void ToggleGroup::addButton(const ButtonPtr& button) {
    // The insert doubles as the duplicate test: a button already in the set stops here, without a
    // second entry or second listeners.
    if (!button || !members_.insert(button.get()).second) return;
    btnVec_.push_back(button);
    auto me = self<ToggleGroup>();
    // The pointers name virtual methods, so a subclass's override receives the events.
    button->addEventListener(VornUIEvent::CHANGE, Callback::bind(me, &ToggleGroup::onChange));
    button->addEventListener(VornUIEvent::SELECT, Callback::bind(me, &ToggleGroup::onSelect));
}

void ToggleGroup::unlisten(const ButtonPtr& button) {
    auto me = self<ToggleGroup>();
    // The callbacks are built anew and match those from addButton by object and method.
    button->removeEventListener(VornUIEvent::CHANGE, Callback::bind(me, &ToggleGroup::onChange));
    button->removeEventListener(VornUIEvent::SELECT, Callback::bind(me, &ToggleGroup::onSelect));
}

void ToggleGroup::removeButton(const ButtonPtr& button) {
    int32_t i = indexOf(button.get());
    if (i >= 0) removeButtonAt(i);
}

void ToggleGroup::removeButtonAt(int32_t index) {
    if (!at(index)) return;
    // Keeps the button alive past the erase, since the list may hold its last reference and
    // unlisten still needs it.
    ButtonPtr button = btnVec_[static_cast<size_t>(index)];
    btnVec_.erase(btnVec_.begin() + index);
    members_.erase(button.get());
    unlisten(button);
}

int32_t ToggleGroup::indexOf(const Button* button) const {
    // The set answers for non-members, null included, without a walk through the list.
    if (!members_.contains(button)) return -1;
    // From the back: a long list is emptied from its end. Members are unique.
    for (size_t i = btnVec_.size(); i-- > 0;)
        if (btnVec_[i].get() == button) return static_cast<int32_t>(i);
    return -1;
}

Button* ToggleGroup::at(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= btnVec_.size()) return nullptr;
    return btnVec_[static_cast<size_t>(index)].get();
}

std::vector<int32_t> ToggleGroup::indices() const {
    std::vector<int32_t> out;
    for (size_t i = 0; i < btnVec_.size(); ++i)
        if (btnVec_[i]->selected()) out.push_back(static_cast<int32_t>(i));
    return out;
}

void ToggleGroup::setIndices(const std::vector<int32_t>& positions) {
    for (int32_t i : positions) select(i);
}

void ToggleGroup::select(int32_t index) {
    if (auto* b = at(index)) b->setSelected(true);
}

void ToggleGroup::unselect(int32_t index) {
    if (auto* b = at(index)) b->setSelected(false);
}

void ToggleGroup::toggle(int32_t index) {
    if (auto* b = at(index)) b->setSelected(!b->selected());
}

void ToggleGroup::onChange(const std::shared_ptr<platform::Event>&) {
    // If buttons 0 and 2 are selected after the change, the payload is [0, 2], whichever button
    // changed.
    sendEvent(VornUIEvent::CHANGE, indicesValue());
}

void ToggleGroup::onSelect(const std::shared_ptr<platform::Event>& event) {
    auto ui = std::dynamic_pointer_cast<VornUIEvent>(event);
    // An event of another class has no toolkit payload to pass on, so null goes out instead.
    sendEvent(VornUIEvent::SELECT, ui ? ui->data : Value(nullptr));
}

void ToggleGroup::sendEvent(const std::string& type, const Value& payload) {
    dispatchEvent(make<VornUIEvent>(type, payload, false, false));
}

// --- Reflected forms ------------------------------------------------------------------

Value ToggleGroup::indicesValue() const {
    auto list = platform::makeArray();
    for (int32_t i : indices()) list->push(Value(i));
    return Value(list);
}

void ToggleGroup::setIndicesValue(const Value& v) {
    // Anything but an array is ignored here, whereas setBtnVecValue treats it as an empty list and
    // clears the group.
    if (!v.isArray()) return;
    std::vector<int32_t> positions;
    for (const auto& item : v.asArray()->items()) positions.push_back(item.toInt32());
    setIndices(positions);
}

Value ToggleGroup::btnVecValue() const {
    auto list = platform::makeArray();
    for (const auto& b : btnVec_) list->push(Value(std::static_pointer_cast<platform::Reflected>(b)));
    return Value(list);
}

void ToggleGroup::setBtnVecValue(const Value& v) {
    // Items that are not buttons are left out, so positions can differ from those in the given
    // array: in [button, 5, button] the second button gets position 1.
    std::vector<ButtonPtr> buttons;
    if (v.isArray())
        for (const auto& item : v.asArray()->items())
            if (auto b = item.as<Button>()) buttons.push_back(b);
    setBtnVec(buttons);
}

}  // namespace vornui::managers
