#pragma once
// Simple filled figures on the platform's vector drawing, and pixel images
// wrapped in display objects. Colours are 0xRRGGBB, red by default; angles
// in degrees, clockwise on screen.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Value.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Graphics.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/pixels/BitmapData.hpp"

namespace ketrane::display {

class Draw {
public:
    static constexpr uint32_t RED = 0xFF0000;
    using DrawFunction = std::function<void(platform::Graphics&)>;

    // A filled circular sector around (x, y); an end beyond ±360 is 360, and
    // a full turn is not closed back to the centre.
    static void sector(platform::Graphics& graphics, double startAngle = 0, double endAngle = 90,
                       uint32_t color = RED, double r = 100, double x = 0, double y = 0, double alpha = 1);
    // A new sprite or shape, drawn by the function when one is given.
    static std::shared_ptr<platform::Sprite> getSprite(const DrawFunction& drawFun = nullptr);
    static std::shared_ptr<platform::Shape> getShape(const DrawFunction& drawFun = nullptr);
    static void ellipse(platform::Graphics& graphics, double x, double y, double width, double height,
                        uint32_t color = RED);
    static void cirlce(platform::Graphics& graphics, double x, double y, double radius, uint32_t color = RED);
    // A sprite holding one filled rectangle from (0, 0).
    static std::shared_ptr<platform::Sprite> getBoxSp(double width = 100, double height = 100, uint32_t rgb = RED,
                                                       double alpha = 1);
    // An opaque fill of rgb around one drawing operation.
    static platform::Graphics& drawGraphics(platform::Graphics& graphics, const DrawFunction& fun,
                                            uint32_t rgb = RED);
    // A filled rectangle in the target: vector drawing for a display object
    // with a drawing surface or a surface itself, painted pixels for a pixel
    // image or a bitmap display; nothing for null or any other kind.
    static void rect(const platform::Value& target, double x = 0, double y = 0, double width = 100,
                     double height = 100, uint32_t rgb = RED, double alpha = 1);
    static void rect(platform::Graphics& graphics, double x = 0, double y = 0, double width = 100,
                     double height = 100, uint32_t rgb = RED, double alpha = 1);
    // Lines of a grid of cols × rows cells in the surface's line style;
    // false without a surface.
    static bool gridLines(platform::Graphics* graphics, uint32_t cols = 10, uint32_t rows = 8, double cellWidth = 10,
                          double cellHeight = 10, double startX = 0, double startY = 0);
    // The image scaled by `scale`, placed at (x × scale, y × scale).
    static std::shared_ptr<platform::Bitmap> bitmap(const std::shared_ptr<platform::BitmapData>& bmd,
                                                    double scale = 1, double x = 0, double y = 0);
    static std::shared_ptr<platform::Sprite> spriteBmp(const std::shared_ptr<platform::BitmapData>& bmd,
                                                       double scale = 1, double x = 0, double y = 0);
};

}  // namespace ketrane::display
