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
// changes, so moving or fading a filtered node costs one plain copy.
// A childless node whose drawing fills with a bitmap is kept, once it has
// been drawn twice alike, as its device pixels cut to the visible area, and
// is copied until its look, transform, alpha or the visible area change.
// What lies outside the visible area is skipped.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/display/Box.hpp"

namespace platform {

class ColorTransform;
class DisplayObject;
class Stage;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Composites the stage onto the surface (the size of the stage's
    // window), after filling it with the stage colour.
    void renderStage(const Stage& stage, cairo_surface_t* target);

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

private:
    struct State {
        cairo_matrix_t parent;
        double alpha;
        Box clip;  // device pixels
    };
    struct Layer;

    void renderChild(cairo_t* cr, const DisplayObject& node, const State& state);
    void renderBody(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha, const Box& clip);
    void drawOwn(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha, const Box& clip);
    void renderLayer(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                     const Box& clip);
    bool renderKept(cairo_t* cr, const DisplayObject& node, const cairo_matrix_t& m, double alpha,
                    const Box& clip);
    cairo_surface_t* drawLayer(const DisplayObject& node, const cairo_matrix_t& m, int x0, int y0, int width,
                               int height);
    void pruneLayers();

    bool caching_ = true;
    double filterScale_ = 1;
    uint64_t pass_ = 0;
    uint64_t layerRenders_ = 0;
    int layerDepth_ = 0;  // inside drawLayer: device pixels are the layer's
    std::unordered_map<const DisplayObject*, std::unique_ptr<Layer>> layers_;
};

}  // namespace platform
