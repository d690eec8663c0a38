#pragma once
// A toggle group that keeps one member selected: setting index selects the
// member at that position (the value taken modulo the number of members,
// keeping its sign, so -1 selects none) and unselects the others; a member
// that becomes selected by itself (a click) sets index to its position.
// Setting index sends "vornui_select" as the member becomes selected and
// then "vornui_change" with the value given; the members' own changes are
// not passed on.

#include <cstdint>

#include "vornui/managers/ToggleGroup.hpp"

namespace vornui::managers {

class RadioGroup : public ToggleGroup {
    PLATFORM_REFLECTED(RadioGroup)
public:
    explicit RadioGroup(platform::ConstructKey key);
    void afterConstruct() override;

    // -1 while no member is selected, else the index last set.
    int32_t index() const;
    // Nothing happens when v equals the index last set, even if its member
    // was unselected meanwhile.
    void setIndex(int32_t v);
    int32_t storedIndex() const { return index_; }

protected:
    void onChange(const std::shared_ptr<platform::Event>& event) override;
    void onSelect(const std::shared_ptr<platform::Event>& event) override;

private:
    int32_t index_ = -1;
};

}  // namespace vornui::managers
