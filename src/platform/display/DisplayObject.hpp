#pragma once
// The display tree: DisplayObject (every node) and InteractiveObject (nodes
// that take input); nodes with children are in DisplayObjectContainer.hpp.
//
// How a leaf node draws itself and reports its bounds:
//  - override drawContent(DrawContext&): paint the node's own content in its
//    own coordinates. The renderer has already set the cairo transform (the
//    node's full matrix down to device pixels) and clip. Multiply everything
//    painted by ctx.alpha (cairo_paint_with_alpha, a source colour's alpha);
//    colour transforms and filters are the renderer's business, not the leaf's.
//  - override contentBounds(): the box of what drawContent paints, in the
//    node's own coordinates (empty when it paints nothing).
//  - call contentChanged() whenever what drawContent paints changes, so the
//    renderer drops what it cached of this node and its ancestors.
//  - optionally override hitTestContent(x, y) for a hit test finer than the
//    content bounds (a shape's filled area, a text field's whole box).
// The renderer calls drawContent only when the content box is not empty and
// reaches into the visible area. Children are drawn after (above) the node's
// own content.
//
// Ownership: a container owns its children; a child's parent and stage are
// weak. Every display object receives broadcast "enterFrame" and "render"
// events while anyone holds it, on the stage or not.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixels/BitmapDrawable.hpp"
#include "platform/display/Box.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/core/EventDispatcher.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/pixels/Matrix.hpp"

namespace platform {

class BitmapFilter;
class DisplayObjectContainer;
class Graphics;
class Stage;
struct LiveObjects;

// What a node's drawContent gets.
struct DrawContext {
    cairo_t* cr = nullptr;
    // The opacity to paint with, 0..1 (the node's and its ancestors' alpha,
    // unless the renderer already applies it through a group).
    double alpha = 1;
    // Physical pixels per unit of the node's own coordinates (largest axis),
    // so text and caches can pick a resolution that stays sharp.
    double pixelScale = 1;
};

class DisplayObject : public EventDispatcher, public BitmapDrawable {
    PLATFORM_REFLECTED(DisplayObject)
public:
    DisplayObject();
    ~DisplayObject() override;

    // --- Placement --------------------------------------------------------
    double x() const { return x_; }
    virtual void setX(double v);
    double y() const { return y_; }
    virtual void setY(double v);
    double scaleX() const { return scaleX_; }
    virtual void setScaleX(double v);
    double scaleY() const { return scaleY_; }
    virtual void setScaleY(double v);
    // Degrees, kept in (-180, 180].
    double rotation() const { return rotation_; }
    virtual void setRotation(double degrees);
    // The bounds' size in the parent's coordinates; setting it scales the
    // node (nothing happens for a node without content in that direction).
    // Virtual: a text field's width is its box, a control's its layout size.
    virtual double width() const;
    virtual void setWidth(double v);
    virtual double height() const;
    virtual void setHeight(double v);

    // The transform into the parent's coordinates (a copy), and setting it,
    // which takes scales, rotation and position from the matrix (a skew is
    // not kept).
    std::shared_ptr<Matrix> matrix() const;
    void setMatrix(const Matrix& m);
    // Position, scales and rotation as a cairo matrix.
    cairo_matrix_t placementMatrix() const;
    // From this node's coordinates to its parent's: the placement, after the
    // scroll rect's offset.
    cairo_matrix_t localMatrix() const;
    // From this node's coordinates to the stage's (or the root's).
    cairo_matrix_t concatenatedMatrix() const;

    // --- Appearance -------------------------------------------------------
    // 0..1 (values outside are kept, drawing clamps them). It is the colour
    // transform's alpha multiplier, as setting either changes both.
    double alpha() const;
    virtual void setAlpha(double v);
    bool visible() const { return visible_; }
    virtual void setVisible(bool v);
    const std::string& name() const { return name_; }
    void setName(const std::string& v) { name_ = v; }

    // A copy of the node's colour transform, and setting one (copied).
    std::shared_ptr<ColorTransform> colorTransform() const;
    void setColorTransform(const ColorTransform& ct);
    const ColorTransform& colorTransformRef() const;

    // Copies of the filters, and setting them (copied, so changing a filter
    // afterwards has no effect until it is set again).
    std::vector<std::shared_ptr<BitmapFilter>> filters() const;
    void setFilters(const std::vector<std::shared_ptr<BitmapFilter>>& filters);
    const std::vector<std::shared_ptr<BitmapFilter>>& filtersRef() const;

