/*
 * Implements the display tree's base node: its placement, look, bounds, hit tests and change
 * stamps, with the class records of both node types. Setters write a field and then mark the
 * change through placementChanged, appearanceChanged or contentChanged, which stamp the node and
 * walk up its parents. Readers such as localBounds compare those stamps to decide whether a kept
 * result still holds, so a setter that skips its mark leaves stale boxes behind. Geometry goes
 * through localMatrix for one level and concatenatedMatrix for the whole path up. Each object also
 * enters its runtime's tables on construction and leaves them on destruction, and broadcastEvent
 * picks its receivers from there.
 */
#include "platform/display/DisplayObject.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <string_view>

#include "platform/core/Runtime.hpp"
#include "platform/display/DisplayObjectContainer.hpp"
#include "platform/display/Graphics.hpp"
#include "platform/display/LiveObjects.hpp"
#include "platform/display/Renderer.hpp"
#include "platform/display/Stage.hpp"
#include "platform/pixels/BitmapFilter.hpp"

namespace platform {

namespace {

// One counter serves both object serials and content stamps, so values are unique and growing but
// not consecutive within either use. The first value is 1, which leaves 0 free to mean that a
// content stamp was never set.
uint64_t nextStamp() {
    static uint64_t counter = 0;
    return ++counter;
}

// Change tracking by epochs. A change stamps the node's changed scopes, and
// the layer and render scopes of its ancestors, with the current epoch; a
// stamp read while it holds the current epoch starts the next one, so any
// later change gives every scope it reaches a value not seen before. Marking
// stops at the first ancestor already stamped in this epoch: nothing was read
// since, so its own ancestors carry the epoch too. A burst of changes thus
// costs little more than its number, and a read costs one load.
uint64_t changeEpoch = 1;

// With the epoch at 1 and a node stamped 1, the first read returns 1 and moves the epoch to 2. A
// second read returns 1 again and moves nothing, and the next change stamps 2, which differs from
// what the reader kept.
uint64_t observed(uint64_t stamp) {
    if (stamp == changeEpoch) ++changeEpoch;
    return stamp;
}

constexpr double DEGREES = 180.0 / std::numbers::pi;

// Folds an angle into (-180, 180]: 270 becomes -90, 540 becomes 180, and -180 becomes 180, so each
// direction has one stored value and setRotation can compare with ==.
double normalizedDegrees(double degrees) {
    // Infinities and NaN go back unchanged, since fmod of an infinity would turn it into NaN.
    if (!std::isfinite(degrees)) return degrees;
    double r = std::fmod(degrees, 360.0);
    if (r > 180) r -= 360;
    if (r <= -180) r += 360;
    return r;
}

std::shared_ptr<Rectangle> toRectangle(const Box& b) {
    if (b.empty) return make<Rectangle>(0, 0, 0, 0);
    return make<Rectangle>(b.left, b.top, b.width(), b.height());
}

// A null rectangle becomes no box at all, which is how callers clear a scroll rectangle or a grid.
// That differs from a rectangle of zero size, which still gives a box.
std::optional<Box> toBox(const std::shared_ptr<Rectangle>& r) {
    if (!r) return std::nullopt;
    return Box::of(r->x, r->y, r->width, r->height);
}

}  // namespace

// The record is built on the first call and shared from then on. parent and stage are given a
// getter only, so they cannot be assigned by name; the calls by name use the Value forms where the
// plain method takes a raw pointer or a reference.
const ClassRecord& DisplayObject::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<DisplayObject>("platform::DisplayObject")
            .base<EventDispatcher>()
            .property("x", &DisplayObject::x, &DisplayObject::setX)
            .property("y", &DisplayObject::y, &DisplayObject::setY)
            .property("scaleX", &DisplayObject::scaleX, &DisplayObject::setScaleX)
            .property("scaleY", &DisplayObject::scaleY, &DisplayObject::setScaleY)
            .property("rotation", &DisplayObject::rotation, &DisplayObject::setRotation)
            .property("width", &DisplayObject::width, &DisplayObject::setWidth)
            .property("height", &DisplayObject::height, &DisplayObject::setHeight)
            .property("alpha", &DisplayObject::alpha, &DisplayObject::setAlpha)
            .property("visible", &DisplayObject::visible, &DisplayObject::setVisible)
            .property("name", &DisplayObject::name, &DisplayObject::setName)
            .property("scrollRect", &DisplayObject::scrollRect, &DisplayObject::setScrollRect)
            .property("scale9Grid", &DisplayObject::scale9Grid, &DisplayObject::setScale9Grid)
            .property("parent", &DisplayObject::parent)
            .property("stage", &DisplayObject::stage)
            .method("getBounds", &DisplayObject::getBoundsValue)
            .method("localToGlobal", &DisplayObject::localToGlobalValue)
            .method("globalToLocal", &DisplayObject::globalToLocalValue)
            .method("hitTestPoint", &DisplayObject::hitTestPoint)
            .defaultConstructor()
            .build();
    return r;
}

