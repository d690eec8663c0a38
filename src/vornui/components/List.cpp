/*
 * Shows a collection as a vertical column of cells made by a factory, inside a scrolling
 * container. New items, a change in the collection or a new factory only mark the cells as stale
 * and defer a redraw, which rebuilds them all, lets the container lay out and then shows those
 * that reach into the box. The selection is held by a radio group, whose events the list passes on
 * as its own. The measured content size is cached until a cell's box, the container or the set of
 * cells changes.
 */
#include "vornui/components/List.hpp"

#include <algorithm>
#include <limits>

#include "platform/core/Reflection.hpp"
#include "platform/input/MouseEvent.hpp"
#include "vornui/components/ListItem.hpp"
#include "vornui/data/ListCollection.hpp"
#include "vornui/events/VornUIEvent.hpp"
#include "vornui/managers/RadioGroup.hpp"

namespace vornui::components {

using data::ListCollection;
using events::VornUIEvent;
using platform::Args;
using platform::Event;
using platform::make;
using platform::MouseEvent;
using platform::Value;

namespace {

constexpr const char* CELL_POINTER_TYPES[] = {MouseEvent::CLICK, MouseEvent::ROLL_OVER, MouseEvent::ROLL_OUT,
                                              MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP};

// The item's field, or the item itself without a field name, as text.
std::string cellText(const Value& item, const std::string& field) {
    // An undefined value, such as a field the item lacks, gives an empty text rather than a word
    // for it.
    Value v = field.empty() ? item : platform::getProperty(item, field);
    return v.isUndefined() ? std::string() : v.toString();
}

}  // namespace

const platform::ClassRecord& List::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<List>("vornui.components::List")
            .base<ScrollContainer>()
            .property("items", &List::items, &List::setItems)
            .property("itemRender", &List::itemRenderValue, &List::setItemRenderValue)
            .property("labelField", &List::labelField, &List::setLabelField)
            .property("cellSize", &List::cellSize, &List::setCellSize)
            .property("index", &List::index, &List::setIndex)
            .property("selectedItem", &List::selectedItem, &List::setSelectedItem)
            .property("selection", &List::selection, &List::setSelection)
            .property("length", &List::length)
            .property("btnGroup", &List::btnGroup)
            .property("repeatX", &List::repeatX, &List::setRepeatX)
            .property("repeatY", &List::repeatY, &List::setRepeatY)
            .property("spaceX", &List::spaceX, &List::setSpaceX)
            .property("spaceY", &List::spaceY, &List::setSpaceY)
            .field("selectEnable", &List::selectEnable)
            .method("refresh", &List::refresh)
            .method("getItem", &List::getItem)
            .method("getCell", &List::getCell)
            .method("getItemView", &List::getItemView)
            .method("select", &List::select)
            .method("scrollTo", &List::scrollTo)
            .constructor([](const Args& a) { return make<List>(a.get<Value>(0, nullptr), a.get<Value>(1, nullptr)); })
            .build();
    return r;
}

List::List(platform::ConstructKey key, Value items, Value dataSource)
    : ScrollContainer(key, nullptr, std::move(dataSource)), constructorItems_(std::move(items)) {}

// Items wait until here because setItems() uses the radio group made in createChildren(). The held
// value is then dropped, so the list does not keep the constructor's argument alive.
void List::afterConstruct() {
    ScrollContainer::afterConstruct();
    setItems(constructorItems_);
    constructorItems_ = Value();
}

// Names List itself, so a subclass that does not override this takes the list's style function.
Component::StyleFactory List::defaultStyleFactory() { return classStyleFactory(staticClass().qualifiedName()); }

void List::createChildren() {
    // A factory set earlier, for example by a subclass before this step, is kept.
    if (!itemRender_) itemRender_ = cellClass<ListItem>();
    btnGroup_ = make<managers::RadioGroup>();
    addExternalListener(btnGroup_, VornUIEvent::SELECT, method(&List::onGroupEvent));
    addExternalListener(btnGroup_, VornUIEvent::CHANGE, method(&List::onGroupEvent));
    ScrollContainer::createChildren();
    // Listened to after the base's step, by which time the inner container exists.
    addExternalListener(container_, Event::RESIZE, method(&List::onContentResize));
}

