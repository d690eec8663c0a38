#pragma once
// The list's default cell: a radio button with the root's "buttonNormal"
// skin and a black label 10 pixels from its left edge, centred vertically.

#include <string>

#include "platform/display/Box.hpp"
#include "vornui/components/RadioButton.hpp"

namespace vornui::components {

class ListItem : public RadioButton {
    PLATFORM_REFLECTED(ListItem)
public:
    explicit ListItem(platform::ConstructKey key, std::string text = "", platform::Value dataSource = nullptr);

    void createChildren() override;

    // Set by the list that holds the cell: the list then lays the cell out
    // again when its inner container resizes, so the cell needs no listener
    // of its own there (thousands of them would make every addition cost
    // as much as all before it).
    bool followedByList() const { return followedByList_; }
    void setFollowedByList(bool v) { followedByList_ = v; }
    void followParentResize() { deferLayout(); }
    // The cell's box when its list last saw it: a cell that redraws (a
    // hover) without changing its box leaves the list's content size.
    platform::Box& boxSeenByList() { return boxSeenByList_; }

protected:
    void onAdded(const std::shared_ptr<platform::Event>& event) override;

private:
    bool followedByList_ = false;
    platform::Box boxSeenByList_;
};

}  // namespace vornui::components