namespace {
// The events every live display object hears, on the stage or not.
bool isBroadcastType(std::string_view type) { return type == Event::ENTER_FRAME || type == Event::RENDER; }
}  // namespace

// Every live display object joins its runtime's table, and the table of the
// broadcast type it listens for: the receivers of broadcast events.
struct DisplayObject::Seldom {
    ColorTransform colorTransform;
    std::vector<std::shared_ptr<BitmapFilter>> filters;
    std::optional<Box> scrollRect;
    // Kept here because only nodes the renderer asks about need it; asking through coverMemo()
    // creates the whole record.
    CoverMemo coverMemo;
};

namespace {
// What a node without its seldom record has; never changed.
const ColorTransform& identityTransform() {
    static const ColorTransform identity;
    return identity;
}
const std::vector<std::shared_ptr<BitmapFilter>> NO_FILTERS;
const std::optional<Box> NO_BOX;
}  // namespace

// Creates the record on first use, even from const methods, as the pointer is mutable. Code that
// only reads should go through the Ref getters, which fall back to shared defaults without
// allocating. A reference taken from those getters before the record exists keeps pointing at the
// default and does not follow later changes.
DisplayObject::Seldom& DisplayObject::seldom() const {
    if (!seldom_) seldom_ = std::make_unique<Seldom>();
    return *seldom_;
}

// The three look stamps start at the current epoch, so a new node reads as just changed. The
// shared pointer to the table is kept in the node, so the destructor reaches the same table
// whichever runtime is current by then.
DisplayObject::DisplayObject()
    : ownLook_(changeEpoch), layer_(changeEpoch), render_(changeEpoch), serial_(nextStamp()),
      liveObjects_(Runtime::current().shared<LiveObjects>()) {
    // Serials only grow: the newest object goes at the end, found at once.
    liveEntry_ = liveObjects_->all.emplace_hint(liveObjects_->all.end(), serial_, this);
}

DisplayObject::~DisplayObject() {
    liveObjects_->all.erase(liveEntry_);
    // The flag is set at the first broadcast listener and never cleared, so nodes that never
    // listened skip the loop. For one that stopped listening the erase finds nothing and does no
    // harm.
    if (!heardBroadcast_) return;
    for (auto& [type, receivers] : liveObjects_->listening) receivers.erase(serial_);
}

// Keeps the table of the type in step with the node's listeners. Keys are serials, so adding twice
// leaves one entry and walking the map visits objects in the order they were made.
void DisplayObject::listenedTypeChanged(const std::string& type, bool listened) {
    if (!isBroadcastType(type)) return;
    auto& receivers = liveObjects_->listening[type];
    heardBroadcast_ = true;
    if (listened)
        receivers[serial_] = this;
    else
        receivers.erase(serial_);
}

