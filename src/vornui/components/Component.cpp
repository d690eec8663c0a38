/*
 * Gives display objects a common life cycle, deferred layout and listener bookkeeping. Once an
 * object is constructed, afterConstruct runs the virtual steps in a fixed order: preinitialize,
 * createChildren, initialize with the style, then the data source, so later steps override earlier
 * ones. Size setters store a value and queue a resize with the root's render manager; a width or
 * height of NaN means unset and is answered from the children's bounds. Listeners placed on other
 * dispatchers through addExternalListener are recorded here, so that destroying or dropping the
 * component can take them off again.
 */
#include "vornui/components/Component.hpp"

#include <cmath>
#include <map>

#include "platform/core/Event.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/display/Filters.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace vornui::components {

using ketrane::model::ListenerModel;
using platform::Args;
using platform::Callback;
using platform::DisplayObject;
using platform::DisplayObjectContainer;
using platform::make;
using platform::Value;

namespace {

// What the current runtime's themes installed.
struct ClassStyles {
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, Component::StyleFactory, std::less<>> byClass;
};

// The map belongs to the runtime that is current at the call, so the reference must not be kept
// across a change of runtime.
std::map<std::string, Component::StyleFactory, std::less<>>& classStyles() {
    return platform::Runtime::current().service<ClassStyles>().byClass;
}

// Each of red, green and blue becomes a third of their sum; alpha passes.
const platform::ColorMatrixFilter::Values GREY = {0.33, 0.33, 0.33, 0, 0, 0.33, 0.33, 0.33, 0, 0,
                                                  0.33, 0.33, 0.33, 0, 0, 0,    0,    0,    1, 0};

}  // namespace

const platform::ClassRecord& Component::staticClass() {
    // Writing "parent" goes to setParent, which adds the component to that container, while
    // reading it uses the display object's own getter.
    static const platform::ClassRecord& r =
        platform::ClassBuilder<Component>("vornui.components::Component")
            .base<platform::Sprite>()
            .property("autoSize", &Component::autoSize, &Component::setAutoSize)
            .property("disabled", &Component::disabled, &Component::setDisabled)
            .property("bgSkin", &Component::bgSkin, &Component::setBgSkin)
            .property("borderVisible", &Component::borderVisible, &Component::setBorderVisible)
            .property("dataSource", &Component::dataSource, &Component::setDataSource)
            .property("scaleXY", &Component::scaleXY, &Component::setScaleXY)
            .property("parent", &DisplayObject::parent, &Component::setParent)
            .property("destroyed", &Component::destroyed)
            .property("contentWidth", &Component::contentWidth)
            .property("contentHeight", &Component::contentHeight)
            .property("displayWidth", &Component::displayWidth)
            .property("displayHeight", &Component::displayHeight)
            .method("setSize", &Component::setSize)
            .method("resize", &Component::resize)
            .method("redraw", &Component::redraw)
            .method("destroy", &Component::destroy)
            .constructor([](const Args& a) { return make<Component>(a.get<Value>(0, nullptr)); })
            .build();
    return r;
}

// The configuration is only stored: applying it needs a shared pointer to the component and its
// virtual methods, and neither is ready inside a constructor.
Component::Component(platform::ConstructKey, Value dataSource)
    : constructorConfig_(std::move(dataSource)) {}

// However the component dies — destroyed, or dropped by its last owner
// before a deferred destroy could run — its registrations on other
// dispatchers go with it: a dead listener left on the toolkit's dispatcher
// would keep the component's memory (its callback's weak reference holds
// the allocation) and slow every later dispatch.
Component::~Component() {
    for (const ListenerModel& r : listeners_.takeAll()) r.remove();
}

void Component::afterConstruct() {
    Sprite::afterConstruct();
    setMouseChildren(false);
    setTabEnabled(false);
    setTabChildren(false);
    preinitialize();
    createChildren();
    initialize();
    setDataSource(constructorConfig_);
    // Dropped once applied, since it may still hold the "parent" that setDataSource strips from
    // its own copy, and with it a reference back to the owner.
    constructorConfig_ = Value();
}

