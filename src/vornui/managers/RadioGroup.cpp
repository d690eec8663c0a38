/*
 * Turns a toggle group into an exclusive choice by letting both routes, an index that is set and a
 * member that selects itself, end in setIndex. That method stores index_ first and then updates
 * the buttons, whose select notifications come back through onSelect and find the index already
 * set.
 */
#include "vornui/managers/RadioGroup.hpp"

#include "vornui/components/Button.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace vornui::managers {

using events::VornUIEvent;
using platform::Args;
using platform::make;

const platform::ClassRecord& RadioGroup::staticClass() {
    static const platform::ClassRecord& r = platform::ClassBuilder<RadioGroup>("vornui.managers::RadioGroup")
                                                .base<ToggleGroup>()
                                                .property("index", &RadioGroup::index, &RadioGroup::setIndex)
                                                .constructor([](const Args&) { return make<RadioGroup>(); })
                                                .build();
    return r;
}

RadioGroup::RadioGroup(platform::ConstructKey key) : ToggleGroup(key) {}

void RadioGroup::afterConstruct() {
    ToggleGroup::afterConstruct();
    // Comes after the base call, which writes its own constructor limits into both fields.
    max_ = 1;
    min_ = 1;
}

int32_t RadioGroup::index() const {
    for (const auto& b : btnVec_)
        if (b->selected()) return index_;
    return -1;
}

void RadioGroup::setIndex(int32_t v) {
    if (v == index_) return;
    const auto n = static_cast<int32_t>(btnVec_.size());
    // With 3 members, 4 becomes 1 and -4 becomes -1, which matches no position; an empty group
    // stores 0, as there is nothing to divide by.
    index_ = n == 0 ? 0 : v % n;
    // A copy: a member's listeners may change the group.
    const auto members = btnVec_;
    for (size_t i = 0; i < members.size(); ++i) members[i]->setSelected(static_cast<int32_t>(i) == index_);
    sendEvent(VornUIEvent::CHANGE, platform::Value(v));
}

void RadioGroup::onChange(const std::shared_ptr<platform::Event>&) {}

void RadioGroup::onSelect(const std::shared_ptr<platform::Event>& event) {
    auto* sender = dynamic_cast<const components::Button*>(event->currentTarget().get());
    // On a click the change event leaves from here, before the select event sent below.
    setIndex(indexOf(sender));
    ToggleGroup::onSelect(event);
}

}  // namespace vornui::managers
