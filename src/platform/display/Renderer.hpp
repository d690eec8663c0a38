#pragma once
// The render pass: walks a display tree and composites every visible node
// with its transform, alpha, colour transform, filters and clip onto one
// cairo surface.
//
// Alpha multiplies down the tree and is applied by each leaf as it paints
// (as the runtime does: overlapping children of a half-transparent container
// show through each other). A node with filters or a colour transform is
// drawn into a layer of its own first, then filtered, transformed and
// painted; the layer is kept until the node's look in its own coordinates
// changes, so moving or fading a filtered node costs one plain copy (moved
// by a fraction of a pixel, it is placed at whole pixels while it moves and
// drawn at its exact place once it rests). A childless node whose drawing
// fills with a bitmap is kept, once it has been drawn twice alike, as its
// device pixels cut to the visible area, and is copied until its look,
// transform, alpha or the visible area change. All kept pixels share the
// render cache's budget.
//
// What lies outside the visible area is skipped, and so is what an opaque,
// axis-aligned node above covers wholly (the stage colour included). Hidden
// children are not visited at all: a container keeps its visible ones.
//
// Into a surface that holds its last frame, a pass draws only the damage:
// the rectangles that the damage tracker finds changed (old and new places
// of what moved, grown by the reach of filters above it), clipped to them;
// what lies wholly outside them is not drawn, its caches kept.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/display/Box.hpp"
#include "platform/display/Damage.hpp"
#include "platform/display/DamageTracker.hpp"
#include "platform/pixels/CairoHandles.hpp"

namespace platform {

class ColorTransform;
class DisplayObject;
class RenderCache;
class Stage;

class Renderer {
public:
    Renderer();
    explicit Renderer(RenderCache& cache);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Composites the stage onto the surface (the size of the stage's
    // window), after filling it with the stage colour; returns the damage,
    // the whole frame.
    const DamageRegion& renderStage(const Stage& stage, cairo_surface_t* target);
    // The same for a surface that still holds the frame of this renderer's
    // last pass: returns what differs from it, empty when nothing that can
    // be seen changed (then nothing is drawn).
    const DamageRegion& renderChanges(const Stage& stage, cairo_surface_t* target);

    // Draws a node's content and children at cr's transform and clip,
    // leaving out the node's own placement, alpha, filters and colour
    // transform (BitmapData::draw of a display object). The colour
    // transform, when given, applies to the whole result.
    static void paintNode(cairo_t* cr, const DisplayObject& node, const ColorTransform* colorTransform,
                          bool smoothing);

    // Filtered and colour-transformed layers and drawings' pixels kept now
    // (for tests and the benchmark's report).
    size_t cachedLayers() const;
    // Layers drawn anew since the renderer was made.
    uint64_t layerRenders() const { return layerRenders_; }
    // Of those, layers re-filtered only around the children that changed.
    uint64_t layerPartRenders() const { return layerPartRenders_; }
    // Nodes left out of the last pass because an opaque node covered them.
    uint64_t coveredNodes() const { return coveredNodes_; }
    // Whether an opaque node covers all of a target of width x height
    // pixels, so that nothing under it can show (nor come out from under it
    // unless something that shows changes first).
    static bool windowCovered(const Stage& stage, int width, int height);
    // Whether the last pass placed a moving layer at whole pixels, so the
    // next one should draw it at its exact place.
    bool settling() const { return settling_; }

private:
    struct State {
        cairo_matrix_t parent;
        double alpha;
        Box clip;         // device pixels
        bool exactClip;   // the clip is exactly the box (no rotated clip on the way)
    };
    struct FilterLayer;
    struct KeptDrawing;
    struct ChildMark;
    // An opaque box above the node being drawn, device pixels, and the
    // child of the container being drawn that paints it.
    struct Cover {
        Box box;
        const DisplayObject* owner;
    };

    void composite(const Stage& stage, cairo_surface_t* target);
    void renderChildren(cairo_t* cr, const DisplayObject& node, const State& state);
    void renderChild(cairo_t* cr, const DisplayObject& node, const State& state);
    void renderBody(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha, const Box& clip,
                    bool exactClip);
    void drawOwn(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha, const Box& clip);
    void renderLayer(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                     const Box& clip);
    SharedSurface cachedLayer(const DisplayObject& node, const cairo_matrix_t& m, int& x0, int& y0, int width,
                              int height);
    bool renderKept(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha, const Box& clip);
    void drawClipEdges(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha, const Box& clip,
                       const Box& outer, const Box& inner);
    SurfacePtr drawLayer(const DisplayObject& node, const cairo_matrix_t& m, int x0, int y0, int width, int height,
                         SurfacePtr* unfiltered);
    void drawLayerBody(cairo_surface_t* surface, const DisplayObject& node, const cairo_matrix_t& m, int x0, int y0,
                       const Box& area);
    void filterPixels(cairo_surface_t* surface, const DisplayObject& node) const;
    std::vector<ChildMark> childMarks(const DisplayObject& node, const cairo_matrix_t& m, int x0, int y0) const;
    SharedSurface refilterChanged(const DisplayObject& node, const cairo_matrix_t& m, int x0, int y0, int width,
                                  int height, FilterLayer& layer);
    bool covered(const Box& deviceBox) const;
    bool outsideDamage(const Box& deviceBox) const;
    void prune();

    RenderCache& cache_;
    bool caching_ = true;
    double filterScale_ = 1;
    uint64_t pass_ = 0;
    uint64_t layerRenders_ = 0;
    uint64_t layerPartRenders_ = 0;
    uint64_t coveredNodes_ = 0;
    bool settling_ = false;
    int layerDepth_ = 0;  // inside drawLayer: device pixels are the layer's
    std::vector<Cover> covers_;
    DamageTracker tracker_;
    DamageRegion damage_;
    bool partial_ = false;  // this pass draws only inside damage_
    std::unordered_map<const DisplayObject*, std::unique_ptr<FilterLayer>> layers_;
    std::unordered_map<const DisplayObject*, std::unique_ptr<KeptDrawing>> kept_;
};

}  // namespace platform