void List::initialize() {
    ScrollContainer::initialize();
    // Set after the base's step, so it overrides a direction chosen there.
    setDirection(VERTICAL);
}

// --- Items ------------------------------------------------------------------------

void List::setItems(const Value& items) {
    std::shared_ptr<ListCollection> next;
    if (items.isArray())
        next = make<ListCollection>(items.asArray());
    else
        next = items.as<ListCollection>();
    // An array is wrapped in a new collection and a collection is used as it is; anything else
    // leaves the list and its selection untouched.
    if (!next) return;
    // Stops the old collection from marking this list stale. It matters for refresh() too, which
    // sets the same collection again and would otherwise listen to it twice.
    if (items_) removeAllEventListener(items_.get());
    setIndex(-1);
    rendersFlag_ = true;
    items_ = next;
    addExternalListener(items_, Event::CHANGE, method(&List::onCollectionChange));
    deferRedraw();
}

// Setting the same collection again clears the selection and rebuilds the cells, even if the
// collection has announced no change.
void List::refresh() {
    if (items_) setItems(Value(std::static_pointer_cast<platform::Reflected>(items_)));
}

void List::onCollectionChange(const std::shared_ptr<Event>&) {
    // Only a flag is set, so several changes before the next redraw cost one rebuild.
    rendersFlag_ = true;
    deferRedraw();
}

int32_t List::length() const { return items_ ? items_->length() : 0; }

Value List::getItem(int32_t index) const {
    // Without a collection length() is 0, so this check also keeps items_ from being used while
    // null.
    if (index < 0 || index >= length()) return Value(nullptr);
    return items_->getItemAt(index);
}

// --- Cells -----------------------------------------------------------------------------

void List::setItemRender(CellFactory factory) {
    // Drops the reflected value, which no longer describes the factory. With an empty factory the
    // present cells stay, since redraw() rebuilds only when it has one.
    itemRender_ = std::move(factory);
    itemRenderValue_ = Value();
    rendersFlag_ = true;
    deferRedraw();
}

// Makes a new cell on each call; it is not one of the cells in the list.
List::Cell List::getItemView() const { return itemRender_ ? itemRender_() : nullptr; }

// Runs a pending redraw first, so the cells match the current items. getCell() does not and reads
// them as they stand.
const std::vector<List::Cell>& List::cells() {
    exeCallLater(redrawMethod());
    return cells_;
}

List::Cell List::getCell(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= cells_.size()) return nullptr;
    return cells_[static_cast<size_t>(index)];
}

void List::listenToCell(const Cell& cell, bool on) {
    // Registered on the cell, so the cell's records hold them and its
    // destroy undoes them.
    auto handler = method(&List::onCellPointer);
    for (const char* type : CELL_POINTER_TYPES) {
        if (on)
            cell->addEventListener(type, handler);
        else
            cell->removeEventListener(type, handler);
    }
    // Last of the cell's own listeners.
    if (on)
        cell->addEventListener(Event::RESIZE, method(&List::onCellResize), false,
                               std::numeric_limits<int32_t>::min());
    else
        cell->removeEventListener(Event::RESIZE, method(&List::onCellResize));
}

// A cell's resize goes no further than the cell: every cell follows the
// inner container's resizes, so each notification bubbling through it
// would reach all of them, and a list of n cells would cost n² to lay out.
// The listeners above the cell take only their own node's notifications.
void List::onCellResize(const std::shared_ptr<Event>& event) {
    event->stopPropagation();
    auto* cell = dynamic_cast<ListItem*>(event->currentTarget().get());
    if (!cell) return;
    const platform::Box box = boxOf(*cell);
    // A reference into the cell, so the assignment below updates the cell's own record. A
    // notification that leaves the box as it was keeps the cached content size.
    platform::Box& seen = cell->boxSeenByList();
    if (box == seen) return;
    seen = box;
    measured_ = false;
}

