#pragma once
// A set of buttons reported as one: the group passes its members'
// selections on as toolkit events ("vornui_select" each time a member
// becomes selected, "vornui_change" with the positions of all selected
// members each time one changes) and selects members by position. It is an
// event source, not a display node; it sends whether or not anyone listens.
//
// min and max are kept for users; the group enforces neither.

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/core/EventDispatcher.hpp"

namespace vornui::components {
class Button;
}

namespace vornui::managers {

class ToggleGroup : public platform::EventDispatcher {
    PLATFORM_REFLECTED(ToggleGroup)
public:
    using ButtonPtr = std::shared_ptr<components::Button>;

    explicit ToggleGroup(platform::ConstructKey key, std::vector<ButtonPtr> buttons = {}, int32_t min = 3,
                         int32_t max = 999);
    void afterConstruct() override;

    const std::vector<ButtonPtr>& btnVec() const { return btnVec_; }
    // Replaces the members: the old ones leave first, from the front.
    void setBtnVec(const std::vector<ButtonPtr>& buttons);
    // A button already a member stays one membership.
    void addButton(const ButtonPtr& button);
    void removeButton(const ButtonPtr& button);
    void removeButtonAt(int32_t index = 0);
    // The position of a member, -1 for none.
    int32_t indexOf(const components::Button* button) const;

    // The positions of the selected members, ascending; setting selects the
    // given ones and leaves the others as they are.
    std::vector<int32_t> indices() const;
    void setIndices(const std::vector<int32_t>& positions);

    int32_t max() const { return max_; }
    void setMax(int32_t v) { max_ = v; }
    int32_t min() const { return min_; }
    void setMin(int32_t v) { min_ = v; }

    // Positions outside the group are ignored.
    void select(int32_t index);
    void unselect(int32_t index);
    void toggle(int32_t index);

protected:
    virtual void onChange(const std::shared_ptr<platform::Event>& event);
    virtual void onSelect(const std::shared_ptr<platform::Event>& event);
    void sendEvent(const std::string& type, const platform::Value& payload = nullptr);
    // The member at the position, or null.
    components::Button* at(int32_t index) const;

    std::vector<ButtonPtr> btnVec_;
    int32_t max_ = 999;
    int32_t min_ = 3;

private:
    void unlisten(const ButtonPtr& button);
    platform::Value indicesValue() const;
    platform::Value btnVecValue() const;
    void setBtnVecValue(const platform::Value& v);
    void setIndicesValue(const platform::Value& v);

    // The members again, for a membership test that stays quick in long lists.
    std::unordered_set<const components::Button*> members_;
    std::vector<ButtonPtr> constructorButtons_;
    int32_t constructorMin_, constructorMax_;
};

}  // namespace vornui::managers