void Component::setClassStyleFactory(std::string_view className, StyleFactory factory) {
    // Registering a name again replaces its style. Components that have already been styled are
    // not visited.
    classStyles()[std::string(className)] = std::move(factory);
}

Component::StyleFactory Component::classStyleFactory(std::string_view className) {
    auto it = classStyles().find(className);
    // Without an entry the result is an empty function, so callers test it before the call.
    return it == classStyles().end() ? StyleFactory() : it->second;
}

void Component::createChildren() {
    // A background set earlier is kept as it is; only the theme's default starts hidden.
    if (!bgSkin_) {
        bgSkin_ = VornUI::getSkin("bg");
        if (bgSkin_) bgSkin_->setVisible(false);
    }
    // Index 0 puts the background behind the other children.
    if (bgSkin_) addChildAt(bgSkin_, 0);
}

void Component::initialize() {
    // Runs after createChildren, so the style can change the children, and before the data source,
    // whose values therefore win.
    if (auto style = styleFactory()) style(self<Component>());
}

Component::StyleFactory Component::styleFactory() const {
    // staticClass is not virtual: this looks up Component's name even for a subclass, unless the
    // subclass overrides the method as Button does.
    return styleFactory_ ? styleFactory_ : classStyleFactory(staticClass().qualifiedName());
}

void Component::setDataSource(const Value& config) {
    dataSource_ = config;
    // Kept without its "parent": the parent owns the component, which must
    // not own its parent back.
    if (config.isObject() && config.asObject()->has("parent")) {
        // Removing the key from a copy leaves the caller's object unchanged.
        auto kept = std::make_shared<platform::Object>(*config.asObject());
        kept->remove("parent");
        dataSource_ = Value(kept);
    }
    // Applies the original configuration, not the stripped copy, so a "parent" given there still
    // attaches the component.
    if (config.isObject() || config.isInstance()) platform::applyConfig(Value(self<Component>()), config);
}

managers::RenderManager& Component::renderManager() const { return VornUI::render(); }

void Component::callLater(const Callback& m, Arguments args) { renderManager().callLater(m, std::move(args)); }
void Component::exeCallLater(const Callback& m) { renderManager().exeCallLater(m); }
void Component::clearCallLater(const Callback& m) { renderManager().clearCallLater(m); }

// Made at each call, not kept: a kept callback costs every component
// 96 bytes, and making one allocates nothing.
Callback Component::resizeMethod() { return method(&Component::resize); }
Callback Component::redrawMethod() { return method(&Component::redraw); }
Callback Component::layoutMethod() { return method(&Component::calcSize); }

void Component::sendEvent(const std::string& type, const Value& data, bool bubbles, bool cancelable) {
    // Without a listener here the event object is not even built.
    if (!hasEventListener(type)) return;
    dispatchEvent(make<events::VornUIEvent>(type, data, bubbles, cancelable));
}

void Component::addExternalListener(const std::shared_ptr<platform::EventDispatcher>& target, const std::string& type,
                                    Callback listener, bool useCapture, int32_t priority, bool useWeakReference) {
    ListenerModel record(target, type, std::move(listener), useCapture, priority, useWeakReference);
    // Added before the move below, which would leave nothing in the record to register.
    record.add();
    listeners_.add(std::move(record));
}

std::vector<ListenerModel> Component::listenerRecords() const {
    std::vector<ListenerModel> all;
    // The records hold their target weakly, so a list of them does not keep the component alive.
    // The component must already be owned by a shared pointer, or shared_from_this throws.
    const std::weak_ptr<platform::EventDispatcher> self =
        std::const_pointer_cast<Component>(std::static_pointer_cast<const Component>(shared_from_this()));
    for (const Registration& r : registrations()) all.emplace_back(self, r.type, r.listener, r.useCapture, r.priority);
    all.insert(all.end(), listeners_.all().begin(), listeners_.all().end());
    return all;
}