// Gives the cell's bounds in its parent's coordinates, so a moved cell differs as well as a
// resized one: unscaled, 20 high at y 40, it covers 40 to 60.
platform::Box List::boxOf(const ListItem& cell) { return cell.localBounds().transformed(cell.localMatrix()); }

void List::addCell(const Cell& cell) {
    listenToCell(cell, true);
    cells_.push_back(cell);
}

void List::removeCell(const Cell& cell) {
    // Listeners come off first, so pointer and resize events sent during the removal no longer
    // reach the list.
    listenToCell(cell, false);
    btnGroup_->removeButton(cell);
    cell->remove();
}

// --- Selection -----------------------------------------------------------------------------

int32_t List::index() const { return btnGroup_->index(); }

void List::setIndex(int32_t v) {
    if (v == index()) return;
    // The group changes before the event goes out, so a listener that asks for index() meets the
    // updated group. An index equal to the present one sends nothing.
    btnGroup_->setIndex(v);
    sendEvent(VornUIEvent::SELECT, Value(v));
}

Value List::selectedItem() const {
    int32_t i = index();
    return i < 0 || !items_ ? Value(nullptr) : items_->getItemAt(i);
}

void List::setSelectedItem(const Value& item) { setIndex(items_ ? items_->getItemIndex(item) : -1); }

// The cell's position becomes the index; a cell that is not in the list clears the selection.
void List::setSelection(const Cell& cell) {
    auto it = std::find(cells_.begin(), cells_.end(), cell);
    setIndex(it == cells_.end() ? -1 : static_cast<int32_t>(it - cells_.begin()));
}

void List::scrollTo(int32_t index) {
    // A pending rebuild has to run first, or the index could refer to an old cell or to none.
    exeCallLater(redrawMethod());
    auto cell = getCell(index);
    if (!cell) return;
    // Stops a scroll still in motion, which would carry the list away from the target.
    speedX_ = speedY_ = 0;
    // A cell at y 900 with a maximum scroll of 600 scrolls to 600. The inner max keeps the upper
    // bound from falling below 0, as std::clamp is undefined when its bounds are reversed.
    setScrollY(std::clamp(cell->y(), 0.0, std::max(maxScrollY(), 0.0)));
    showVisibleCells();
}

void List::onGroupEvent(const std::shared_ptr<Event>& event) { dispatchEvent(event); }

void List::setRepeatX(double v) {
    repeatX_ = v;
    deferRedraw();
}
void List::setRepeatY(double v) {
    repeatY_ = v;
    deferRedraw();
}
void List::setSpaceX(double v) {
    spaceX_ = v;
    deferRedraw();
}
void List::setSpaceY(double v) {
    spaceY_ = v;
    deferRedraw();
}

// --- Rebuild ------------------------------------------------------------------------------------

void List::redraw() {
    // Cells are rebuilt before the base's redraw so that it works on the new ones. Visibility
    // comes last, as it depends on their final places.
    if (itemRender_ && rendersFlag_) rebuild();
    ScrollContainer::redraw();
    showVisibleCells();
}

void List::rebuild() {
    // Cleared at the start, so a change that arrives while the cells are being built marks them
    // stale again.
    rendersFlag_ = false;
    // From the back: each removal then leaves the others in place.
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it) removeCell(*it);
    cells_.clear();
    // New cells start hidden, so the shown range must be empty too. If an old range such as 0 to
    // 10 were kept and came out the same again, showVisibleCells() would return early and leave
    // them all hidden.
    shownFirst_ = shownEnd_ = 0;
    const int32_t n = length();
    cells_.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        if (auto cell = makeCell(i)) {
            addCell(cell);
            btnGroup_->addButton(cell);
        }
    measured_ = false;
}