// The current runtime's objects, then those made while no loop ran. A
// dispatch takes owning references first and skips objects no shared_ptr
// holds. Each listener runs through the error boundary (in the dispatch), so
// one failing listener does not cost the others their frame.
void DisplayObject::broadcastEvent(const std::string& type) {
    // Receivers are gathered completely before the first dispatch, because a listener may create,
    // destroy or unsubscribe objects and so change the maps being walked. Objects made during the
    // broadcast therefore do not get this event.
    std::vector<std::shared_ptr<DisplayObject>> receivers;
    const auto collect = [&](const LiveObjects& objects) {
        const LiveObjects::Table* candidates = &objects.all;
        if (isBroadcastType(type)) {
            auto it = objects.listening.find(type);
            if (it == objects.listening.end()) return;
            candidates = &it->second;
        }
        for (const auto& [serial, object] : *candidates) {
            if (!object->hasEventListener(type)) continue;
            auto held = std::static_pointer_cast<DisplayObject>(object->weak_from_this().lock());
            if (held) receivers.push_back(std::move(held));
        }
    };
    Runtime& current = Runtime::current();
    collect(current.service<LiveObjects>());
    // When the current runtime is the process-wide one, its table was already collected above; a
    // second pass would deliver each event twice.
    if (&current != &Runtime::processWide()) collect(Runtime::processWide().service<LiveObjects>());
    for (const auto& receiver : receivers) receiver->dispatchEvent(make<Event>(type));
}

// --- Placement ------------------------------------------------------------

void DisplayObject::setX(double v) {
    // An equal value leaves the stamps alone, so layouts that assign the same position again do
    // not invalidate what is cached for the ancestors. The other placement setters do the same.
    if (v == x_) return;
    x_ = v;
    placementChanged();
}

void DisplayObject::setY(double v) {
    if (v == y_) return;
    y_ = v;
    placementChanged();
}

void DisplayObject::setScaleX(double v) {
    if (v == scaleX_) return;
    scaleX_ = v;
    placementChanged();
}

void DisplayObject::setScaleY(double v) {
    if (v == scaleY_) return;
    scaleY_ = v;
    placementChanged();
}

void DisplayObject::setRotation(double degrees) {
    // Compared after folding, so setting 450 on a node at 90 counts as no change.
    double r = normalizedDegrees(degrees);
    if (r == rotation_) return;
    rotation_ = r;
    placementChanged();
}

// Measures the box after scale and rotation: content of 100 by 50 turned by 90 degrees has a width
// of about 50.
double DisplayObject::width() const {
    cairo_matrix_t m = localMatrix();
    return localBounds().transformed(m).width();
}

double DisplayObject::height() const {
    cairo_matrix_t m = localMatrix();
    return localBounds().transformed(m).height();
}

void DisplayObject::setWidth(double v) {
    double w = localBounds().width();
    if (w == 0 || !std::isfinite(v)) return;
    // The sign of the current scale is kept, so a mirrored node stays mirrored: content 50 wide at
    // scaleX -1 set to a width of 100 gets scaleX -2. Local bounds do not depend on the node's own
    // scale, so a node set to width 0 can be given a size again.
    setScaleX(std::copysign(v / w, scaleX_));
}

void DisplayObject::setHeight(double v) {
    double h = localBounds().height();
    if (h == 0 || !std::isfinite(v)) return;
    setScaleY(std::copysign(v / h, scaleY_));
}

// Points are scaled first, then rotated, then moved. With scaleX 2, scaleY 3 and a rotation of 90,
// the point (1, 0) lands at (0, 2) and (0, 1) at (-3, 0), each plus x and y. The unrotated case
// skips the trigonometry.
cairo_matrix_t DisplayObject::placementMatrix() const {
    cairo_matrix_t m;
    if (rotation_ == 0) {
        cairo_matrix_init(&m, scaleX_, 0, 0, scaleY_, x_, y_);
    } else {
        double rad = rotation_ / DEGREES, cs = std::cos(rad), sn = std::sin(rad);
        cairo_matrix_init(&m, cs * scaleX_, sn * scaleX_, -sn * scaleY_, cs * scaleY_, x_, y_);
    }
    return m;
}