    // Clips the node and its children to this rectangle of its own
    // coordinates, whose top-left corner shows at the node's origin (the
    // content scrolls by x, y). None: no clip.
    std::shared_ptr<Rectangle> scrollRect() const;
    void setScrollRect(const std::shared_ptr<Rectangle>& rect);
    const std::optional<Box>& scrollRectRef() const;

    // The nine-slice grid (own coordinates) for the node's vector drawing:
    // when the node is scaled, the corners keep their size, the edges stretch
    // along one axis and the centre along both. None: plain scaling.
    std::shared_ptr<Rectangle> scale9Grid() const;
    void setScale9Grid(const std::shared_ptr<Rectangle>& grid);
    const std::optional<Box>& scale9GridRef() const { return scale9Grid_; }

    // --- Tree -------------------------------------------------------------
    std::shared_ptr<DisplayObjectContainer> parent() const { return parent_.lock(); }
    // The stage this node is on, or null.
    std::shared_ptr<Stage> stage() const { return stage_.lock(); }
    // The top of the tree: the stage, or the top node of an off-stage tree.
    std::shared_ptr<DisplayObject> root() const;

    // --- Bounds and coordinates ------------------------------------------
    // The node's and its children's bounds in targetSpace's coordinates
    // (null: this node's own). getRect leaves strokes out.
    std::shared_ptr<Rectangle> getBounds(const DisplayObject* targetSpace) const;
    std::shared_ptr<Rectangle> getRect(const DisplayObject* targetSpace) const;
    Box boundsIn(const DisplayObject* targetSpace, bool withStrokes = true) const;
    // The same in this node's coordinates, children and scroll rect included.
    Box localBounds(bool withStrokes = true) const;

    // Between this node's coordinates and the stage's (the root's when the
    // node is off the stage).
    std::shared_ptr<Point> localToGlobal(const Point& p) const;
    std::shared_ptr<Point> globalToLocal(const Point& p) const;

    // Whether the stage point (x, y) is within the node's bounds or, with
    // shapeFlag, on what it or a visible descendant actually paints.
    bool hitTestPoint(double x, double y, bool shapeFlag = false) const;
    bool hitTestObject(const DisplayObject& other) const;

    // Paints the node and its children at cr's transform (BitmapData::draw).
    void paintInto(cairo_t* cr, const ColorTransform* colorTransform, bool smoothing) const override;

    // --- For the renderer and leaf classes -------------------------------
    virtual void drawContent(DrawContext& ctx) const;
    virtual Box contentBounds(bool withStrokes) const;
    // Own coordinates; the default is the content bounds.
    virtual bool hitTestContent(double localX, double localY) const;
    // The vector drawing surface, for nodes that have one.
    virtual const Graphics* graphicsSurface() const { return nullptr; }
    // Whether its own drawing costs more than a copy of its pixels (a
    // bitmap fill, text), so the renderer keeps them while they stay alike.
    virtual bool drawingWorthKeeping() const;
    // Whether its own drawing paints the same device pixels under both
    // matrices (a picture snapped to whole pixels); false unless it knows.
    virtual bool paintsAlikeUnder(const cairo_matrix_t& was, const cairo_matrix_t& is) const {
        (void)was, (void)is;
        return false;
    }
    // A box of own coordinates that the node's own content paints wholly
    // opaque, for the renderer to skip what lies under it; empty when there
    // is none. The default takes the drawing's opaque rectangle.
    virtual Box opaqueBounds() const;
    // Whether this node is a stage: cheaper than a cast down a deep class tree.
    virtual bool isStage() const { return false; }
    // The children, for containers; null for leaves.
    virtual const std::vector<std::shared_ptr<DisplayObject>>* childNodes() const { return nullptr; }
    // The visible children in order, for the renderer: a long list that
    // shows a few children costs only those. Null for leaves.
    virtual const std::vector<const DisplayObject*>* shownChildNodes() const { return nullptr; }
    // Change tracking. Every change marks the node and its ancestors, so a
    // stamp costs one read however large the tree: hidden subtrees are
    // tracked but never walked.
    // Changes whenever anything this node draws (itself and its children)
    // may have changed, its placement and alpha included.
    uint64_t renderStamp() const;
    // The same without the node's own placement and alpha: changes when its
    // look in its own coordinates may have changed. Keys the renderer's
    // cache of a filtered node, which moving or fading the node keeps.
    uint64_t layerStamp() const;
    // The same without the children: the node's own content and how it is
    // drawn (filters, colour transform, clip).
    uint64_t ownLookStamp() const;
    // Changes with the node's own content only.
    uint64_t contentStamp() const { return contentStamp_; }
    // The renderer's last answer to what the node covers wholly when drawn
    // under `parent` at `alpha` (render::coverOf), kept while its render
    // stamp stays: from one frame to the next most of a tree has not moved.
    struct CoverMemo {
        uint64_t stamp = 0;
        cairo_matrix_t parent{};
        double alpha = -1;
        Box box;
    };
    CoverMemo& coverMemo() const;

