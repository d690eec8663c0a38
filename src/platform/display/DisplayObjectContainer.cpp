/*
 * Keeps the ordered children of a display tree node, together with each child's parent link, its
 * slot number and a separate list of the visible ones. Additions end in insertAt and removals in
 * eraseAt, while moves and swaps edit the list in place. Additions and removals send events
 * partway through, and listeners may change the tree, so parents, slots and stages are read again
 * after a dispatch. Finding a node depends on slot_ matching its position in children_, which
 * renumberFrom restores after a change.
 */
#include "platform/display/DisplayObjectContainer.hpp"

#include <algorithm>

#include "platform/display/Stage.hpp"

namespace platform {

namespace {

// Puts a node before its descendants. The list holds owning pointers, so a caller can walk it
// while listeners rearrange the tree, without losing a node or its place.
void collectSubtree(const std::shared_ptr<DisplayObject>& node, std::vector<std::shared_ptr<DisplayObject>>& out) {
    out.push_back(node);
    if (const auto* kids = node->childNodes())
        for (const auto& child : *kids) collectSubtree(child, out);
}

// Most nodes of a subtree that joins or leaves the stage have nobody to
// tell (the event does not bubble): a node that no listener could hear
// gets no event made and sent.
void tellStage(DisplayObject& node, const char* type) {
    if (node.willTrigger(type)) node.dispatchEvent(make<Event>(type));
}

}  // namespace

const ClassRecord& DisplayObjectContainer::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<DisplayObjectContainer>("platform::DisplayObjectContainer")
            .base<InteractiveObject>()
            .property("numChildren", &DisplayObjectContainer::numChildren)
            .property("mouseChildren", &DisplayObjectContainer::mouseChildren,
                      &DisplayObjectContainer::setMouseChildren)
            .property("tabChildren", &DisplayObjectContainer::tabChildren, &DisplayObjectContainer::setTabChildren)
            .method("addChild", &DisplayObjectContainer::addChild)
            .method("addChildAt", &DisplayObjectContainer::addChildAt)
            .method("removeChild", &DisplayObjectContainer::removeChild)
            .method("removeChildAt", &DisplayObjectContainer::removeChildAt)
            .method("getChildAt", &DisplayObjectContainer::getChildAt)
            .method("getChildByName", &DisplayObjectContainer::getChildByName)
            .method("getChildIndex", &DisplayObjectContainer::getChildIndex)
            .method("setChildIndex", &DisplayObjectContainer::setChildIndex)
            .build();
    return r;
}

// --- Adding ---------------------------------------------------------------

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(const std::shared_ptr<DisplayObject>& child) {
    // A child already here goes to the last slot, a new one to the slot after it: with 3 children,
    // 2 or 3. A null child is left for addChildAt to reject.
    return addChildAt(child, child && child->parent_.lock().get() == this ? numChildren() - 1 : numChildren());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(const std::shared_ptr<DisplayObject>& child,
                                                                  int index) {
    if (!child) throw TypeError("addChildAt: the child is null");
    // Climbs from this container to the root. Taking one of those nodes as a child would close a
    // cycle of parents, and a climb like this one would never end.
    for (const DisplayObject* n = this; n; n = n->parent_.lock().get())
        if (n == child.get())
            throw ArgumentError("addChildAt: a node cannot be added to itself or to its own descendant");
    if (child->isStage()) throw ArgumentError("addChildAt: the stage cannot be a child");
    auto oldParent = child->parent();
    // A move does not lengthen the list, so with 3 children an index of 3 becomes 2. A negative
    // index still throws in setChildIndex.
    if (oldParent.get() == this) {
        // Already here: a move, not an addition.
        setChildIndex(child, std::min(index, numChildren() - 1));
        return child;
    }
    // Checked before the child leaves its old parent, so a bad index throws with both containers
    // unchanged.
    size_t at = checkedIndex(index, children_.size());
    if (oldParent) {
        oldParent->removeChild(child);
        // A listener of the removal may have put it somewhere again.
        if (auto again = child->parent()) again->removeChild(child);
        // Listeners may have removed children from this container too, leaving the checked index
        // past the end.
        at = std::min(at, children_.size());
    }
    insertAt(child, at);
    return child;
}

void DisplayObjectContainer::insertAt(const std::shared_ptr<DisplayObject>& child, size_t index) {
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    renumberFrom(index);
    // Comes after the renumbering, because childShown finds the place in shown_ by slot.
    if (child->visible()) childShown(*child, true);
    child->parent_ = std::static_pointer_cast<DisplayObjectContainer>(shared_from_this());
    appearanceChanged();
    child->dispatchEvent(make<Event>(Event::ADDED, true));
    auto onStage = stage();
    if (!onStage || child->parent().get() != this) return;
    std::vector<std::shared_ptr<DisplayObject>> subtree;
    collectSubtree(child, subtree);
    // The whole subtree gets its stage before the first event, so a listener finds every node of
    // it on stage. The check in the second loop skips nodes that an earlier listener has taken
    // off.
    for (const auto& node : subtree) node->stage_ = onStage;
    for (const auto& node : subtree)
        if (node->stage_.lock() == onStage) tellStage(*node, Event::ADDED_TO_STAGE);
}

// --- Removing -------------------------------------------------------------

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const std::shared_ptr<DisplayObject>& child) {
    if (!child) throw TypeError("removeChild: the child is null");
    return eraseAt(indexOf(child.get()));
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    // On an empty list size() - 1 would wrap to a huge limit. With 0 instead, index 0 passes here
    // and eraseAt rejects it.
    return eraseAt(checkedIndex(index, children_.size() == 0 ? 0 : children_.size() - 1));
}