cairo_matrix_t DisplayObject::localMatrix() const {
    cairo_matrix_t m = placementMatrix();
    // cairo applies this translation before the placement, so the scroll box's corner lands on the
    // node's position. With left 10, x 100 and scaleX 2, local x 10 maps to 100 and local x 15 to
    // 110.
    if (const auto& scroll = scrollRectRef()) cairo_matrix_translate(&m, -scroll->left, -scroll->top);
    return m;
}

cairo_matrix_t DisplayObject::concatenatedMatrix() const {
    cairo_matrix_t m = localMatrix();
    for (auto p = parent(); p; p = p->parent()) {
        cairo_matrix_t pm = p->localMatrix();
        // cairo_matrix_multiply applies its first operand first, so the node's own matrix must
        // stay on the left and the parent's on the right. Swapping them would apply the outermost
        // transform first.
        cairo_matrix_multiply(&m, &m, &pm);
    }
    return m;
}

// Built from the placement alone: the scroll offset is left out, so passing the result to
// setMatrix does not shift a scrolled node.
std::shared_ptr<Matrix> DisplayObject::matrix() const {
    cairo_matrix_t m = placementMatrix();
    return make<Matrix>(m.xx, m.yx, m.xy, m.yy, m.x0, m.y0);
}

// Writes the fields directly and marks once at the end, so the virtual setters for position, scale
// and rotation are not called. For a horizontal mirror (a -1, d 1, b and c 0) it finds scaleX 1,
// scaleY -1 and rotation 180, which placementMatrix turns back into the same transform up to
// rounding.
void DisplayObject::setMatrix(const Matrix& m) {
    x_ = m.tx, y_ = m.ty;
    scaleX_ = std::hypot(m.a, m.b);
    scaleY_ = std::hypot(m.c, m.d);
    // A mirrored matrix keeps its rotation and flips the vertical scale.
    if (m.a * m.d - m.b * m.c < 0) scaleY_ = -scaleY_;
    // With a zero x scale the first axis has no direction to take an angle from, so the rotation
    // becomes 0.
    rotation_ = normalizedDegrees(scaleX_ == 0 ? 0 : std::atan2(m.b, m.a) * DEGREES);
    placementChanged();
}

// --- Appearance -------------------------------------------------------------

double DisplayObject::alpha() const { return seldom_ ? seldom_->colorTransform.alphaMultiplier : 1; }

const ColorTransform& DisplayObject::colorTransformRef() const {
    return seldom_ ? seldom_->colorTransform : identityTransform();
}

const std::vector<std::shared_ptr<BitmapFilter>>& DisplayObject::filtersRef() const {
    return seldom_ ? seldom_->filters : NO_FILTERS;
}

const std::optional<Box>& DisplayObject::scrollRectRef() const { return seldom_ ? seldom_->scrollRect : NO_BOX; }


DisplayObject::CoverMemo& DisplayObject::coverMemo() const { return seldom().coverMemo; }

void DisplayObject::setAlpha(double v) {
    if (v == alpha()) return;
    seldom().colorTransform.alphaMultiplier = v;
    // Marked as placement, not look, so the node's own layer stamp stays and a cached layer
    // survives a fade. setColorTransform marks the look instead, even when only the alpha
    // multiplier differs.
    placementChanged();
}

void DisplayObject::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    // The parent is told before the change is marked, so its record of shown children is updated
    // first. A node without a parent has nobody to tell.
    if (auto p = parent()) p->childShown(*this, v);
    placementChanged();
}

std::shared_ptr<ColorTransform> DisplayObject::colorTransform() const {
    const auto& c = colorTransformRef();
    return make<ColorTransform>(c.redMultiplier, c.greenMultiplier, c.blueMultiplier, c.alphaMultiplier, c.redOffset,
                                c.greenOffset, c.blueOffset, c.alphaOffset);
}

