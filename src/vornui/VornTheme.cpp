/*
 * Turns the root's stage size and DPI into one global scale, then makes skins, text formats and
 * component styles from it. init runs the steps in a fixed order, since metrics and fonts read the
 * scale that calcScale has just set. Afterwards a stage resize runs calcScale again, which
 * announces a changed scale on the root's dispatcher. Skins are built on request: each is a new
 * shape over a drawing kept per kind. Style functions are installed on the component classes and
 * check a lifetime token before they touch the theme.
 */
#include "vornui/VornTheme.hpp"

#include <algorithm>
#include <cmath>

#include "ketrane/display/Draw.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/display/Stage.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Component.hpp"
#include "vornui/events/VornUIEvent.hpp"
#include "vornui/utils/ScaleMethod.hpp"

namespace vornui {

using ketrane::display::Draw;
using platform::Graphics;
using platform::make;
using platform::Shape;
using platform::TextFormat;

// The base themeDesignWidth reads this on every calcScale, so a new value takes effect at the next
// calculation.
double VornTheme::designWidth = 1024;
double VornTheme::designHeight = 768;

namespace {

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

std::shared_ptr<TextFormat> themeFont(double size, uint32_t color) {
    auto f = make<TextFormat>();
    f->font = "微软雅黑,Helvetica";
    f->size = size;
    f->color = color;
    return f;
}

// The sizes are captured by value because the returned function runs after this call has ended.
Draw::DrawFunction roundRect(double w, double h, double ellipse) {
    return [=](Graphics& g) { g.drawRoundRect(0, 0, w, h, ellipse, ellipse); };
}

}  // namespace

std::shared_ptr<TextFormat> VornTheme::templateFormat(uint32_t color) {
    auto f = make<TextFormat>();
    f->font = TEMPLATE_FONT;
    f->size = 32;
    f->color = color;
    f->align = platform::TextAlign::Center;
    return f;
}

const platform::ColorTransform& VornTheme::darkColorTrans() {
    static const platform::ColorTransform dark(0.7, 0.7, 0.7, 1, 0, 0, 0, 0);
    return dark;
}

VornTheme::VornTheme(std::string scaleMethod) : scaleMethod_(std::move(scaleMethod)) {}

// The destructor's body runs before the members go, so the token is still there to match the
// listener that detach removes.
VornTheme::~VornTheme() { detach(); }

ToolkitRoot& VornTheme::root() const { return VornUI::root(); }

// detach removes the listener with a callback built anew here, so the token and number must stay
// as they were when it was added.
platform::Callback VornTheme::resizeCallback() const {
    // The stage's own resizes only, not the toolkit's that bubble up to it.
    return platform::Callback::lambda(token_, 1, [this](const std::shared_ptr<platform::Event>& e) {
        if (e->eventPhase() == platform::EventPhase::AtTarget) const_cast<VornTheme*>(this)->calcScale();
    });
}

// The hooks are virtual, so they run from here and not from the constructor, where a subclass's
// overrides would not be reached yet.
void VornTheme::init() {
    if (initilaized_) return;
    // Set before the work, so a scaleChange listener that calls init again during calcScale
    // returns at once.
    initilaized_ = true;
    registerSkins();
    // Must come before the metrics and fonts, which are computed from scale_ and textScale_.
    calcScale();
    initStyle();
    initDimensions();
    initFonts();
    if (auto stage = root().stage()) {
        stage->addEventListener(platform::Event::RESIZE, resizeCallback());
        listenedStage_ = stage;
    }
}

// Uses the stage remembered by init, not the root's current one, so the listener leaves the stage
// it was added to. Calling it again, or without a stage, does nothing.
void VornTheme::detach() {
    if (auto stage = listenedStage_.lock()) stage->removeEventListener(platform::Event::RESIZE, resizeCallback());
    listenedStage_.reset();
}

void VornTheme::calcScale() {
    auto stage = root().stage();
    // Only a NO_SCALE stage is scaled by the toolkit; with no stage or in another mode, both
    // scales are 1.
    if (!stage || stage->scaleMode() != platform::Stage::NO_SCALE) {
        scale_ = textScale_ = 1;
        return;
    }
    const ToolkitRoot& r = root();
    dpiScale_ = r.currentDPI / r.designDPI;
    // With a design of 1024 by 768, a stage of 2048 by 768 gives a width scale of 2 and a height
    // scale of 1, so the maximum is 2 and the minimum 1.
    widthScale_ = r.stageWidth / themeDesignWidth();
    heightScale_ = r.stageHeight / r.designHeight;
    maxScale_ = std::max(widthScale_, heightScale_);
    minScale_ = std::min(widthScale_, heightScale_);
    // A scale method that matches none of the names below keeps the present scale.
    double next = scale_;
    if (scaleMethod_ == utils::ScaleMethod::DPI) next = dpiScale_;
    else if (scaleMethod_ == utils::ScaleMethod::WIDTH) next = widthScale_;
    else if (scaleMethod_ == utils::ScaleMethod::HEIGHT) next = heightScale_;
    else if (scaleMethod_ == utils::ScaleMethod::MAX_LENGTH) next = maxScale_;
    else if (scaleMethod_ == utils::ScaleMethod::MIN_LENGTH) next = minScale_;
    if (next != scale_) {
        // Stored before the event goes out, so listeners that ask the theme for its scale get the
        // new value.
        scale_ = next;
        r.dispatcher()->dispatchEvent(scaleChangeEvent(next));
    }
    // Divides out the stage's own contents factor: a scale of 2 on a stage with factor 2 gives a
    // text scale of 1.
    textScale_ = scale_ / stage->contentsScaleFactor();
}

std::shared_ptr<platform::Event> VornTheme::scaleChangeEvent(double newScale) const {
    return make<events::VornUIEvent>(events::VornUIEvent::SCALE_CHANGE, newScale);
}

std::shared_ptr<TextFormat> VornTheme::getTextFormat(const std::string& name) const {
    std::shared_ptr<TextFormat> f;
    if (name == "gray" || name == GRAY_TEXT_FORMAT) f = templateFormat(GRAY);
    else if (name == "black" || name == "textInput" || name == "label" || name == BLACK_TEXT_FORMAT)
        f = templateFormat(BLACK);
    else f = templateFormat(WHITE);
    auto stage = root().stage();
    // A twentieth of the shorter stage side, rounded down: 1024 by 768 gives 768 / 20 = 38.4, so
    // size 38.
    if (stage && stage->scaleMode() == platform::Stage::NO_SCALE)
        f->size = std::floor(std::min(root().stageHeight, root().stageWidth) / 20);
    else f->size = 24;
    return f;
}

platform::Value VornTheme::getConfigs(const std::string&) const { return nullptr; }

// A later registration replaces an earlier one of the same name. init fills in its own names
// through registerSkins, so a skin meant to replace one of those has to be registered after init.
void VornTheme::registerSkin(const std::string& name, SkinFactory factory) { skinDic_[name] = std::move(factory); }

std::shared_ptr<Shape> VornTheme::getSkin(const std::string& skinName) const {
    auto it = skinDic_.find(skinName);
    if (it == skinDic_.end()) return VornUI::defaultSkinFactory();
    return it->second();
}

void VornTheme::registerSkins() {
    // Each factory keeps a member pointer and this, and draws nothing until getSkin calls it, so a
    // skin takes the scale of the moment it is requested.
    auto add = [this](std::initializer_list<const char*> names, std::shared_ptr<Shape> (VornTheme::*f)() const) {
        for (const char* n : names) registerSkin(n, [this, f] { return (this->*f)(); });
    };
    add({"bg", "component", "list"}, &VornTheme::whiteFlatSkinFactory);
    add({"textInput"}, &VornTheme::whiteRoundSkinFactory);
    add({"listItem"}, &VornTheme::listItemSkinFactory);
    add({"buttonNormal"}, &VornTheme::blueSkinFactory);
    add({"blueBg", "progressBar"}, &VornTheme::blueFlatSkinFactory);
    add({"progressBarBg"}, &VornTheme::darkGrayFlatSkinFactory);
    add({"panelBg"}, &VornTheme::lightBlackFlatSkinFactory);
    add({"darkBlueRoundSkin"}, &VornTheme::darkBlueRoundSkinFactory);
    add({"darkBlueRoundFlatSkin"}, &VornTheme::darkBlueRoundFlatSkinFactory);
}

std::shared_ptr<Shape> VornTheme::skinShape(double gx, double gy, double gw, double gh, bool scaled) const {
    auto shape = make<Shape>();
    shape->setScale9Grid(make<platform::Rectangle>(gx, gy, gw, gh));
    if (scaled) {
        shape->setScaleX(scale_);
        shape->setScaleY(scale_);
    }
    return shape;
}

std::shared_ptr<Shape> VornTheme::skinShape(double gx, double gy, double gw, double gh, bool scaled,
                                            const char* name, DrawSkin draw) const {
    // The name alone selects the drawing, so each kind needs a name of its own: a second draw
    // function under a used name would never run. draw is a plain function pointer and cannot
    // capture the theme, which keeps scale-dependent state out of the shared drawing.
    auto it = drawings_.find(name);
    if (it == drawings_.end()) {
        auto drawing = make<Graphics>();
        draw(*drawing);
        it = drawings_.emplace(name, std::move(drawing)).first;
    }
    // Grid and scale belong to the new shape, so one drawing serves skins made at different
    // scales.
    auto s = skinShape(gx, gy, gw, gh, scaled);
    s->shareDrawing(it->second);
    return s;
}

std::shared_ptr<Shape> VornTheme::whiteFlatSkinFactory() const {
    return skinShape(10, 10, 60, 60, false, "whiteFlat", [](Graphics& g) { Draw::rect(g, 0, 0, 80, 80, WHITE); });
}

std::shared_ptr<Shape> VornTheme::whiteRoundSkinFactory() const {
    return skinShape(10, 10, 20, 20, true, "whiteRound",
                     [](Graphics& g) { Draw::drawGraphics(g, roundRect(40, 40, 10), WHITE); });
}

std::shared_ptr<Shape> VornTheme::listItemSkinFactory() const {
    return skinShape(4, 4, 92, 92, true, "listItem", [](Graphics& g) {
        Draw::rect(g, 0, 0, 100, 100, WHITE);
        // The line lies between 98 and 100, below the grid's lower edge at 4 + 92 = 96, so
        // stretching the skin's height does not thicken it.
        Draw::rect(g, 0, 98, 100, 2, GRAY);
    });
}

std::shared_ptr<Shape> VornTheme::blueSkinFactory() const {
    return skinShape(4, 4, 92, 92, true, "blue", [](Graphics& g) {
        Draw::rect(g, 0, 0, 100, 100, BLUE);
        // The strip fills 96 to 100, exactly the margin under the grid, and keeps its thickness
        // when the skin is stretched.
        Draw::rect(g, 0, 96, 100, 4, DARK_BLUE);
    });
}

std::shared_ptr<Shape> VornTheme::blueFlatSkinFactory() const {
    return skinShape(4, 4, 92, 92, false, "blueFlat", [](Graphics& g) { Draw::rect(g, 0, 0, 100, 100, BLUE); });
}

std::shared_ptr<Shape> VornTheme::darkGrayFlatSkinFactory() const {
    return skinShape(4, 4, 92, 92, false, "darkGrayFlat",
                     [](Graphics& g) { Draw::rect(g, 0, 0, 100, 100, DARK_GRAY); });
}

std::shared_ptr<Shape> VornTheme::lightBlackFlatSkinFactory() const {
    auto s = skinShape(4, 4, 92, 92, false, "lightBlackFlat",
                       [](Graphics& g) { Draw::rect(g, 0, 0, 100, 100, LIGHT_BLACK); });
    // Set on the shape, since the drawing is shared and stays opaque.
    s->setAlpha(0.8);
    return s;
}

std::shared_ptr<Shape> VornTheme::darkBlueRoundSkinFactory() const {
    return skinShape(4, 4, 92, 92, true, "darkBlueRound", [](Graphics& g) {
        Draw::drawGraphics(g, roundRect(100, 100, 4), LIGHT_BLUE);
        // 4 units shorter than the shape beneath, so a light edge shows along the bottom.
        Draw::drawGraphics(g, roundRect(100, 96, 4), DARK_BLUE);
    });
}

std::shared_ptr<Shape> VornTheme::darkBlueRoundFlatSkinFactory() const {
    return skinShape(4, 4, 92, 92, false, "darkBlueRoundFlat",
                     [](Graphics& g) { Draw::drawGraphics(g, roundRect(100, 100, 4), DARK_BLUE); });
}

std::shared_ptr<Shape> VornTheme::darkBlueSkinFactory() const {
    return skinShape(4, 4, 92, 92, true, "darkBlue", [](Graphics& g) {
        Draw::rect(g, 0, 0, 100, 100, LIGHT_BLUE);
        Draw::rect(g, 0, 0, 100, 96, DARK_BLUE);
    });
}

// Each label gets its own clone, so changing one label's format leaves the theme's and the other
// labels' alone. Until initFonts has run there is no format, and the label is left as it is.
void VornTheme::labelStyleFactory(const std::shared_ptr<components::Component>& label) const {
    if (!label || !primaryTextFormat) return;
    platform::setProperty(platform::Value(label), "format", platform::Value(primaryTextFormat->clone()));
}

// Adds a centred label only where the button has none, so a label set beforehand is kept. The
// label is built and filled in by name through reflection; if its class is not registered, the
// button stays without one.
void VornTheme::buttonStyleFactory(const std::shared_ptr<components::Component>& button) const {
    if (!button) return;
    platform::Value target(button);
    if (!platform::getProperty(target, "label").isNullish()) return;
    const platform::ClassRecord* labelClass = platform::classByName("vornui.components::Label");
    if (!labelClass) return;
    platform::Value label = labelClass->construct();
    platform::setProperty(label, "centerX", 0.0);
    platform::setProperty(label, "centerY", 0.0);
    platform::setProperty(label, "autoSize", true);
    platform::setProperty(label, "size", 32 * root().scale());
    platform::setProperty(label, "color", WHITE);
    platform::setProperty(target, "label", label);
}

// Lists take no styling from this theme.
void VornTheme::listStyleFactory(const std::shared_ptr<components::Component>&) const {}

// The installed functions are held by the component classes and may outlast this theme. Each
// captures a weak token and does nothing once the theme is gone. The member pointers call
// virtually, so a subclass's overrides are the ones used.
void VornTheme::initStyle() {
    std::weak_ptr<platform::LifetimeToken> alive = token_;
    auto install = [&](const char* className, void (VornTheme::*f)(const std::shared_ptr<components::Component>&)
                                                  const) {
        components::Component::setClassStyleFactory(className, [alive, this, f](const auto& c) {
            if (alive.lock()) (this->*f)(c);
        });
    };
    install("vornui.components::Label", &VornTheme::labelStyleFactory);
    install("vornui.components::Button", &VornTheme::buttonStyleFactory);
    install("vornui.components::List", &VornTheme::listStyleFactory);
}

void VornTheme::initDimensions() {
    const double s = scale_;
    gridSize = roundHalfUp(88 * s);
    smallGutterSize = roundHalfUp(11 * s);
    gutterSize = roundHalfUp(22 * s);
    controlSize = roundHalfUp(60 * s);
    controlWidth = roundHalfUp(200 * s);
    controlHeight = roundHalfUp(60 * s);
    smallControlSize = roundHalfUp(32 * s);
    popUpFillSize = roundHalfUp(552 * s);
    // Built from the rounded values, so it fits three grid cells and two gutters exactly: at scale
    // 0.5, 3 * 44 + 2 * 11 = 154.
    wideControlSize = 3 * gridSize + 2 * gutterSize;
    borderSize = roundHalfUp(4 * s);
    simpleScrollBarThumbSize = roundHalfUp(8 * s);
    calloutBackgroundMinSize = roundHalfUp(11 * s);
    // Negated after rounding: at scale 0.3125 the product is 2.5 and the result -3, while rounding
    // -2.5 would give -2.
    calloutBorderPaddingSize = -roundHalfUp(8 * s);
}

void VornTheme::initFonts() {
    // Never below 4: a text scale of 0.1 gives 3.2, rounded to 3 and raised to 4.
    fontSize = std::max(4.0, roundHalfUp(32 * textScale_));
    primaryTextFormat = themeFont(fontSize, BLACK);
    disabledTextFormat = themeFont(fontSize, GRAY);
    lightTextFormat = themeFont(fontSize, WHITE);
}

}  // namespace vornui
