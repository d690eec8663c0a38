/*
 * Drives a clickable container whose look follows one state string. Pointer listeners and
 * setSelected write that string and queue a redraw; the redraw hides the state skins, then shows
 * the one that fits or the normal skin under a colour transform. Skin and label font setters
 * likewise store at once and leave drawing to the deferred call. Construction runs preinitialize,
 * createChildren, initialize and setDataSource through the base class, and only afterwards sets
 * the constructor's text, because the label has to exist by then.
 */
#include "vornui/components/Button.hpp"

#include <cmath>

#include "platform/input/MouseEvent.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace vornui::components {

using platform::Args;
using platform::Callback;
using platform::make;
using platform::MouseEvent;
using platform::Value;

namespace {

// An empty callback reads as null; in the other direction, handlerFrom turns anything that is not
// a function into an empty callback, which clears the handler.
Value handlerValue(const Callback& c) { return c ? Value(platform::makeFunction(c)) : Value(nullptr); }
Callback handlerFrom(const Value& v) { return v.isFunction() ? v.asFunction()->callback() : Callback(); }

// The transform that brings the normal skin back: one shared plain
// transform for the skins that have no other (nearly all of them), which
// nothing changes, since it is only ever read.
std::shared_ptr<platform::ColorTransform> normalLook(const platform::DisplayObject& skin) {
    static const auto plain = make<platform::ColorTransform>();
    return skin.colorTransformRef().isIdentity() ? plain : skin.colorTransform();
}

}  // namespace