void DisplayObject::setColorTransform(const ColorTransform& ct) {
    // An identity transform on a node without a record is what the default already says, so
    // nothing is allocated. The change is marked all the same.
    if (!seldom_ && ct.isIdentity()) {
        appearanceChanged();
        return;
    }
    auto& c = seldom().colorTransform;
    c.redMultiplier = ct.redMultiplier, c.greenMultiplier = ct.greenMultiplier;
    c.blueMultiplier = ct.blueMultiplier, c.alphaMultiplier = ct.alphaMultiplier;
    c.redOffset = ct.redOffset, c.greenOffset = ct.greenOffset;
    c.blueOffset = ct.blueOffset, c.alphaOffset = ct.alphaOffset;
    appearanceChanged();
}

std::vector<std::shared_ptr<BitmapFilter>> DisplayObject::filters() const {
    std::vector<std::shared_ptr<BitmapFilter>> copies;
    for (const auto& f : filtersRef()) copies.push_back(f->cloneFilter());
    return copies;
}

void DisplayObject::setFilters(const std::vector<std::shared_ptr<BitmapFilter>>& filters) {
    // An empty list on a node without a record needs no storage. Otherwise null entries are
    // dropped and the rest cloned, so the kept list can be shorter than the one given but holds no
    // null, which filters() relies on.
    if (seldom_ || !filters.empty()) {
        auto& kept = seldom().filters;
        kept.clear();
        for (const auto& f : filters)
            if (f) kept.push_back(f->cloneFilter());
    }
    appearanceChanged();
}

std::shared_ptr<Rectangle> DisplayObject::scrollRect() const {
    const auto& scroll = scrollRectRef();
    return scroll ? toRectangle(*scroll) : nullptr;
}

void DisplayObject::setScrollRect(const std::shared_ptr<Rectangle>& rect) {
    // Clearing a scroll rectangle that was never set does not create the record; with a record,
    // null resets the box to none.
    if (seldom_ || rect) seldom().scrollRect = toBox(rect);
    appearanceChanged();
}

std::shared_ptr<Rectangle> DisplayObject::scale9Grid() const {
    const auto& grid = scale9GridRef();
    return grid ? toRectangle(*grid) : nullptr;
}

void DisplayObject::setScale9Grid(const std::shared_ptr<Rectangle>& grid) {
    scale9Grid_ = toBox(grid);
    appearanceChanged();
}

// Content uses the plain counter rather than the epoch, so each call gives a new value whether or
// not anyone read the last one. appearanceChanged leaves this stamp alone, which lets a reader
// tell new content from a new way of drawing it.
void DisplayObject::contentChanged() {
    contentStamp_ = nextStamp();
    lookChanged();
}

void DisplayObject::appearanceChanged() { lookChanged(); }

// Moving a node stamps only its own render scope, while its ancestors get both layer and render
// stamps: the node looks the same in its own coordinates, but its parent's picture has changed.
void DisplayObject::placementChanged() {
    render_ = changeEpoch;
    subtreeChanged();
}

void DisplayObject::lookChanged() {
    ownLook_ = layer_ = render_ = changeEpoch;
    subtreeChanged();
}

void DisplayObject::subtreeChanged() {
    // The walk tests layer_ and not render_, because a node that merely moved in this epoch
    // carries a current render_ with an old layer_. Stopping there would leave its layer stamp
    // unchanged after a change among its children, and what is kept by that stamp would go stale.
    for (auto p = parent_.lock(); p && p->layer_ != changeEpoch; p = p->parent_.lock())
        p->layer_ = p->render_ = changeEpoch;
}

uint64_t DisplayObject::ownLookStamp() const { return observed(ownLook_); }
uint64_t DisplayObject::layerStamp() const { return observed(layer_); }
uint64_t DisplayObject::renderStamp() const { return observed(render_); }

// --- Tree -----------------------------------------------------------------