    std::string toString() const override;

    // Sends a new, non-bubbling event of the type to every live display
    // object that has a listener for it, on the stage or not, in the order
    // the objects were made. Made for the broadcast types ("enterFrame",
    // "render"), whose receivers are kept in a table; any other type looks
    // at every live object.
    static void broadcastEvent(const std::string& type);

protected:
    std::shared_ptr<EventDispatcher> propagationParent() const override;
    void listenedTypeChanged(const std::string& type, bool listened) override;
    // The node's own content changed (a leaf's drawing, an image's pixels,
    // a text): leaf classes call it whenever what drawContent paints changes.
    void contentChanged();
    // Something about how the node is drawn changed: in its own
    // coordinates, or only where and how opaque it is put.
    void appearanceChanged();
    void placementChanged();

private:
    friend class DisplayObjectContainer;
    friend class Stage;

    void lookChanged();
    // Marks the ancestors: something below them changed.
    void subtreeChanged();

    bool hitTestShape(double globalX, double globalY) const;
    Box globalBounds() const;
    const DisplayObject* topNode() const;
    // Forms taking and giving reflected values, for calls by name.
    std::shared_ptr<Rectangle> getBoundsValue(const std::shared_ptr<DisplayObject>& targetSpace) const;
    std::shared_ptr<Point> localToGlobalValue(const Point& p) const;
    std::shared_ptr<Point> globalToLocalValue(const Point& p) const;

    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool visible_ = true;
    std::string name_;
    // Every skin has one.
    std::optional<Box> scale9Grid_;
    // What most nodes never have (a colour transform or alpha, filters, a
    // scroll rectangle) and the renderer's memo of nodes drawn, made on
    // first use: a list holds thousands of nodes.
    struct Seldom;
    Seldom& seldom() const;
    mutable std::unique_ptr<Seldom> seldom_;
    std::weak_ptr<DisplayObjectContainer> parent_;
    std::weak_ptr<Stage> stage_;
    // The change epochs (see DisplayObject.cpp) of the last change of the
    // own look, of the look with the children, and of all with placement.
    uint64_t ownLook_ = 0;
    uint64_t layer_ = 0;
    uint64_t render_ = 0;
    uint64_t contentStamp_ = 0;
    // localBounds with strokes [1] and without [0], as of layer stamps.
    mutable Box bounds_[2];
    mutable uint64_t boundsStamp_[2] = {0, 0};
    uint64_t serial_ = 0;
    size_t slot_ = 0;  // the index among the parent's children
    std::shared_ptr<LiveObjects> liveObjects_;  // its runtime's (see Runtime)
    std::map<uint64_t, DisplayObject*>::iterator liveEntry_;  // in liveObjects_->all
    bool heardBroadcast_ = false;  // listened for a broadcast type once
};

// A node that takes pointer input.
class InteractiveObject : public DisplayObject {
    PLATFORM_REFLECTED(InteractiveObject)
public:
    // Whether the node itself is a target of pointer input.
    bool mouseEnabled() const { return mouseEnabled_; }
    virtual void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    bool doubleClickEnabled() const { return doubleClickEnabled_; }
    void setDoubleClickEnabled(bool v) { doubleClickEnabled_ = v; }
    // Whether keyboard focus traversal stops at the node.
    bool tabEnabled() const { return tabEnabled_; }
    void setTabEnabled(bool v) { tabEnabled_ = v; }

private:
    bool mouseEnabled_ = true;
    bool doubleClickEnabled_ = false;
    bool tabEnabled_ = true;
};

}  // namespace platform