const platform::ClassRecord& Button::staticClass() {
    using B = Button;
    // Built on the first call and shared from then on. The state is registered without a setter,
    // so reflection can read it but not switch the look.
    static const platform::ClassRecord& r =
        platform::ClassBuilder<Button>("vornui.components::Button")
            .base<Container>()
            .property("text", &B::text, &B::setText)
            .property("htmlText", &B::htmlText, &B::setHtmlText)
            .property("label", &B::label, &B::setLabel)
            .property("labelFont", &B::labelFont, &B::setLabelFont)
            .property("labelSize", &B::labelSize, &B::setLabelSize)
            .property("labelBold", &B::labelBold, &B::setLabelBold)
            .property("letterSpacing", &B::letterSpacing, &B::setLetterSpacing)
            .property("normalSkin", &B::normalSkin, &B::setNormalSkin)
            .property("downSkin", &B::downSkin, &B::setDownSkin)
            .property("hoverSkin", &B::hoverSkin, &B::setHoverSkin)
            .property("selectedSkin", &B::selectedSkin, &B::setSelectedSkin)
            .property("disabledSkin", &B::disabledSkin, &B::setDisabledSkin)
            .property("iconSkin", &B::iconSkin, &B::setIconSkin)
            .property("showIcon", &B::showIcon, &B::setShowIcon)
            .property("toggle", &B::toggle, &B::setToggle)
            .property("selected", &B::selected, &B::setSelected)
            .property("state", &B::state)
            .field("darkColorTrans", &B::darkColorTrans)
            .property("clickHandler", &B::clickHandlerValue, &B::setClickHandlerValue)
            .property("selectHandler", &B::selectHandlerValue, &B::setSelectHandlerValue)
            .property("unselectHandler", &B::unselectHandlerValue, &B::setUnselectHandlerValue)
            .method("showBorder", &B::showBorder)
            .constructor([](const Args& a) {
                // A null first argument gives an empty text instead of being converted by
                // toString.
                return make<Button>(a.at(0).isNullish() ? std::string() : a.at(0).toString(),
                                    a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

Button::Button(platform::ConstructKey key, std::string text, Value dataSource)
    : Container(key, std::move(dataSource)), constructorText_(std::move(text)) {}

void Button::afterConstruct() {
    Container::afterConstruct();
    // The label is made in createChildren, which the call above has run. Set any earlier, the text
    // would find no label and be lost, so it waits in constructorText_.
    setText(constructorText_);
}

// --- Construction ---------------------------------------------------------------------

void Button::preinitialize() {
    Container::preinitialize();
    // Called after the constructor has finished, so a subclass's override is used. It comes before
    // createChildren runs the style function, which can therefore replace the transform.
    darkColorTrans = defaultDarkColorTrans();
    setButtonMode(true);
    setUseHandCursor(true);
    setMouseEnabled(true);
    // A click on the label is a click on the button.
    setMouseChildren(false);
}

void Button::createChildren() {
    // A single child that is already present becomes the normal skin. With none or several, the
    // style function or the default below supplies it.
    if (numChildren() == 1 && !normalSkin_) normalSkin_ = getChildAt(0);
    // The style runs before the defaults are made, so a normal skin or label it sets is kept and
    // the matching default is skipped.
    if (auto style = styleFactory()) style(self<Component>());
    const double s = rootScale();
    if (!normalSkin_) {
        normalSkin_ = makeDefaultNormalSkin();
        addChild(normalSkin_);
        // The default skin brings its own size: at a scale of 1.5 the button becomes 300 × 90.
        setSize(200 * s, 60 * s);
    } else {
        // Multiplied, not assigned, so the skin's own factor counts: a skin at 0.5 under a scale
        // of 2 ends at 1.
        normalSkin_->setScaleX(normalSkin_->scaleX() * s);
        normalSkin_->setScaleY(normalSkin_->scaleY() * s);
    }
    // NaN marks a width that has not been set. The test follows the scaling so that the button
    // takes the skin's scaled size.
    if (std::isnan(width_)) setSize(normalSkin_->width(), normalSkin_->height());
    if (downSkin_) downSkin_->setVisible(false);
    if (selectedSkin_) selectedSkin_->setVisible(false);
    if (!label_) label_ = makeDefaultLabel();
    addChild(label_);
    // Recorded before a redraw can darken the skin; redraw puts this transform back when the state
    // returns to normal.
    normalColorTrans_ = normalLook(*normalSkin_);
    Container::createChildren();
}

void Button::initialize() {
    Container::initialize();
    // The click and selection handlers are not in this list, so one that the style function
    // installed in createChildren survives.
    for (auto* handler : {&upHandler, &downHandler, &overHandler, &outHandler}) handler->reset();
    for (auto* sound : {&soundOver, &soundDown, &soundUp, &soundOut}) sound->reset();
    addEventListener(MouseEvent::ROLL_OVER, method(&Button::onPointerOver));
    addEventListener(MouseEvent::ROLL_OUT, method(&Button::onPointerOut));
    addEventListener(MouseEvent::MOUSE_DOWN, method(&Button::onPointerDown));
    addEventListener(MouseEvent::MOUSE_UP, method(&Button::onPointerUp));
    // A press that ends outside the button must end the pressed look too, so both kinds of release
    // share a handler.
    addEventListener(MouseEvent::RELEASE_OUTSIDE, method(&Button::onPointerUp));
    addEventListener(MouseEvent::CLICK, method(&Button::onClick));
    redrawLater();
}

void Button::setDataSource(const Value& config) {
    // Component applies only objects and instances as configuration, so a bare text is wrapped to
    // reach the "text" property. A subclass whose textIsConfiguration is false passes it on
    // unwrapped.
    if (config.isText() && textIsConfiguration()) {
        auto object = std::make_shared<platform::Object>();
        object->set("text", config);
        Container::setDataSource(Value(object));
        return;
    }
    Container::setDataSource(config);
}

// A style set on this button wins over the one registered for the class. The lookup uses Button's
// own name, so a subclass with its own class style has to override this method.
Button::StyleFactory Button::styleFactory() const {
    return styleFactory_ ? styleFactory_ : classStyleFactory(staticClass().qualifiedName());
}

// --- Points of variation ----------------------------------------------------------------

double Button::rootScale() const { return VornUI::scale(); }

// Callers share the returned object: changing its multipliers in place changes every button still
// holding it. Assign a new transform to darkColorTrans to alter one button.
std::shared_ptr<platform::ColorTransform> Button::defaultDarkColorTrans() const {
    // One transform for every button, as the root's.
    static const auto shared = [] {
        const platform::ColorTransform& root = VornUI::darkColorTrans();
        return make<platform::ColorTransform>(root.redMultiplier, root.greenMultiplier, root.blueMultiplier,
                                              root.alphaMultiplier, root.redOffset, root.greenOffset,
                                              root.blueOffset, root.alphaOffset);
    }();
    return shared;
}

Button::Node Button::makeDefaultNormalSkin() const { return VornUI::getSkin("buttonNormal"); }

std::shared_ptr<Label> Button::makeDefaultLabel() const {
    auto label = make<Label>();
    label->setCenterX(0);
    label->setCenterY(0);
    label->setAutoSize(true);
    // The font follows the root scale: a scale of 1.5 gives size 48.
    label->setFontSize(32 * rootScale());
    label->setColor(0xFFFFFF);
    return label;
}

const char* Button::selectType() const { return events::VornUIEvent::SELECT; }
const char* Button::changeType() const { return events::VornUIEvent::CHANGE; }

// The event bubbles and cannot be cancelled. setSelected hands it to both the select and the
// unselect handler with the same type, so a handler shared by the two must read selected() to tell
// them apart.
std::shared_ptr<platform::Event> Button::makeSelectEvent() const {
    return make<events::VornUIEvent>(events::VornUIEvent::SELECT, nullptr, true, false);
}

// --- Text and label ---------------------------------------------------------------------------

std::string Button::text() const { return label_ ? label_->text() : std::string(); }

void Button::setText(const std::string& v) {
    if (label_) label_->setText(Value(v));
    // A new text can change the label's extent, so a resize is queued here, not a redraw. The call
    // is virtual and ends in Button::resize.
    callLater(method(&Component::resize));
}

std::string Button::htmlText() const { return label_ ? label_->htmlText() : std::string(); }
void Button::setHtmlText(const Value& v) {
    if (label_) label_->setHtmlText(v);
}

void Button::setLabel(const std::shared_ptr<Label>& label) {
    // Must run while label_ still holds the old label, whose place in the child list the new one
    // takes. A null label just removes the old one, after which the text getters report empty or
    // zero values.
    swapContent(label_, label);
    label_ = label;
    redrawLater();
}

std::string Button::labelFont() const { return label_ ? label_->font() : std::string(); }
void Button::setLabelFont(const std::string& v) {
    if (label_) label_->setFont(v);
    redrawLater();
}
double Button::labelSize() const { return label_ ? label_->fontSize() : 0; }
void Button::setLabelSize(double v) {
    if (label_) label_->setFontSize(v);
    redrawLater();
}
bool Button::labelBold() const { return label_ && label_->bold(); }
void Button::setLabelBold(bool v) {
    if (label_) label_->setBold(v);
    redrawLater();
}
double Button::letterSpacing() const { return label_ ? label_->letterSpacing() : 0; }
void Button::setLetterSpacing(double v) {
    if (label_) label_->setLetterSpacing(v);
    redrawLater();
}

// --- Skins ---------------------------------------------------------------------------------------

void Button::placeSkin(Node& slot, const Node& skin) {
    // slot refers to the member itself, so the swap has to come before the assignment: afterwards
    // the old skin could no longer be found and would stay on display. A null skin empties the
    // slot.
    swapContent(slot, skin);
    slot = skin;
    redrawLater();
}

void Button::setNormalSkin(const Node& skin) { placeSkin(normalSkin_, skin); }
void Button::setHoverSkin(const Node& skin) { placeSkin(hoverSkin_, skin); }
void Button::setSelectedSkin(const Node& skin) { placeSkin(selectedSkin_, skin); }
// Placed like the other skins, so a pressed button shows it.
void Button::setDownSkin(const Node& skin) { placeSkin(downSkin_, skin); }

void Button::setIconSkin(const Node& skin) {
    swapContent(iconSkin_, skin);
    iconSkin_ = skin;
}

void Button::setShowIcon(bool v) {
    if (v == showIcon_) return;
    showIcon_ = v;
    redrawLater();
}

// --- Pointer, click and selection --------------------------------------------------------------------

void Button::setState(const std::string& state) {
    state_ = state;
    redrawLater();
}

void Button::followPointer(const char* state) {
    // While selected, the button ignores pointer states, so its selected look lasts until
    // setSelected(false).
    if (state_ != SELECTED) setState(state);
}

void Button::onPointerOver(const std::shared_ptr<platform::Event>&) { followPointer(HOVER); }
void Button::onPointerOut(const std::shared_ptr<platform::Event>&) { followPointer(NORMAL); }
void Button::onPointerDown(const std::shared_ptr<platform::Event>&) { followPointer(MOUSE_DOWN); }
// A release leads to the normal state even with the pointer still over the button; the hover look
// returns with the next roll-over.
void Button::onPointerUp(const std::shared_ptr<platform::Event>&) { followPointer(NORMAL); }

void Button::onClick(const std::shared_ptr<platform::Event>& e) {
    // A selected button that is no toggle swallows clicks, as a chosen tab would; a selected
    // toggle goes on and is unselected.
    if ((!toggle_ && selected_) || disabled_) return;
    // The selection flips first, so its events precede the click handler, which already sees the
    // new value of selected().
    if (toggle_) setSelected(!selected_);
    callHandler(clickHandler, e);
}

void Button::callHandler(const Callback& handler, const std::shared_ptr<platform::Event>& e) const {
    if (!handler) return;
    // Only a handler with exactly one parameter receives the event.
    if (handler.arity() == 1)
        handler(Value(e));
    else
        handler();
}

void Button::setSelected(bool v) {
    // Setting the current value again sends no events and calls no handler.
    if (v == selected_) return;
    selected_ = v;
    if (v) {
        // Both selected_ and state_ are updated before anyone is told, so listeners see a
        // consistent button. Selecting sends the select event, calls the handler, then sends the
        // change event; unselecting calls its handler and sends only the change event.
        state_ = SELECTED;
        sendEvent(selectType());
        if (const platform::Callback& handler = selectHandler) handler(Value(makeSelectEvent()));
    } else {
        state_ = NORMAL;
        if (const platform::Callback& handler = unselectHandler) handler(Value(makeSelectEvent()));
    }
    sendEvent(changeType());
    redrawLater();
}

// --- Size and appearance --------------------------------------------------------------------------------

void Button::setWidth(double v) {
    Container::setWidth(v);
    // Queued even when the width is the same as before, unless a subclass turns it off through
    // widthChangeRedraws.
    if (widthChangeRedraws()) redrawLater();
}

void Button::setHeight(double v) {
    Container::setHeight(v);
    redrawLater();
}

void Button::resize() {
    Container::resize();
    // The list holds pointers because an initializer list of the skins themselves would copy each
    // shared pointer. An unset dimension, NaN, leaves the skin's own size alone.
    for (const Node* skin : {&normalSkin_, &downSkin_, &selectedSkin_}) {
        if (!*skin) continue;
        if (!std::isnan(width_)) (*skin)->setWidth(width_);
        if (!std::isnan(height_)) (*skin)->setHeight(height_);
    }
}

void Button::redraw() {
    // Everything is hidden first, so at most one of these skins is visible afterwards, whichever
    // state came before.
    for (const Node* skin : {&normalSkin_, &downSkin_, &selectedSkin_, &hoverSkin_})
        if (*skin) (*skin)->setVisible(false);
    // The state's own skin, or the normal skin with the transform to show.
    auto show = [&](const Node& own, const std::shared_ptr<platform::ColorTransform>& onNormal) {
        if (own) {
            own->setVisible(true);
        } else if (normalSkin_) {
            normalSkin_->setVisible(true);
            if (onNormal) normalSkin_->setColorTransform(*onNormal);
        }
    };
    // A pressed button without a down skin shows its normal skin darkened: at a multiplier of 0.7,
    // a red of 200 is drawn as 140. The normal state passes no skin of its own, which always
    // selects the normal skin and undoes the darkening. Hover passes no transform, so the normal
    // skin keeps the one it last had.
    if (state_ == MOUSE_DOWN)
        show(downSkin_, darkColorTrans);
    else if (state_ == NORMAL)
        show(nullptr, normalColorTrans_);
    else if (state_ == HOVER)
        show(hoverSkin_, nullptr);
    else if (state_ == SELECTED)
        show(selectedSkin_, darkColorTrans);
    Container::redraw();
}

void Button::showBorder(uint32_t color, int32_t contentColor) {
    auto& g = *border().graphics();
    g.clear();
    g.lineStyle(1, color);
    g.drawRect(0, 0, width(), height());
    // The default of -1 draws no inner border, and neither does 0, so black cannot be asked for
    // here.
    if (contentColor > 0 && label_) label_->showBorder(static_cast<uint32_t>(contentColor));
    // border_ is set by now, because border() above creates it on first use.
    addChild(border_);
}

// --- Reflected handlers -------------------------------------------------------------------------------------

Value Button::clickHandlerValue() const { return handlerValue(clickHandler); }
void Button::setClickHandlerValue(const Value& v) { clickHandler = handlerFrom(v); }
Value Button::selectHandlerValue() const { return handlerValue(selectHandler); }
void Button::setSelectHandlerValue(const Value& v) { selectHandler = handlerFrom(v); }
Value Button::unselectHandlerValue() const { return handlerValue(unselectHandler); }
void Button::setUnselectHandlerValue(const Value& v) { unselectHandler = handlerFrom(v); }

}  // namespace vornui::components