const DisplayObject* DisplayObject::topNode() const {
    const DisplayObject* top = this;
    for (auto p = top->parent_.lock(); p; p = p->parent_.lock()) top = p.get();
    return top;
}

// The result is null when no shared_ptr owns the top node. The const_pointer_cast is needed
// because topNode() gives a const pointer.
std::shared_ptr<DisplayObject> DisplayObject::root() const {
    auto top = std::const_pointer_cast<Reflected>(topNode()->weak_from_this().lock());
    return std::static_pointer_cast<DisplayObject>(top);
}

std::shared_ptr<EventDispatcher> DisplayObject::propagationParent() const { return parent(); }

// --- Bounds and coordinates ---------------------------------------------

Box DisplayObject::contentBounds(bool) const { return Box{}; }

bool DisplayObject::hitTestContent(double localX, double localY) const {
    // Strokes are left out, so by default a point on the part of a stroke that lies outside the
    // fill is not a hit.
    return contentBounds(false).contains(localX, localY);
}

void DisplayObject::drawContent(DrawContext&) const {}

Box DisplayObject::opaqueBounds() const {
    const Graphics* g = graphicsSurface();
    // A nine-slice drawing moves its points; its rectangles are not where they were drawn.
    return g && !scale9GridRef() ? g->opaqueRect() : Box{};
}

// Layouts ask for the same boxes again and again: they are kept until
// anything that can change them does (the layer stamp covers the content,
// the children and their placement).
Box DisplayObject::localBounds(bool withStrokes) const {
    // A scroll rectangle is the answer by itself: neither content nor children are measured, even
    // when they are smaller than it or lie outside it.
    if (const auto& scroll = scrollRectRef()) return *scroll;
    // Read before measuring, and the read also closes the epoch. If measuring itself causes a
    // change, the node gets a newer stamp and the box stored below is measured again next time.
    const uint64_t stamp = layerStamp();
    Box& b = bounds_[withStrokes];
    // The kept stamps start at 0 and epochs at 1, so the first call always measures. The two
    // variants, with and without strokes, are kept and renewed independently.
    if (boundsStamp_[withStrokes] == stamp) return b;
    b = contentBounds(withStrokes);
    if (const auto* kids = childNodes()) {
        for (const auto& child : *kids) {
            cairo_matrix_t m = child->localMatrix();
            // Hidden children count too, as visibility is not asked here. A child with a scroll
            // rectangle contributes that box, moved by the same offset its localMatrix applies.
            b.include(child->localBounds(withStrokes).transformed(m));
        }
    }
    boundsStamp_[withStrokes] = stamp;
    return b;
}

Box DisplayObject::boundsIn(const DisplayObject* targetSpace, bool withStrokes) const {
    Box own = localBounds(withStrokes);
    if (!targetSpace || targetSpace == this) return own;
    cairo_matrix_t toGlobal = concatenatedMatrix();
    cairo_matrix_t fromGlobal = targetSpace->concatenatedMatrix();
    // A target scaled to nothing has no inverse, so there are no coordinates to express the box in
    // and the result is empty.
    if (cairo_matrix_invert(&fromGlobal) != CAIRO_STATUS_SUCCESS) return Box{};
    cairo_matrix_t m;
    // Goes from this node out to the top of the tree, then back down into the target, in that
    // operand order.
    cairo_matrix_multiply(&m, &toGlobal, &fromGlobal);
    return own.transformed(m);
}

Box DisplayObject::globalBounds() const {
    cairo_matrix_t m = concatenatedMatrix();
    return localBounds(true).transformed(m);
}

std::shared_ptr<Rectangle> DisplayObject::getBounds(const DisplayObject* targetSpace) const {
    return toRectangle(boundsIn(targetSpace, true));
}

std::shared_ptr<Rectangle> DisplayObject::getRect(const DisplayObject* targetSpace) const {
    return toRectangle(boundsIn(targetSpace, false));
}

