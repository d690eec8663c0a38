/*
 * Keeps the window size, the design size and the stage size apart and derives from them the matrix
 * that places the content in the window. Setters that affect the picture report an appearance
 * change; those that can affect the stage size then go through updateStageSize(), the one place
 * that sends "resize". The scale mode decides both whether the stage follows the window and how
 * renderMatrix() scales.
 */
#include "platform/display/Stage.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {

const ClassRecord& Stage::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<Stage>("platform::Stage")
            .base<DisplayObjectContainer>()
            .property("stageWidth", &Stage::stageWidth)
            .property("stageHeight", &Stage::stageHeight)
            .property("scaleMode", &Stage::scaleMode, &Stage::setScaleMode)
            .property("align", &Stage::align, &Stage::setAlign)
            .property("contentsScaleFactor", &Stage::contentsScaleFactor)
            .property("fullScreenWidth", &Stage::fullScreenWidth)
            .property("fullScreenHeight", &Stage::fullScreenHeight)
            .property("frameRate", &Stage::frameRate, &Stage::setFrameRate)
            .property("color", &Stage::color, &Stage::setColor)
            .method("invalidate", &Stage::invalidate)
            .build();
    return r;
}

// Sizes below 1 are raised to 1, which also keeps renderMatrix() from dividing by zero.
Stage::Stage(ConstructKey, int width, int height)
    : designWidth_(std::max(width, 1)), designHeight_(std::max(height, 1)), windowWidth_(designWidth_),
      windowHeight_(designHeight_), stageWidth_(designWidth_), stageHeight_(designHeight_),
      fullScreenWidth_(designWidth_), fullScreenHeight_(designHeight_) {}

void Stage::afterConstruct() {
    DisplayObjectContainer::afterConstruct();
    stage_ = self<Stage>();
}

// An unknown mode throws before anything is changed, so scaleMode_ is always one of the four names
// compared elsewhere.
void Stage::setScaleMode(const std::string& mode) {
    if (mode != NO_SCALE && mode != SHOW_ALL && mode != EXACT_FIT && mode != NO_BORDER)
        throw ArgumentError("Stage: unknown scale mode \"" + mode + "\"");
    scaleMode_ = mode;
    appearanceChanged();
    updateStageSize();
}

// Stored in upper case because the align factors search for capital letters: "tl" works as "TL".
// Other characters are kept but have no effect.
void Stage::setAlign(const std::string& align) {
    std::string upper;
    for (char c : align) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    align_ = upper;
    appearanceChanged();
}

void Stage::setFrameRate(double fps) {
    // Only NaN differs from itself; clamp would let it through, so the old rate stays.
    if (fps != fps) return;
    frameRate_ = std::clamp(fps, 0.01, 1000.0);
}

void Stage::setColor(uint32_t rgb) {
    color_ = rgb & 0xFFFFFF;
    appearanceChanged();
}

bool Stage::takeRenderRequest() {
    bool was = renderRequested_;
    renderRequested_ = false;
    return was;
}

void Stage::setWindowSize(int physicalWidth, int physicalHeight) {
    windowWidth_ = std::max(physicalWidth, 1);
    windowHeight_ = std::max(physicalHeight, 1);
    appearanceChanged();
    updateStageSize();
}

void Stage::setContentsScaleFactor(double factor) {
    // The negated test also turns away NaN, which a plain factor <= 0 would let pass. The factor
    // is a divisor in updateStageSize().
    if (!(factor > 0) || !std::isfinite(factor)) return;
    contentsScaleFactor_ = factor;
    appearanceChanged();
    updateStageSize();
}

// With "noScale", a window 1001 pixels wide at factor 2 gives 500.5, rounded to a stage width of
// 501. The other modes go back to the design size. The new size is stored before the event is
// sent, so listeners read the current values.
void Stage::updateStageSize() {
    int w = designWidth_, h = designHeight_;
    if (scaleMode_ == NO_SCALE) {
        w = static_cast<int>(std::lround(windowWidth_ / contentsScaleFactor_));
        h = static_cast<int>(std::lround(windowHeight_ / contentsScaleFactor_));
    }
    if (w == stageWidth_ && h == stageHeight_) return;
    stageWidth_ = w, stageHeight_ = h;
    dispatchEvent(make<Event>(Event::RESIZE));
}

// The share of the spare width left of the content: 0, 0.5 or 1. L is looked for first and wins
// over R.
double Stage::alignFactorX() const {
    if (align_.find('L') != std::string::npos) return 0;
    if (align_.find('R') != std::string::npos) return 1;
    return 0.5;
}

double Stage::alignFactorY() const {
    if (align_.find('T') != std::string::npos) return 0;
    if (align_.find('B') != std::string::npos) return 1;
    return 0.5;
}

// For an 800 × 600 design in a 1000 × 600 window, fx is 1.25 and fy is 1. Centred, "showAll"
// scales by 1 and leaves 100 pixels on each side; "noBorder" scales by 1.25, and the offset oy =
// (600 - 750) * 0.5 = -75 cuts 75 pixels off top and bottom.
cairo_matrix_t Stage::renderMatrix() const {
    double sx = contentsScaleFactor_, sy = contentsScaleFactor_;
    const double fx = double(windowWidth_) / designWidth_, fy = double(windowHeight_) / designHeight_;
    if (scaleMode_ == SHOW_ALL) sx = sy = std::min(fx, fy);
    if (scaleMode_ == NO_BORDER) sx = sy = std::max(fx, fy);
    if (scaleMode_ == EXACT_FIT) sx = fx, sy = fy;
    // The design area, scaled, placed in the window by the alignment (with
    // no scaling the stage fills the window and the area is where the
    // alignment puts the design size).
    double ox = (windowWidth_ - designWidth_ * sx) * alignFactorX();
    double oy = (windowHeight_ - designHeight_ * sy) * alignFactorY();
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, sy, ox, oy);
    return m;
}

namespace {
[[maybe_unused]] const ClassRecord& stageRegistered = Stage::staticClass();
}  // namespace

}  // namespace platform