List::Cell List::makeCell(int32_t i) {
    auto cell = itemRender_();
    if (!cell) return nullptr;
    const Value item = items_->getItemAt(i);
    // A text item as the configuration object sets the same text: once is
    // enough, as a label lays its text out at once.
    if (!(item.isText() && labelField_.empty())) cell->setText(cellText(item, labelField_));
    cell->setDataSource(item);
    // Hidden until it reaches into the box.
    cell->setVisible(false);
    // Marks the cell as one that onContentResize() passes the container's resizes to.
    cell->setFollowedByList(true);
    addContent(cell);
    // Cells start cellSize_ apart: at 40, item 3 starts at y 120.
    cell->setY(cellSize_ * i);
    cell->setHeight(cellSize_);
    cell->setPercentWidth(1);
    return cell;
}

void List::resize() {
    // A taller box can uncover more cells, so the visible range is worked out again after the base
    // has resized.
    ScrollContainer::resize();
    showVisibleCells();
}

void List::onFrame(const std::shared_ptr<Event>& event) {
    // The base may move the container in this step, so the visible range is checked after it.
    ScrollContainer::onFrame(event);
    showVisibleCells();
}

// Works by two binary searches, which need the cells in ascending order. With the container at y
// -100, a height of 200 and cells of 40, the box covers 100 to 300: cell 2 (80 to 120) is the
// first to reach in, cell 8 (from 320) the first beyond, so 2 to 7 are shown.
void List::showVisibleCells() {
    const double top = -container_->y(), bottom = top + height();
    // The cells stand in item order, top to bottom.
    auto first = std::partition_point(cells_.begin(), cells_.end(),
                                      [&](const Cell& c) { return c->y() + c->height() <= top; });
    auto end = std::partition_point(first, cells_.end(), [&](const Cell& c) { return c->y() < bottom; });
    const auto from = static_cast<size_t>(first - cells_.begin()), to = static_cast<size_t>(end - cells_.begin());
    // Makes the call on every frame cheap while scrolling stays within the same cells.
    if (from == shownFirst_ && to == shownEnd_) return;
    // Only cells of the former range can be visible, so only these are checked for hiding. The
    // bound by size keeps the indexes inside cells_.
    for (size_t i = shownFirst_; i < std::min(shownEnd_, cells_.size()); ++i)
        if (i < from || i >= to) cells_[i]->setVisible(false);
    for (size_t i = from; i < to; ++i) cells_[i]->setVisible(true);
    shownFirst_ = from;
    shownEnd_ = to;
}

// --- Content size -----------------------------------------------------------------------------------

void List::onContentResize(const std::shared_ptr<Event>& event) {
    measured_ = false;
    // A resize bubbling up from a descendant only makes the cached size stale. The cells follow
    // when the container itself was resized.
    if (event->eventPhase() != platform::EventPhase::AtTarget) return;
    for (const auto& cell : cells_)
        if (cell->followedByList()) cell->followParentResize();
}

// Both sizes are taken together and kept until measured_ is cleared, so repeated reads during
// layout cost one measuring. The fields are written from a const method and must stay mutable.
void List::measure() const {
    if (measured_) return;
    contentW_ = container_->contentWidth();
    contentH_ = container_->contentHeight();
    measured_ = true;
}

double List::innerContentWidth() const {
    measure();
    return contentW_;
}

double List::innerContentHeight() const {
    measure();
    return contentH_;
}

// --- Reflected cell factory -------------------------------------------------------------------------

Value List::itemRenderValue() const { return itemRenderValue_; }

// A function giving a cell, or the qualified name of a cell class.
void List::setItemRenderValue(const Value& v) {
    CellFactory factory;
    if (v.isFunction()) {
        auto callback = v.asFunction()->callback();
        // Holds its own copy of the callback, as the factory outlives the value passed in. A
        // result that is not a ListItem gives a null cell, which rebuild() skips.
        factory = [callback] { return callback().as<ListItem>(); };
    } else if (v.isText()) {
        // An unknown class name leaves the factory empty, as does a value that is neither function
        // nor text.
        if (const auto* record = platform::classByName(v.toString()))
            factory = [record] { return record->construct().as<ListItem>(); };
    }
    setItemRender(std::move(factory));
    // Stored after setItemRender(), which clears it.
    itemRenderValue_ = v;
}

}  // namespace vornui::components
