#pragma once
// The vector drawing surface of a Shape or Sprite: fills (solid or bitmap),
// line styles, paths and figures, recorded as commands and replayed when the
// node is drawn.
//
// Drawing model: each begin*Fill starts a figure; the figure's fill covers
// every subpath drawn until the fill ends (endFill, the next begin*Fill or
// clear), closed back to its first point, with the even-odd rule, so a
// figure drawn inside another of the same fill cuts a hole. Lines are drawn
// with the line style in force when each segment was drawn, above their
// figure's fill. A line style of thickness 0 is a hairline: one device pixel
// whatever the scale.

#include <cairo.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Box.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/pixels/PixelWatch.hpp"

namespace platform {

class BitmapData;
class Matrix;

// Nine-slice placement of a drawing: the corners of `bounds` outside `grid`
// keep their size, the edges stretch along one axis and the centre along
// both, so that the whole covers bounds scaled by (scaleX, scaleY).
struct NineSlice {
    Box bounds;
    Box grid;
    double scaleX = 1;
    double scaleY = 1;
    void map(double& x, double& y) const;
    bool operator==(const NineSlice&) const = default;
};

class Graphics : public Reflected, private PixelObserver {
    PLATFORM_REFLECTED(Graphics)
public:
    // The node that shows the drawing, told of every change of it, the
    // pixels of its bitmap fills included.
    class Owner {
    public:
        virtual void graphicsChanged() = 0;

    protected:
        ~Owner() = default;
    };
    void setOwner(Owner* owner) { owner_ = owner; }

    static constexpr double NO_LINE = std::numeric_limits<double>::quiet_NaN();

    // color is 0xRRGGBB; alpha 0..1.
    void beginFill(uint32_t color, double alpha = 1);
    // The matrix places the image in the drawing's coordinates (null: at
    // the origin, unscaled). Without repeat the edge pixels extend outwards.
    void beginBitmapFill(const std::shared_ptr<BitmapData>& bitmap, const Matrix* matrix = nullptr,
                         bool repeat = true, bool smooth = false);
    void endFill();
    // A thickness that is not a number turns lines off. caps: "round",
    // "none", "square"; joints: "round", "bevel", "miter".
    void lineStyle(double thickness = NO_LINE, uint32_t color = 0, double alpha = 1,
                   const std::string& caps = "round", const std::string& joints = "round",
                   double miterLimit = 3);

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // A quadratic curve through the control point.
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double anchorX, double anchorY);
    void drawRect(double x, double y, double width, double height);
    // Corners are quarter ellipses ellipseWidth × ellipseHeight (ellipseHeight
    // not a number: the same as ellipseWidth), at most the rectangle's size.
    void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                       double ellipseHeight = std::numeric_limits<double>::quiet_NaN());
    void drawEllipse(double x, double y, double width, double height);
    void drawCircle(double x, double y, double radius);
    // Removes everything drawn and the fill and line style.
    void clear();
    // A new surface with the same drawing, pen and styles, owned by no node.
    std::shared_ptr<Graphics> copy() const;

    // Changes with every drawing command.
    uint64_t version() const { return version_; }
    // Whether a fill paints a bitmap.
    bool hasBitmapFill() const;
    bool empty() const;
    // The largest rectangle that one figure fills with opaque paint (a solid
    // colour or an opaque image), for the renderer to skip what lies under
    // it; empty when there is none.
    Box opaqueRect() const;
    // The box of everything drawn, with or without the lines' widths.
    Box bounds(bool withStrokes) const;
    // Whether (x, y) lies in a filled area or on a line.
    bool hitTest(double x, double y) const;
    // Replays the drawing at cr's transform, every colour's alpha multiplied
    // by `alpha`; with a slice, every point is placed by it.
    void paint(cairo_t* cr, double alpha, const NineSlice* slice = nullptr) const;

private:
    enum class Op : uint8_t { Move, Line, Cubic, Close };
    struct PathOp {
        Op op;
        double p[6];
    };
    using Path = std::vector<PathOp>;

    struct FillStyle {
        enum class Kind : uint8_t { None, Solid, Bitmap } kind = Kind::None;
        double r = 0, g = 0, b = 0, a = 1;
        std::shared_ptr<BitmapData> bitmap;
        cairo_matrix_t matrix{1, 0, 0, 1, 0, 0};
        bool repeat = true;
        bool smooth = false;
    };
    struct LineStyle {
        double thickness = NO_LINE;
        double r = 0, g = 0, b = 0, a = 1;
        cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
        cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
        double miterLimit = 3;
        bool active() const { return thickness == thickness; }
    };
    struct Stroke {
        LineStyle style;
        Path path;
    };
    struct Figure {
        FillStyle fill;
        Path path;
        std::vector<Stroke> strokes;
    };

    // Forms for calls by name, where a missing argument takes its default.
    void beginFillValue(const Value& color, const Value& alpha);
    void lineStyleValue(const Value& thickness, const Value& color, const Value& alpha);
    void drawRoundRectValue(double x, double y, double w, double h, double ew, const Value& eh);

    void startFigure(FillStyle fill);
    Figure& figure();
    bool filling() const;
    Stroke* stroke();
    void segment(const PathOp& op, double endX, double endY);
    void closeSubpath();
    void changed();
    void pixelsChanged() override;
    void watchFill(BitmapData* bitmap);

    static void appendPath(cairo_t* cr, const Path& path, const NineSlice* slice);
    void paintFill(cairo_t* cr, const Figure& fig, double alpha, const NineSlice* slice) const;
    static void paintStroke(cairo_t* cr, const Stroke& s, double alpha, const NineSlice* slice);

    std::vector<Figure> figures_;
    LineStyle line_;
    double penX_ = 0, penY_ = 0;
    double startX_ = 0, startY_ = 0;  // the current subpath's first point
    uint64_t version_ = 0;
    Owner* owner_ = nullptr;
    // One per image that a fill paints.
    std::vector<std::unique_ptr<PixelWatch>> fillWatches_;
    mutable uint64_t boundsVersion_[2] = {~0ull, ~0ull};
    mutable Box bounds_[2];
};

}  // namespace platform