// A null target clears everything; the component itself as target clears the listeners registered
// on it, and another dispatcher only the records made for that one.
void Component::removeAllEventListener(const platform::EventDispatcher* target) {
    if (!target || target == this) removeAllListeners();
    // The list is emptied before the loop, so a removal that leads back into this component cannot
    // disturb the iteration.
    std::vector<ListenerModel> records = listeners_.takeAll();
    std::vector<ListenerModel> kept;
    for (const auto& r : records) {
        // Records of dead targets are not kept. With records on A, on B and on an expired
        // dispatcher, removing A's leaves only B's.
        auto t = r.target.lock();
        if (!target || t.get() == target)
            r.remove();
        else if (t)
            kept.push_back(r);
    }
    // Registrations made by the removed listeners' owners meanwhile stay.
    for (ListenerModel& r : kept) listeners_.add(std::move(r));
}

void Component::setX(double v) {
    Sprite::setX(v);
    deferMove();
}

void Component::setY(double v) {
    Sprite::setY(v);
    deferMove();
}

void Component::deferMove() {
    if (weak_from_this().expired()) return;  // still in the constructor
    const Callback send = method(&Component::sendEvent);
    // A pending call keeps its arguments: do not build them again.
    if (renderManager().isPending(send)) return;
    // Several moves before the queue runs give one event: setPostion changes both coordinates but
    // announces a single move.
    callLater(send, {events::VornUIEvent::MOVE, nullptr, false, false});
}

void Component::setPostion(double x, double y) {
    setX(x);
    setY(y);
}

double Component::width() const { return std::isnan(width_) ? contentWidth() : width_; }
double Component::height() const { return std::isnan(height_) ? contentHeight() : height_; }

void Component::setWidth(double v) {
    // NaN is not equal even to itself, so setting NaN always passes this test. Doing so returns
    // the component to its content's width.
    if (v == width_) return;
    width_ = v;
    deferResize();
}

void Component::setHeight(double v) {
    if (v == height_) return;
    height_ = v;
    deferResize();
}

void Component::setSize(double w, double h) {
    setWidth(w);
    setHeight(h);
}

platform::Box Component::childrenBox() const {
    platform::Box box;
    // Each child's bounds are brought into this component's coordinates: a child 10 wide at x = 5
    // with a scale of 2 covers 5 to 25. Hidden children count too, as do the background and the
    // border.
    for (const auto& child : children()) box.include(child->localBounds().transformed(child->localMatrix()));
    return box;
}

// Content size includes the component's own scale: children spanning 100 at a scale of 1.5 give
// 150. A width set explicitly is returned by width() without this factor.
double Component::contentWidth() const { return childrenBox().width() * scaleX(); }
double Component::contentHeight() const { return childrenBox().height() * scaleY(); }
double Component::contentX() const { return childrenBox().empty ? 0 : childrenBox().left; }
double Component::contentY() const { return childrenBox().empty ? 0 : childrenBox().top; }

void Component::setScaleX(double v) {
    Sprite::setScaleX(v);
    // Sent at once, unlike a change of width, which waits for the deferred resize.
    sendEvent(platform::Event::RESIZE);
}

void Component::setScaleY(double v) {
    Sprite::setScaleY(v);
    sendEvent(platform::Event::RESIZE);
}

void Component::setScaleXY(double v) {
    // Calls the Sprite setters directly, so the RESIZE event that setScaleX and setScaleY send is
    // skipped.
    Sprite::setScaleX(v);
    Sprite::setScaleY(v);
}

void Component::setAutoSize(bool v) {
    autoSize_ = v;
    deferResize();
}

void Component::resize() {
    if (bgSkin_) {
        if (!std::isnan(width_)) bgSkin_->setWidth(width_);
        if (!std::isnan(height_)) bgSkin_->setHeight(height_);
    }
    if (borderVisible_) showBorder();
    notifyResize();
    // Comes last, so a resize queued by a listener during the notification is dropped with the one
    // now done, and resizing cannot keep feeding itself.
    clearCallLater(resizeMethod());
}

