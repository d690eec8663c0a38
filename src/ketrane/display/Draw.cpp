/*
 * Puts filled figures onto a vector drawing surface and wraps surfaces or pixel images in display
 * objects. Each filling helper opens its fill, adds the figure and ends the fill itself, whereas
 * gridLines draws with whatever line style the surface already has. The rect overload that takes a
 * Value finds the target's real kind at run time and does its drawing through the Graphics
 * overload.
 */
#include "ketrane/display/Draw.hpp"

#include <cmath>
#include <numbers>

#include "platform/core/Reflection.hpp"

namespace ketrane::display {

using platform::Graphics;
using platform::make;

void Draw::sector(Graphics& g, double startAngle, double endAngle, uint32_t color, double r, double x, double y,
                  double alpha) {
    g.beginFill(color, alpha);
    g.moveTo(x, y);
    if (std::abs(endAngle) > 360) endAngle = 360;
    // The arc is a polyline with a point at every whole degree: 0 to 90 gives 91 points, and an
    // end of 90.5 also stops at 90. A start above the end adds no arc point.
    for (double a = std::trunc(startAngle); a <= endAngle; a += 1) {
        double rad = a / 180 * std::numbers::pi;
        g.lineTo(x + r * std::cos(rad), y + r * std::sin(rad));
    }
    if (endAngle != 360) g.lineTo(x, y);
    g.endFill();
}

std::shared_ptr<platform::Sprite> Draw::getSprite(const DrawFunction& drawFun) {
    auto sprite = make<platform::Sprite>();
    if (drawFun) drawFun(*sprite->graphics());
    return sprite;
}

std::shared_ptr<platform::Shape> Draw::getShape(const DrawFunction& drawFun) {
    auto shape = make<platform::Shape>();
    if (drawFun) drawFun(*shape->graphics());
    return shape;
}

void Draw::ellipse(Graphics& g, double x, double y, double width, double height, uint32_t color) {
    g.beginFill(color);
    g.drawEllipse(x, y, width, height);
    g.endFill();
}

void Draw::cirlce(Graphics& g, double x, double y, double radius, uint32_t color) {
    g.beginFill(color);
    g.drawCircle(x, y, radius);
    g.endFill();
}

std::shared_ptr<platform::Sprite> Draw::getBoxSp(double width, double height, uint32_t rgb, double alpha) {
    auto sprite = make<platform::Sprite>();
    rect(*sprite->graphics(), 0, 0, width, height, rgb, alpha);
    return sprite;
}

Graphics& Draw::drawGraphics(Graphics& g, const DrawFunction& fun, uint32_t rgb) {
    // The fill is open while fun runs, so fun needs only to add figures; without fun nothing is
    // drawn.
    g.beginFill(rgb);
    if (fun) fun(g);
    g.endFill();
    return g;
}

void Draw::rect(Graphics& g, double x, double y, double width, double height, uint32_t rgb, double alpha) {
    g.beginFill(rgb, alpha);
    g.drawRect(x, y, width, height);
    g.endFill();
}

void Draw::rect(const platform::Value& target, double x, double y, double width, double height, uint32_t rgb,
                double alpha) {
    if (!target.isInstance()) return;
    const auto& instance = target.asInstance();
    if (auto sprite = std::dynamic_pointer_cast<platform::Sprite>(instance)) {
        rect(*sprite->graphics(), x, y, width, height, rgb, alpha);
        return;
    }
    if (auto shape = std::dynamic_pointer_cast<platform::Shape>(instance)) {
        rect(*shape->graphics(), x, y, width, height, rgb, alpha);
        return;
    }
    if (auto graphics = std::dynamic_pointer_cast<Graphics>(instance)) {
        rect(*graphics, x, y, width, height, rgb, alpha);
        return;
    }
    // A Bitmap is painted through the image it shows, so its own position and scale play no part,
    // and everything that shares that image gets the rectangle too.
    std::shared_ptr<platform::BitmapData> pixels = std::dynamic_pointer_cast<platform::BitmapData>(instance);
    if (!pixels)
        if (auto shown = std::dynamic_pointer_cast<platform::Bitmap>(instance)) pixels = shown->bitmapData();
    if (!pixels) return;
    auto temporary = make<platform::Shape>();
    rect(*temporary->graphics(), x, y, width, height, rgb, alpha);
    pixels->draw(*temporary);
}

bool Draw::gridLines(Graphics* g, uint32_t cols, uint32_t rows, double cellWidth, double cellHeight, double startX,
                     double startY) {
    if (!g) return false;
    const double w = cols * cellWidth, h = rows * cellHeight;
    for (uint32_t r = 0; r <= rows; ++r) {
        g->moveTo(startX, startY + r * cellHeight);
        g->lineTo(startX + w, startY + r * cellHeight);
    }
    for (uint32_t c = 0; c <= cols; ++c) {
        g->moveTo(startX + c * cellWidth, startY);
        g->lineTo(startX + c * cellWidth, startY + h);
    }
    return true;
}

std::shared_ptr<platform::Bitmap> Draw::bitmap(const std::shared_ptr<platform::BitmapData>& bmd, double scale,
                                               double x, double y) {
    auto shown = make<platform::Bitmap>(bmd);
    shown->setScaleX(scale);
    shown->setScaleY(scale);
    // The position counts in unscaled image pixels: x 10 at scale 2 puts the bitmap at 20.
    shown->setX(x * scale);
    shown->setY(y * scale);
    return shown;
}

std::shared_ptr<platform::Sprite> Draw::spriteBmp(const std::shared_ptr<platform::BitmapData>& bmd, double scale,
                                                  double x, double y) {
    auto sprite = make<platform::Sprite>();
    // The offset goes to the bitmap inside, so the sprite's own position stays free for the
    // caller.
    sprite->addChild(bitmap(bmd, scale, x, y));
    return sprite;
}

}  // namespace ketrane::display