std::shared_ptr<Rectangle> DisplayObject::getBoundsValue(const std::shared_ptr<DisplayObject>& targetSpace) const {
    return getBounds(targetSpace.get());
}

std::shared_ptr<Point> DisplayObject::localToGlobal(const Point& p) const {
    cairo_matrix_t m = concatenatedMatrix();
    double x = p.x, y = p.y;
    cairo_matrix_transform_point(&m, &x, &y);
    return make<Point>(x, y);
}

std::shared_ptr<Point> DisplayObject::globalToLocal(const Point& p) const {
    cairo_matrix_t m = concatenatedMatrix();
    double x = p.x, y = p.y;
    // A node scaled to nothing has no inside: every point maps to its origin.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return make<Point>(0, 0);
    cairo_matrix_transform_point(&m, &x, &y);
    return make<Point>(x, y);
}

std::shared_ptr<Point> DisplayObject::localToGlobalValue(const Point& p) const { return localToGlobal(p); }
std::shared_ptr<Point> DisplayObject::globalToLocalValue(const Point& p) const { return globalToLocal(p); }

// The two modes treat visibility differently: the box test ignores it, while the shape test fails
// at once for a hidden node.
bool DisplayObject::hitTestPoint(double x, double y, bool shapeFlag) const {
    if (!shapeFlag) return globalBounds().contains(x, y);
    return hitTestShape(x, y);
}

// The point is passed down in global coordinates and each node inverts its own full matrix, so a
// node scaled to nothing fails along with its subtree. Only the visibility and scroll rectangles
// from this node downwards are looked at, not those of its ancestors.
bool DisplayObject::hitTestShape(double globalX, double globalY) const {
    if (!visible_) return false;
    cairo_matrix_t m = concatenatedMatrix();
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;
    double lx = globalX, ly = globalY;
    cairo_matrix_transform_point(&m, &lx, &ly);
    // Tested before the content and the children, since the rectangle clips both: a child outside
    // it cannot be hit.
    if (const auto& scroll = scrollRectRef(); scroll && !scroll->contains(lx, ly)) return false;
    if (hitTestContent(lx, ly)) return true;
    if (const auto* kids = childNodes())
        for (const auto& child : *kids)
            if (child->hitTestShape(globalX, globalY)) return true;
    return false;
}

// Compares the two global boxes, strokes included, so rotated or round shapes can count as
// touching while what they paint does not.
bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    return globalBounds().intersects(other.globalBounds());
}

void DisplayObject::paintInto(cairo_t* cr, const ColorTransform* colorTransform, bool smoothing) const {
    Renderer::paintNode(cr, *this, colorTransform, smoothing);
}

std::string DisplayObject::toString() const {
    return "[object " + std::string(classRecord().shortName()) + (name_.empty() ? "" : " " + name_) + "]";
}

// --- InteractiveObject ------------------------------------------------------

const ClassRecord& InteractiveObject::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<InteractiveObject>("platform::InteractiveObject")
            .base<DisplayObject>()
            .property("mouseEnabled", &InteractiveObject::mouseEnabled, &InteractiveObject::setMouseEnabled)
            .property("doubleClickEnabled", &InteractiveObject::doubleClickEnabled,
                      &InteractiveObject::setDoubleClickEnabled)
            .property("tabEnabled", &InteractiveObject::tabEnabled, &InteractiveObject::setTabEnabled)
            .build();
    return r;
}

namespace {
// These references exist for their initialisers, which build both class records during static
// initialisation rather than at the first use of either class.
[[maybe_unused]] const ClassRecord& displayObjectRegistered = DisplayObject::staticClass();
[[maybe_unused]] const ClassRecord& interactiveObjectRegistered = InteractiveObject::staticClass();
}  // namespace

// A bitmap fill makes the drawing worth keeping. Nodes without a drawing surface answer false
// unless they override this.
bool DisplayObject::drawingWorthKeeping() const {
    const Graphics* g = graphicsSurface();
    return g && g->hasBitmapFill();
}

}  // namespace platform
