#pragma once
// The geometry the renderer and its damage tracking share: which nodes
// need a layer of their own, what a node may paint and where, and what it
// covers wholly. Device boxes are in the pixels of the surface drawn into.

#include <cairo.h>

#include "platform/display/Box.hpp"

namespace platform {

class ColorTransform;
class DisplayObject;

namespace render {

// Whether the transform changes colours beyond the alpha multiplier.
bool tints(const ColorTransform& c);
// Filtered and tinted nodes are drawn into a layer of their own first.
bool needsLayer(const DisplayObject& node);
// An alpha as drawn: clamped to 0..1, NaN as 1.
double opacity(double alpha);
bool axisAligned(const cairo_matrix_t& m);

// The whole device pixels inside a box: those an opaque fill of it paints
// fully, whatever its edges' anti-aliasing.
Box wholePixelsOf(const Box& b);
// The smallest box of whole pixels around b.
Box pixelsAround(const Box& b);
bool encloses(const Box& outer, const Box& inner);
double area(const Box& b);

// How far the node's filters together move a change of its pixels, in
// device pixels at filterScale: each filter spreads what the one before it
// gave, so the reaches add up.
int filterReach(const DisplayObject& node, double filterScale);
// The device box that the node and its shown children may paint when drawn
// under `parent`: content with a pixel of anti-aliasing, clips, and the
// room of every filter on the way down.
Box paintedBounds(const DisplayObject& node, const cairo_matrix_t& parent, double filterScale);
// The largest device box that the node, drawn under `parent` at `alpha`,
// paints wholly opaque: its own opaque content or that of a node at any
// depth below it.
Box coverOf(const DisplayObject& node, const cairo_matrix_t& parent, double alpha);

}  // namespace render
}  // namespace platform
