#pragma once
// DisplayObjectContainer: a node with children, which it owns, drawn in
// order over its own content.

#include <memory>
#include <vector>

#include "platform/display/DisplayObject.hpp"

namespace platform {

class DisplayObjectContainer : public InteractiveObject {
    PLATFORM_REFLECTED(DisplayObjectContainer)
public:
    int numChildren() const { return static_cast<int>(children_.size()); }

    // Adding a node takes it from its old parent first; adding an ancestor of
    // this container (or itself) raises ArgumentError; indexes out of range
    // RangeError. Return the child.
    std::shared_ptr<DisplayObject> addChild(const std::shared_ptr<DisplayObject>& child);
    std::shared_ptr<DisplayObject> addChildAt(const std::shared_ptr<DisplayObject>& child, int index);
    // A node that is not a child raises ArgumentError.
    std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child);
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    // Removes the children from beginIndex to endIndex, both included
    // (endIndex past the end: to the last).
    void removeChildren(int beginIndex = 0, int endIndex = 0x7fffffff);

    std::shared_ptr<DisplayObject> getChildAt(int index) const;
    // The first child of that name, or null.
    std::shared_ptr<DisplayObject> getChildByName(const std::string& name) const;
    // A node that is not a child raises ArgumentError.
    int getChildIndex(const std::shared_ptr<DisplayObject>& child) const;
    void setChildIndex(const std::shared_ptr<DisplayObject>& child, int index);
    void swapChildren(const std::shared_ptr<DisplayObject>& a, const std::shared_ptr<DisplayObject>& b);
    void swapChildrenAt(int a, int b);
    // True for the container itself and every node below it.
    bool contains(const DisplayObject* node) const;
    bool contains(const std::shared_ptr<DisplayObject>& node) const { return contains(node.get()); }

    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    const std::vector<std::shared_ptr<DisplayObject>>* childNodes() const override { return &children_; }
    const std::vector<const DisplayObject*>* shownChildNodes() const override { return &shown_; }

    // Whether the children take pointer input.
    bool mouseChildren() const { return mouseChildren_; }
    virtual void setMouseChildren(bool v) { mouseChildren_ = v; }
    bool tabChildren() const { return tabChildren_; }
    void setTabChildren(bool v) { tabChildren_ = v; }

private:
    friend class DisplayObject;

    size_t checkedIndex(int index, size_t limit) const;
    size_t indexOf(const DisplayObject* child) const;  // ArgumentError when absent
    void insertAt(const std::shared_ptr<DisplayObject>& child, size_t index);
    std::shared_ptr<DisplayObject> eraseAt(size_t index);
    // Keeping each child's slot and the list of visible children.
    void renumberFrom(size_t index);
    void childShown(const DisplayObject& child, bool shown);
    void reorderShown();

    std::vector<std::shared_ptr<DisplayObject>> children_;
    // The visible children, in the order of their slots.
    std::vector<const DisplayObject*> shown_;
    bool mouseChildren_ = true;
    bool tabChildren_ = true;
};

}  // namespace platform