// Both ends are inclusive and endIndex is cut to the last child. With 5 children, 1 to 9 removes
// slots 4, 3, 2, 1; going down keeps the lower indices valid.
void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex) {
    if (children_.empty()) return;
    int last = std::min(endIndex, numChildren() - 1);
    if (beginIndex < 0 || beginIndex > last) throw RangeError("removeChildren: index out of range");
    for (int i = last; i >= beginIndex; --i)
        if (i < numChildren()) eraseAt(static_cast<size_t>(i));
}

// The removal events go out while the child is still linked, so listeners can read its parent and
// stage; detaching follows. If a listener has already moved the child, that move stands and
// nothing is erased here.
std::shared_ptr<DisplayObject> DisplayObjectContainer::eraseAt(size_t index) {
    if (index >= children_.size()) throw RangeError("removeChildAt: index out of range");
    std::shared_ptr<DisplayObject> child = children_[index];
    child->dispatchEvent(make<Event>(Event::REMOVED, true));
    if (auto onStage = child->stage()) {
        std::vector<std::shared_ptr<DisplayObject>> subtree;
        collectSubtree(child, subtree);
        for (const auto& node : subtree)
            if (node->stage_.lock() == onStage) tellStage(*node, Event::REMOVED_FROM_STAGE);
    }
    // The listeners may have moved the child already.
    if (child->parent().get() != this) return child;
    // Listeners may have shifted the siblings, making the index passed in stale, so the slot is
    // read again.
    const size_t slot = child->slot_;
    if (child->visible()) childShown(*child, false);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(slot));
    renumberFrom(slot);
    child->parent_.reset();
    std::vector<std::shared_ptr<DisplayObject>> subtree;
    collectSubtree(child, subtree);
    for (const auto& node : subtree) node->stage_.reset();
    appearanceChanged();
    return child;
}

// --- Lookup and order -----------------------------------------------------

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= children_.size())
        throw RangeError("getChildAt: index out of range");
    return children_[static_cast<size_t>(index)];
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (const auto& child : children_)
        if (child->name() == name) return child;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const std::shared_ptr<DisplayObject>& child) const {
    return static_cast<int>(indexOf(child.get()));
}

// The index is the position after the move: taking A from A, B, C, D to 2 erases it, then inserts
// into B, C, D, giving B, C, A, D. Slots below both positions stay as they were.
void DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int index) {
    size_t from = indexOf(child.get());
    size_t to = checkedIndex(index, children_.size() - 1);
    if (from == to) return;
    std::shared_ptr<DisplayObject> held = children_[from];
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(from));
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(to), held);
    renumberFrom(std::min(from, to));
    reorderShown();
    appearanceChanged();
}

void DisplayObjectContainer::swapChildren(const std::shared_ptr<DisplayObject>& a,
                                          const std::shared_ptr<DisplayObject>& b) {
    size_t i = indexOf(a.get()), j = indexOf(b.get());
    std::swap(children_[i], children_[j]);
    renumberFrom(std::min(i, j));
    reorderShown();
    appearanceChanged();
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
    size_t last = children_.empty() ? 0 : children_.size() - 1;
    size_t i = checkedIndex(a, last), j = checkedIndex(b, last);
    if (children_.empty()) throw RangeError("swapChildrenAt: no children");
    std::swap(children_[i], children_[j]);
    renumberFrom(std::min(i, j));
    reorderShown();
    appearanceChanged();
}

// Climbs from the node, so the cost follows its depth, not the size of this subtree. A container
// contains itself; null gives false.
bool DisplayObjectContainer::contains(const DisplayObject* node) const {
    for (const DisplayObject* n = node; n; n = n->parent_.lock().get())
        if (n == this) return true;
    return false;
}

size_t DisplayObjectContainer::checkedIndex(int index, size_t limit) const {
    if (index < 0 || static_cast<size_t>(index) > limit) throw RangeError("child index out of range");
    return static_cast<size_t>(index);
}

// Takes constant time through the stored slot. The pointer is compared as well, because a child of
// another container can carry a slot number that is also in range here.
size_t DisplayObjectContainer::indexOf(const DisplayObject* child) const {
    if (child && child->slot_ < children_.size() && children_[child->slot_].get() == child) return child->slot_;
    throw ArgumentError("the node is not a child of this container");
}

// --- Slots and the visible children ---------------------------------------

void DisplayObjectContainer::renumberFrom(size_t index) {
    for (size_t i = index; i < children_.size(); ++i) children_[i]->slot_ = i;
}

// Called while the child is in its slot here; the list stays in slot order.
void DisplayObjectContainer::childShown(const DisplayObject& child, bool shown) {
    // With shown slots 0, 3, 5, a child in slot 4 goes in before 5. The test for being listed
    // makes a repeated call harmless.
    auto at = std::lower_bound(shown_.begin(), shown_.end(), child.slot_,
                               [](const DisplayObject* c, size_t slot) { return c->slot_ < slot; });
    const bool listed = at != shown_.end() && *at == &child;
    if (shown && !listed) shown_.insert(at, &child);
    if (!shown && listed) shown_.erase(at);
}

// Moves and swaps change slots but not visibility, so sorting is enough. Insertions and erasures
// need no sort: they shift all later slots alike.
void DisplayObjectContainer::reorderShown() {
    std::sort(shown_.begin(), shown_.end(),
              [](const DisplayObject* a, const DisplayObject* b) { return a->slot_ < b->slot_; });
}

namespace {
[[maybe_unused]] const ClassRecord& containerRegistered = DisplayObjectContainer::staticClass();
}  // namespace

}  // namespace platform