// Dispatched without the listener check in sendEvent, and bubbling, so an ancestor can hear it
// when nobody listens here.
void Component::notifyResize() { dispatchEvent(make<platform::Event>(platform::Event::RESIZE, true, false)); }

void Component::redraw() {
    // Cleared before the work, the reverse of resize: a redraw requested during calcSize stays
    // queued.
    clearCallLater(redrawMethod());
    calcSize();
}

void Component::setDisabled(bool v) {
    disabled_ = v;
    InteractiveObject::setMouseEnabled(!v);
    // Calls the base version because the override below would overwrite childrenInput_, the
    // setting to restore. A button that turned its children's input off keeps it off when it is
    // enabled again.
    DisplayObjectContainer::setMouseChildren(!v && childrenInput_);
    if (v)
        setFilters({make<platform::ColorMatrixFilter>(GREY)});
    else
        setFilters({});
}

void Component::setMouseChildren(bool v) {
    childrenInput_ = v;
    Sprite::setMouseChildren(v);
}

void Component::setBgSkin(const std::shared_ptr<DisplayObject>& skin) {
    // Setting the same skin again must stop here, or it would be taken out and put back for
    // nothing.
    if (skin == bgSkin_) return;
    if (bgSkin_)
        if (auto p = bgSkin_->parent()) p->removeChild(bgSkin_);
    bgSkin_ = skin;
    if (bgSkin_) addChildAt(bgSkin_, 0);
    deferResize();
}

platform::Shape& Component::border() {
    if (!border_) border_ = make<platform::Shape>();
    return *border_;
}

void Component::showBorder(uint32_t color, int32_t contentColor) {
    auto& g = *border().graphics();
    // Cleared before measuring: the border is itself a child, so its old lines would count in
    // width() and height() when no size is set.
    g.clear();
    g.lineStyle(1, color);
    g.drawRect(0, 0, width(), height());
    if (contentColor > 0) {
        platform::Box box = childrenBox();
        g.lineStyle(1, static_cast<uint32_t>(contentColor));
        g.drawRect(box.left, box.top, box.width(), box.height());
    }
    addChild(border_);
}

void Component::hideBorder() {
    // Only detached, not discarded, so the next showBorder draws into the same shape.
    if (border_ && border_->parent().get() == this) removeChild(border_);
}

void Component::setBorderVisible(bool v) {
    borderVisible_ = v;
    if (v)
        showBorder();
    else
        hideBorder();
}

void Component::setParent(const std::shared_ptr<DisplayObjectContainer>& container) {
    // A null container is ignored and does not detach the component; remove() does that.
    if (container) container->addChild(self<Component>());
}

void Component::remove() {
    // The shared pointer passed here keeps the component alive through the call, even if the
    // parent was its last owner.
    if (auto p = parent()) p->removeChild(self<Component>());
}

void Component::removeChildByName(const std::string& name) {
    if (auto child = getChildByName(name)) removeChild(child);
}

std::shared_ptr<DisplayObject> Component::swapContent(const std::shared_ptr<DisplayObject>& oldCon,
                                                      const std::shared_ptr<DisplayObject>& newCon) {
    if (oldCon && oldCon->parent().get() == this) {
        // Inserted first, while the old child's index is still valid: with the old one at 2, the
        // new one takes 2, pushes it to 3, and the removal closes the gap.
        if (newCon) addChildAt(newCon, getChildIndex(oldCon));
        removeChild(oldCon);
    } else if (newCon && newCon->parent().get() != this) {
        // With no old child here to replace, the new one is appended, unless it is already a
        // child, whose position then stays as it was.
        addChild(newCon);
    }
    return newCon;
}

void Component::destroy() {
    // Listeners go first, so events raised while the children are removed no longer reach them.
    removeAllEventListener();
    removeChildren();
    destroyed_ = true;
}

}  // namespace vornui::components
