// A frame like the game's, composited through the display tree and drawn
// with direct cairo and pango calls, at 1136 × 640 and 1920 × 1080; the
// display filters on a full layer; and the making of the ground texture.
//
// The scene is built as deep as the game's: stage → screen → game layer →
// space → ground, members and tags (the ground three containers down);
// screen → night mask; screen → ui layer → story panel and buttons. The
// ground is a 3000 × 3000 fill of the 600 × 600 texture, repeated, enlarged
// 5 times and unsmoothed, in a game layer scaled to the stage; fifteen small
// pixel-art bitmaps bob every frame; ten name tags; a half-transparent
// full-stage night mask; a full-stage story panel with twenty lines of
// Chinese text; two buttons with drop shadows.
//
// How each baseline is made. "direct" draws the same frame by hand with
// cairo and pango, whole, each frame, keeping what the tree keeps between
// frames (the two shadowed buttons, the ground's device pixels, the scaled
// pictures, the text layouts), so it pays for compositing, not for making
// those again. "direct_visible" draws only what the story frame shows (the
// panel, its text, the buttons): the floor for a renderer that leaves out
// what is covered. Neither draws only what changed: the tree does, and its
// figure is the one to watch.
//   story    the story-panel frame (members bob under it): the tree; what shows, directly
//   field    the panel hidden: the tree; drawn directly
//   moving   everything moves each frame (the field scrolls, so its pixels
//            cannot be kept): the tree; drawn directly
//   text     a full-stage panel with a drop shadow whose text changes every
//            frame, through the tree
//   drift    a shadowed panel moving by a quarter pixel a frame, through the tree
//   *_paced  the same frames 16.7 ms apart, as a window runs them: caches are
//            cold again by then, so a frame costs more than back to back
// Filters run on a 1136 × 640 layer: an opaque panel with a translucent
// disc, the panel at alpha 0.8, and alpha noise.
// Goals (medians, one core): the story frame at most 1.3 × what shows, the
// tree at most 1.1 × direct when everything moves; a drop shadow under
// 1.5 ms over translucent content; the text frame at 1920 × 1080 under 2 ms.
//
// Flags beside Google Benchmark's: --shots=DIR writes frames there. Runs are
// interleaved unless --benchmark_enable_random_interleaving is given.

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/pixels/BitmapFilter.hpp"
#include "platform/pixels/CairoHandles.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "platform/display/Filters.hpp"
#include "platform/pixels/Matrix.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/text/TextField.hpp"
#include "platform/text/TextFormat.hpp"

namespace {

using namespace platform;

constexpr double DESIGN_W = 1136, DESIGN_H = 640;
constexpr int SPRITES = 15, TAGS = 10, PANEL_LINES = 20;
const char* const FONT = "微软雅黑, WenQuanYi Micro Hei";
const char* const DIRECT_FONT = "WenQuanYi Micro Hei";

const char* const NAMES[TAGS] = {"原始人",   "火焰守护者", "猎人阿山", "长毛",   "石斧",
                                 "冬夜行者", "小雪",       "老树根",   "雪中狼", "篝火旁的人"};

std::string panelText() {
    std::string text;
    for (int i = 0; i < PANEL_LINES; ++i) {
        if (i) text += "\n";
        text += "第" + std::to_string(i + 1) + "天：部落的人们围着篝火取暖，猎人带回了十个食物。";
    }
    return text;
}

// --- The pictures -------------------------------------------------------------

std::shared_ptr<BitmapData> makeGround(int32_t seed) {
    // base stays opaque white until the multiply darkens it through copy. copy then serves a
    // second time for the grain, so the multiply has to read the blotches before noise rewrites
    // them. The grain's own seed stays 123, so only the Perlin step varies with seed.
    auto base = make<BitmapData>(600, 600, true, 0xFFFFFFFF);
    auto copy = base->clone();
    Rectangle all(0, 0, 600, 600);
    Point origin(0, 0);
    copy->perlinNoise(150, 150, 5, seed, true, true, BitmapData::RED | BitmapData::GREEN | BitmapData::BLUE, true);
    copy->threshold(*copy, all, origin, "<=", 0xFF90FFFF, 0x00000000);
    copy->applyFilter(*copy, all, origin, BlurFilter(6, 3, 3));
    copy->colorTransform(all, ColorTransform(1, 1, 1, 0.7));
    base->draw(*copy, nullptr, nullptr, BlendMode::Multiply);
    copy->noise(123, 0, 48, BitmapData::RED | BitmapData::GREEN | BitmapData::BLUE, true);
    base->draw(*copy, nullptr, nullptr, BlendMode::Subtract);
    return base;
}

// A 24 × 24 pixel-art figure: a body, a head, two eyes.
std::shared_ptr<BitmapData> makePixelArt(uint32_t body) {
    auto bmd = make<BitmapData>(24, 24, true, 0);
    // The body colour comes without alpha and is made opaque here; the rest of the picture stays
    // transparent, so the ground shows around the figure. The head is painted second because its
    // last row, 8, is also the body's first.
    bmd->fillRect(Rectangle(6, 8, 12, 14), 0xFF000000 | body);
    bmd->fillRect(Rectangle(8, 1, 8, 8), 0xFFE8B890);
    bmd->setPixel32(10, 4, 0xFF000000);
    bmd->setPixel32(13, 4, 0xFF000000);
    return bmd;
}

// Gives both scenes their positions, so the tree and the direct code work from the same numbers. f
// fits the design size into the stage and the offsets centre it; s sizes the panel text and the
// buttons. At 1920 × 1080, f is min(1.690, 1.6875) = 1.6875, so the field is 1917 wide with
// offsetX 1.5 and offsetY 0, and s is 1080 / 768 = 1.40625.
struct Layout {
    // Members are set in the order declared here, and offsetX and offsetY read f, so f has to
    // stand before them.
    double width, height, f, s, offsetX, offsetY;
    explicit Layout(int w, int h)
        : width(w), height(h), f(std::min(w / DESIGN_W, h / DESIGN_H)), s(std::min(w, h) / 768.0),
          offsetX((w - DESIGN_W * f) / 2), offsetY((h - DESIGN_H * f) / 2) {}
    double spriteX(int i) const { return 120 + (i % 5) * 200; }
    // A sawtooth of ten frames: the shift is 0 to 9 times 0.16 units, and 3 * i puts the sprites
    // out of step. Sprite 7 sits in row 1 and at frame 0 has (0 + 21) % 10 = 1, so its y is
    // 300.16.
    double spriteY(int i, int frame) const { return 150 + (i / 5) * 150 + 8 * ((frame + 3 * i) % 10) * 0.02; }
    double buttonW() const { return 200 * s; }
    double buttonH() const { return 60 * s; }
    double buttonX(int i) const { return width / 2 - buttonW() / 2 + (i ? 1 : -1) * 150 * s; }
    double buttonY() const { return height - buttonH() - 20; }
    // When everything moves: the field scrolls and the buttons slide.
    static double scroll(int frame) { return frame % 50; }
    // Counts stage pixels, while scroll counts design units and is multiplied by f where it is
    // used. Both wrap, so positions stay in range however many frames a benchmark runs.
    static double slide(int frame) { return frame % 20; }
};

// --- The scene through the display tree --------------------------------------

std::shared_ptr<TextField> textField(const std::string& text, double size, uint32_t color, double width,
                                     double height) {
    // Serves the tags, the story, the changing line and the button labels alike, so all of them
    // are centred and wrapped within the given width.
    auto tf = make<TextField>();
    auto format = make<TextFormat>();
    format->font = FONT;
    format->size = size;
    format->color = color;
    format->align = TextAlign::Center;
    tf->setDefaultTextFormat(format);
    tf->setWordWrap(true);
    tf->setMultiline(true);
    tf->setWidth(width);
    tf->setHeight(height);
    tf->setText(text);
    return tf;
}

std::shared_ptr<Sprite> button(const Layout& l, const std::string& label) {
    auto b = make<Sprite>();
    auto skin = make<Shape>();
    skin->graphics()->lineStyle(1, 0);
    skin->graphics()->beginFill(0xFFFFFF);
    skin->graphics()->drawRoundRect(0, 0, 40, 40, 10);
    // The skin is drawn 40 × 40 and then stretched. The 9-slice grid leaves 10 units at each edge
    // unstretched, so the corners keep their shape.
    skin->setScale9Grid(make<Rectangle>(10, 10, 20, 20));
    skin->setWidth(l.buttonW());
    skin->setHeight(l.buttonH());
    b->addChild(skin);
    auto text = textField(label, 24 * l.s, 0, l.buttonW(), l.buttonH());
    // The 4 allows for a 2-unit inset above and below the text; buttonFace centres its label by
    // the same sum.
    text->setY((l.buttonH() - text->textHeight() - 4) / 2);
    b->addChild(text);
    b->setFilters({make<DropShadowFilter>(4, 45, 0, 0.8, 5, 5)});
    return b;
}

struct TreeScene {
    std::unique_ptr<MainLoop> loop;
    // Not owned: loop owns the backend, so this pointer is good only as long as loop lives.
    HeadlessBackend* backend = nullptr;
    std::shared_ptr<Sprite> gameLayer;
    std::vector<std::shared_ptr<Bitmap>> sprites;
    std::vector<std::shared_ptr<TextField>> tags;
    std::vector<std::shared_ptr<Sprite>> buttons;
    std::shared_ptr<DisplayObject> mask, panel;
    int frame = 0;

    TreeScene(const Layout& l, const std::shared_ptr<BitmapData>& ground,
              const std::vector<std::shared_ptr<BitmapData>>& art) {
        auto owned = std::make_unique<HeadlessBackend>();
        backend = owned.get();
        loop = std::make_unique<MainLoop>(std::move(owned), int(l.width), int(l.height));
        Stage& stage = *loop->stage();
        stage.setScaleMode(Stage::NO_SCALE);
        stage.setAlign("TL");

        auto screen = make<Sprite>();
        gameLayer = make<Sprite>();
        gameLayer->setScaleX(l.f), gameLayer->setScaleY(l.f);
        gameLayer->setX(l.offsetX), gameLayer->setY(l.offsetY);
        auto space = make<Sprite>();
        gameLayer->addChild(space);
        auto field = make<Shape>();
        Matrix enlarge(5, 0, 0, 5, 0, 0);
        field->graphics()->beginBitmapFill(ground, &enlarge, true, false);
        field->graphics()->drawRect(0, 0, 3000, 3000);
        field->setX(-1000), field->setY(-1000);
        space->addChild(field);
        for (int i = 0; i < SPRITES; ++i) {
            auto bmp = make<Bitmap>(art[size_t(i) % art.size()]);
            bmp->setScaleX(i % 3 ? 2 : 3), bmp->setScaleY(i % 3 ? 2 : 3);
            bmp->setX(l.spriteX(i)), bmp->setY(l.spriteY(i, 0));
            space->addChild(bmp);
            sprites.push_back(bmp);
        }
        for (int i = 0; i < TAGS; ++i) {
            auto tag = textField(NAMES[i], 18, 0, 120, 30);
            tag->setX(l.spriteX(i) - 60 + 24), tag->setY(l.spriteY(i, 0) - 40);
            space->addChild(tag);
            tags.push_back(tag);
        }
        screen->addChild(gameLayer);
        stage.addChild(screen);

        auto night = make<Shape>();
        night->graphics()->beginFill(0, 0.6);
        night->graphics()->drawRect(0, 0, l.width, l.height);
        screen->addChild(night);
        mask = night;
        auto ui = make<Sprite>();
        screen->addChild(ui);

        auto board = make<Sprite>();
        board->graphics()->beginFill(0);
        board->graphics()->drawRect(0, 0, l.width, l.height);
        panel = board;
        auto story = textField(panelText(), 20 * l.s, 0xFFFFFF, l.width - 400 * l.s, l.height - 200 * l.s);
        story->setX(200 * l.s), story->setY(40 * l.s);
        board->addChild(story);
        ui->addChild(board);

        for (int i = 0; i < 2; ++i) {
            auto b = button(l, i ? "继续" : "再见");
            b->setX(l.buttonX(i)), b->setY(l.buttonY());
            ui->addChild(b);
            buttons.push_back(b);
        }
    }

    // The members bob; the frame is composited (it changed).
    void draw(const Layout& l) {
        // frame rises before use, so the first draw shows frame 1. DirectScene counts the same
        // way, which keeps the two in step when they are drawn in turn.
        ++frame;
        for (int i = 0; i < SPRITES; ++i) sprites[size_t(i)]->setY(l.spriteY(i, frame));
        loop->runFrame();
    }
    void drawMoving(const Layout& l) {
        ++frame;
        gameLayer->setX(l.offsetX - Layout::scroll(frame) * l.f);
        for (int i = 0; i < SPRITES; ++i) sprites[size_t(i)]->setY(l.spriteY(i, frame));
        for (int i = 0; i < 2; ++i) buttons[size_t(i)]->setX(l.buttonX(i) + Layout::slide(frame));
        loop->runFrame();
    }
};

// --- The same scene with direct calls ----------------------------------------

PangoLayout* directLayout(cairo_t* cr, const std::string& text, double size, double width) {
    // The caller owns the layout and must release it with g_object_unref. The font size is set as
    // absolute, so it counts device units and not points. The layout keeps its own copy of the
    // font description, which can therefore be freed at once. The width gives up 4 units, 2 for
    // each side, and text() adds the left 2 back as an offset.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string(DIRECT_FONT);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, static_cast<int>((width - 4) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

// Drawn with cairo and pango alone, keeping what the tree keeps: the
// buttons with their shadows, the ground's device pixels, the pictures
// scaled, the text layouts.
struct DirectScene {
    // Held by reference, so the Layout must outlive this scene. In registerFrames the lambdas for
    // the tree share its ownership and stay registered as long as those that draw this scene.
    const Layout& l;
    SurfacePtr surface;
    CairoPtr cr;
    std::shared_ptr<BitmapData> ground;
    std::vector<SurfacePtr> scaledArt;  // per picture and scale (2, 3)
    std::vector<PangoLayout*> tags;
    PangoLayout* story;
    PangoLayout* labels[2];
    SurfacePtr shadowed[2];
    FilterMargin margin;
    SurfacePtr groundPixels;  // the field's device pixels, frame-sized
    int frame = 0;

    DirectScene(const Layout& layout, std::shared_ptr<BitmapData> g, const std::vector<std::shared_ptr<BitmapData>>& art)
        : l(layout), surface(imageSurface(int(l.width), int(l.height))), cr(cairo_create(surface.get())),
          ground(std::move(g)) {
        for (int i = 0; i < TAGS; ++i) tags.push_back(directLayout(cr.get(), NAMES[i], 18, 120));
        story = directLayout(cr.get(), panelText(), 20 * l.s, l.width - 400 * l.s);
        labels[0] = directLayout(cr.get(), "再见", 24 * l.s, l.buttonW());
        labels[1] = directLayout(cr.get(), "继续", 24 * l.s, l.buttonW());
        for (const auto& a : art)
            for (int k : {2, 3}) scaledArt.push_back(scaled(*a, k));
        // margin and labels have to be ready before shadowedButton runs: it sizes its layer from
        // the one and draws the other through buttonFace.
        margin = DropShadowFilter(4, 45, 0, 0.8, 5, 5).margin();
        for (int i = 0; i < 2; ++i) shadowed[i] = shadowedButton(i);
        groundPixels = imageSurface(int(l.width), int(l.height));
        CairoPtr g2(cairo_create(groundPixels.get()));
        paintGround(g2.get(), 0);
    }
    ~DirectScene() {
        for (auto* t : tags) g_object_unref(t);
        g_object_unref(story);
        for (auto* t : labels) g_object_unref(t);
    }

    SurfacePtr scaled(const BitmapData& image, int k) const {
        SurfacePtr copy = imageSurface(image.width() * k, image.height() * k);
        CairoPtr c(cairo_create(copy.get()));
        cairo_scale(c.get(), k, k);
        cairo_set_source_surface(c.get(), image.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(c.get()), CAIRO_FILTER_NEAREST);
        cairo_set_operator(c.get(), CAIRO_OPERATOR_SOURCE);
        cairo_paint(c.get());
        return copy;
    }

    void text(PangoLayout* layout, double x, double y, double r, double g, double b) {
        // The 2-unit offset pairs with the 4 units directLayout takes off the width. It follows
        // the current matrix, so for the tags in field it counts design units.
        cairo_move_to(cr.get(), x + 2, y + 2);
        cairo_set_source_rgb(cr.get(), r, g, b);
        pango_cairo_show_layout(cr.get(), layout);
    }

    void buttonFace(cairo_t* c, int i) {
        // r is half of the 10 that button() passes as its corner size. The arcs run clockwise from
        // the top right, and cairo joins them with straight lines. The fill keeps the path for the
        // outline, and the black set for the outline also colours the label drawn after it.
        double w = l.buttonW(), h = l.buttonH(), r = 5;
        cairo_new_sub_path(c);
        cairo_arc(c, w - r, r, r, -std::numbers::pi / 2, 0);
        cairo_arc(c, w - r, h - r, r, 0, std::numbers::pi / 2);
        cairo_arc(c, r, h - r, r, std::numbers::pi / 2, std::numbers::pi);
        cairo_arc(c, r, r, r, std::numbers::pi, 1.5 * std::numbers::pi);
        cairo_close_path(c);
        cairo_set_source_rgb(c, 1, 1, 1);
        cairo_fill_preserve(c);
        cairo_set_source_rgb(c, 0, 0, 0);
        cairo_set_line_width(c, 1);
        cairo_stroke(c);
        int lw, lh;
        pango_layout_get_pixel_size(labels[i], &lw, &lh);
        cairo_move_to(c, 2, (h - lh - 4) / 2 + 2);
        pango_cairo_show_layout(c, labels[i]);
    }

    // The button drawn apart, its silhouette blurred and offset under it.
    SurfacePtr shadowedButton(int i) {
        // Room for the face rounded up, one more pixel for the half-pixel shift, and the shadow's
        // margins. At 1136 × 640 the face is 166.7 wide, which gives 168 before the margins.
        int w = int(std::ceil(l.buttonW())) + 1 + margin.left + margin.right;
        int h = int(std::ceil(l.buttonH())) + 1 + margin.top + margin.bottom;
        SurfacePtr layer = imageSurface(w, h);
        CairoPtr c(cairo_create(layer.get()));
        // The half pixel puts the middle of the 1-wide outline in the middle of a pixel, so its
        // left and top edges fill one pixel instead of half covering two.
        cairo_translate(c.get(), margin.left + 0.5, margin.top + 0.5);
        buttonFace(c.get(), i);
        c.reset();
        DropShadowFilter(4, 45, 0, 0.8, 5, 5).apply(layer.get());
        return layer;
    }

    void paintGround(cairo_t* c, double scroll) {
        cairo_save(c);
        cairo_translate(c, l.offsetX - scroll * l.f, l.offsetY);
        cairo_scale(c, l.f, l.f);
        PatternPtr fill(cairo_pattern_create_for_surface(ground->surface()));
        cairo_matrix_t m;
        // A cairo pattern matrix maps from user space to the picture, so 0.2 enlarges 5 times; the
        // Matrix in TreeScene runs the other way and holds 5.
        cairo_matrix_init_scale(&m, 0.2, 0.2);
        cairo_pattern_set_matrix(fill.get(), &m);
        cairo_pattern_set_extend(fill.get(), CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(fill.get(), CAIRO_FILTER_NEAREST);
        cairo_rectangle(c, -1000, -1000, 3000, 3000);
        cairo_set_source(c, fill.get());
        cairo_fill(c);
        cairo_restore(c);
    }

    void field(double scroll) {
        // An unscrolled field copies the kept pixels; at another offset the ground has to be
        // painted afresh. In drawMoving the scroll is 0 on one frame in fifty, and that frame
        // takes the copy.
        if (scroll == 0) {
            cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr.get(), groundPixels.get(), 0, 0);
            cairo_paint(cr.get());
            // Back to OVER, since the sprites, the tags and the shade below are blended with what
            // is there.
            cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
        } else {
            paintGround(cr.get(), scroll);
        }
        cairo_save(cr.get());
        cairo_translate(cr.get(), l.offsetX - scroll * l.f, l.offsetY);
        cairo_scale(cr.get(), l.f, l.f);
        for (int i = 0; i < SPRITES; ++i) {
            const int k = i % 3 ? 2 : 3;
            // scaledArt holds each picture doubled, then tripled, and the index relies on exactly
            // three pictures. Sprite 3 has k = 3 and gives 0 * 2 + 1 = 1, the first picture
            // tripled; sprite 4 gives 1 * 2 + 0 = 2, the second doubled.
            cairo_surface_t* art = scaledArt[size_t(i) % 3 * 2 + (k == 3)].get();
            // Whole device pixels, as the tree places them.
            double x = l.spriteX(i), y = l.spriteY(i, frame);
            // Turns the design position into device pixels. The picture is then set under an
            // identity matrix at a rounded spot, so it is copied without resampling; the inner
            // restore brings the field's matrix back for the next sprite.
            cairo_user_to_device(cr.get(), &x, &y);
            cairo_save(cr.get());
            cairo_identity_matrix(cr.get());
            cairo_set_source_surface(cr.get(), art, std::round(x), std::round(y));
            cairo_paint(cr.get());
            cairo_restore(cr.get());
        }
        for (int i = 0; i < TAGS; ++i) text(tags[size_t(i)], l.spriteX(i) - 60 + 24, l.spriteY(i, 0) - 40, 0, 0, 0);
        cairo_restore(cr.get());
        cairo_set_source_rgba(cr.get(), 0, 0, 0, 0.6);
        cairo_paint(cr.get());
    }

    void storyPanel() {
        // Opaque black over the whole surface hides what field painted, so drawStory and
        // drawStoryVisible end with the same picture and differ only in the work done.
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_paint(cr.get());
        text(story, 200 * l.s, 40 * l.s, 1, 1, 1);
    }

    void buttonsAt(double slide) {
        for (int i = 0; i < 2; ++i) {
            // Whole pixels, so the kept layer is copied without resampling. The margin is taken
            // off because the face lies that far inside its layer.
            cairo_set_source_surface(cr.get(), shadowed[i].get(), std::floor(l.buttonX(i) + slide) - margin.left,
                                     std::floor(l.buttonY()) - margin.top);
            cairo_paint(cr.get());
        }
    }

    void finish() { cairo_surface_flush(surface.get()); }

    // Only what the story frame shows.
    void drawStoryVisible() {
        ++frame;
        storyPanel();
        buttonsAt(0);
        finish();
    }
    void drawField() {
        ++frame;
        field(0);
        buttonsAt(0);
        finish();
    }
    void drawMoving() {
        ++frame;
        field(Layout::scroll(frame));
        buttonsAt(Layout::slide(frame));
        finish();
    }
};

// --- Filters and filtered panels ---------------------------------------------

// A layer of the stage's size holding a panel with a margin around it.
SurfacePtr panelLayer(int w, int h) {
    SurfacePtr layer = imageSurface(w, h);
    CairoPtr c(cairo_create(layer.get()));
    cairo_set_source_rgba(c.get(), 0.8, 0.7, 0.5, 1);
    cairo_rectangle(c.get(), 40, 40, w - 80, h - 80);
    cairo_fill(c.get());
    cairo_set_source_rgba(c.get(), 0.2, 0.3, 0.4, 0.5);
    cairo_arc(c.get(), w / 2.0, h / 2.0, h / 3.0, 0, 2 * std::numbers::pi);
    cairo_fill(c.get());
    return layer;
}

// The panel at alpha 0.8: every pixel of it blends with its shadow.
SurfacePtr translucentPanelLayer(int w, int h) {
    SurfacePtr opaque = panelLayer(w, h), layer = imageSurface(w, h);
    CairoPtr c(cairo_create(layer.get()));
    cairo_set_source_surface(c.get(), opaque.get(), 0, 0);
    cairo_paint_with_alpha(c.get(), 0.8);
    return layer;
}

// Random alpha (and colour) in every pixel: nothing to skip.
SurfacePtr alphaNoiseLayer(int w, int h) {
    auto noise = make<BitmapData>(w, h, true, 0);
    noise->noise(7, 0, 255, BitmapData::RED | BitmapData::GREEN | BitmapData::BLUE | BitmapData::ALPHA, false);
    SurfacePtr layer = imageSurface(w, h);
    CairoPtr c(cairo_create(layer.get()));
    cairo_set_source_surface(c.get(), noise->surface(), 0, 0);
    cairo_paint(c.get());
    return layer;
}

// A filter applied to a fresh copy of a layer each time.
void filterBench(benchmark::State& st, const BitmapFilter& filter, SurfacePtr (*makeLayer)(int, int)) {
    const int w = 1136, h = 640;
    SurfacePtr source = makeLayer(w, h), work = imageSurface(w, h);
    const size_t bytes = surfaceBytes(source.get());
    for (auto _ : st) {
        st.PauseTiming();
        std::memcpy(cairo_image_surface_get_data(work.get()), cairo_image_surface_get_data(source.get()), bytes);
        cairo_surface_mark_dirty(work.get());
        st.ResumeTiming();
        filter.apply(work.get());
        benchmark::ClobberMemory();
    }
}

// A full-stage panel with a shadow and a line of text that changes each frame.
struct TextPanelScene {
    std::unique_ptr<MainLoop> loop;
    std::shared_ptr<TextField> line;
    int frame = 0;
    explicit TextPanelScene(const Layout& l) {
        loop = std::make_unique<MainLoop>(std::make_unique<HeadlessBackend>(), int(l.width), int(l.height));
        Stage& stage = *loop->stage();
        stage.setScaleMode(Stage::NO_SCALE);
        stage.setAlign("TL");
        auto panel = make<Sprite>();
        panel->graphics()->beginFill(0x403020);
        panel->graphics()->drawRoundRect(20, 20, l.width - 40, l.height - 40, 30);
        auto story = textField(panelText(), 20 * l.s, 0xFFFFFF, l.width - 400 * l.s, l.height - 200 * l.s);
        story->setX(200 * l.s), story->setY(40 * l.s);
        panel->addChild(story);
        line = textField("", 24 * l.s, 0xFFE080, l.width - 400 * l.s, 40);
        line->setX(200 * l.s), line->setY(l.height - 120 * l.s);
        panel->addChild(line);
        panel->setFilters({make<DropShadowFilter>(4, 45, 0, 0.8, 5, 5)});
        stage.addChild(panel);
    }
    void draw() {
        // Counts 2 to 14, then 1, and so on: frame 13 gives 13 % 14 + 1 = 14 and frame 14 gives 1.
        // Two frames in a row never show the same text, so there is a change to draw each time.
        line->setText("第" + std::to_string(++frame % 14 + 1) + "天");
        loop->runFrame();
    }
};

// A shadowed panel drifting by a quarter pixel a frame, or by whole pixels.
struct DriftScene {
    std::unique_ptr<MainLoop> loop;
    std::shared_ptr<Sprite> panel;
    int frame = 0;
    explicit DriftScene(const Layout& l) {
        loop = std::make_unique<MainLoop>(std::make_unique<HeadlessBackend>(), int(l.width), int(l.height));
        Stage& stage = *loop->stage();
        stage.setScaleMode(Stage::NO_SCALE);
        stage.setAlign("TL");
        panel = make<Sprite>();
        panel->graphics()->beginFill(0x405060);
        panel->graphics()->drawRoundRect(0, 0, 600, 400, 30);
        panel->addChild(textField(panelText(), 18, 0xFFFFFF, 560, 380));
        panel->setFilters({make<BlurFilter>(6, 6, 2)});
        stage.addChild(panel);
    }
    void draw(double step) {
        // Runs from 100 up to, but not including, 300 and wraps. A step of 0.25 gives 100.25,
        // 100.5, 100.75, then 101, so three frames in four lie between pixels; a step of 1 stays
        // on whole ones.
        panel->setX(100 + std::fmod(++frame * step, 200.0));
        loop->runFrame();
    }
};

// --- Running and reporting -----------------------------------------------------

// Keeps the median of every benchmark, by name, for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The key is the name given at registration, without the suffixes for repetitions and time
        // that the console shows, so printReport can look it up. A median exists only for repeated
        // runs. The times are milliseconds because the benchmarks here are registered with that
        // unit.
        for (const auto& run : runs)
            if (run.aggregate_name == "median") medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;  // milliseconds
};

struct Size {
    int w, h;
    std::string tag() const { return std::to_string(w) + "x" + std::to_string(h); }
};

void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.2);
}

void add(const std::string& name, std::function<void()> frame) {
    // The lambda keeps its own copy of frame and with it the shared pointers to the scenes, so
    // they live on after registerFrames returns. The scenes are not reset between repetitions:
    // their frame counters run on.
    configure(benchmark::RegisterBenchmark(name.c_str(), [frame](benchmark::State& st) {
        for (auto _ : st) frame();
    }));
}

// The frame 16.7 ms after the one before, as a window paces them: in
// between, the machine runs other things and the caches go cold.
void addPaced(const std::string& name, std::function<void()> frame) {
    benchmark::RegisterBenchmark(name.c_str(), [frame](benchmark::State& st) {
        auto due = std::chrono::steady_clock::now();
        for (auto _ : st) {
            frame();
            st.PauseTiming();
            due += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(due);
            st.ResumeTiming();
        }
    })->Unit(benchmark::kMillisecond)->Iterations(60)->Repetitions(5)->ReportAggregatesOnly(true);
}

void writeShots(const std::string& dir, const Size& size, TreeScene& tree, DirectScene& direct, const Layout& l) {
    tree.draw(l);
    tree.backend->writePng(dir + "/frame_tree_" + size.tag() + ".png");
    direct.drawStoryVisible();
    cairo_surface_write_to_png(direct.surface.get(), (dir + "/frame_direct_" + size.tag() + ".png").c_str());
    tree.panel->setVisible(false);
    tree.draw(l);
    tree.backend->writePng(dir + "/frame_tree_field_" + size.tag() + ".png");
    direct.drawField();
    cairo_surface_write_to_png(direct.surface.get(), (dir + "/frame_direct_field_" + size.tag() + ".png").c_str());
    tree.panel->setVisible(true);
}

void registerFrames(const Size& size, const std::shared_ptr<BitmapData>& ground,
                    const std::vector<std::shared_ptr<BitmapData>>& art, const std::string& shots) {
    auto layout = std::make_shared<Layout>(size.w, size.h);
    auto tree = std::make_shared<TreeScene>(*layout, ground, art);
    auto direct = std::make_shared<DirectScene>(*layout, ground, art);
    auto field = std::make_shared<TreeScene>(*layout, ground, art);
    field->panel->setVisible(false);
    auto moving = std::make_shared<TreeScene>(*layout, ground, art);
    moving->panel->setVisible(false);
    auto textPanel = std::make_shared<TextPanelScene>(*layout);
    if (!shots.empty()) writeShots(shots, size, *tree, *direct, *layout);
    const std::string tag = "/" + size.tag();
    add("story/tree" + tag, [=] { tree->draw(*layout); });
    add("story/direct_visible" + tag, [=] { direct->drawStoryVisible(); });
    add("field/tree" + tag, [=] { field->draw(*layout); });
    add("field/direct" + tag, [=] { direct->drawField(); });
    add("moving/tree" + tag, [=] { moving->drawMoving(*layout); });
    add("moving/direct" + tag, [=] { direct->drawMoving(); });
    add("text/tree" + tag, [=] { textPanel->draw(); });
    addPaced("field/tree_paced" + tag, [=] { field->draw(*layout); });
    addPaced("field/direct_paced" + tag, [=] { direct->drawField(); });
    addPaced("story/tree_paced" + tag, [=] { tree->draw(*layout); });
    addPaced("text/tree_paced" + tag, [=] { textPanel->draw(); });
}

void registerFilters() {
    const auto shadow = std::make_shared<DropShadowFilter>(4, 45, 0, 0.8, 5, 5);
    const struct {
        const char* name;
        SurfacePtr (*layer)(int, int);
    } contents[] = {{"filter/drop_shadow", panelLayer},
                    {"filter/drop_shadow_translucent", translucentPanelLayer},
                    {"filter/drop_shadow_noise", alphaNoiseLayer}};
    for (const auto& c : contents)
        configure(benchmark::RegisterBenchmark(c.name, [shadow, layer = c.layer](benchmark::State& st) {
            filterBench(st, *shadow, layer);
        }));
    const ColorMatrixFilter::Values grey = {0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0,
                                            0.3, 0.59, 0.11, 0, 0, 0,   0,    0,    1, 0};
    configure(benchmark::RegisterBenchmark("filter/grey_matrix", [grey](benchmark::State& st) {
        filterBench(st, ColorMatrixFilter(grey), panelLayer);
    }));
    configure(benchmark::RegisterBenchmark("filter/blur_5x5", [](benchmark::State& st) {
        filterBench(st, BlurFilter(5, 5, 1), panelLayer);
    }));
    auto quarter = std::make_shared<DriftScene>(Layout(1136, 640));
    auto whole = std::make_shared<DriftScene>(Layout(1136, 640));
    add("drift/quarter_pixel", [=] { quarter->draw(0.25); });
    add("drift/whole_pixel", [=] { whole->draw(1); });
}

double medianOf(const MedianReporter& r, const std::string& k) {
    auto it = r.medians.find(k);
    // NaN marks a benchmark that did not run. It passes through the divisions in printReport, so a
    // ratio with either half missing is NaN as well and goal leaves it out.
    return it == r.medians.end() ? NAN : it->second;
}

void goal(const char* what, double value, double limit, const char* unit) {
    if (std::isnan(value)) return;  // not run (filtered out)
    // The limit itself counts as met. A miss is only printed; the exit status does not depend on
    // it.
    std::printf("  %-52s %8.3f %-3s (goal %s %.2f) %s\n", what, value, unit, "<=", limit,
                value <= limit ? "met" : "MISSED");
}

void printReport(const MedianReporter& r, const std::vector<Size>& sizes) {
    auto at = [&](const std::string& k) { return medianOf(r, k); };
    std::printf("\nmedians, ms  back to back:%7s %9s %9s %9s %9s %9s  16.7 ms apart:%7s %9s %9s %9s\n", "story",
                "visible", "field", "direct", "moving", "direct", "field", "direct", "story", "text");
    for (const auto& s : sizes) {
        const std::string t = "/" + s.tag();
        std::printf("%-26s %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f (text back to back %.3f)\n",
                    s.tag().c_str(), at("story/tree" + t), at("story/direct_visible" + t), at("field/tree" + t),
                    at("field/direct" + t), at("moving/tree" + t), at("moving/direct" + t),
                    at("field/tree_paced" + t), at("field/direct_paced" + t), at("story/tree_paced" + t),
                    at("text/tree_paced" + t), at("text/tree" + t));
    }
    std::printf("\ngoals\n");
    for (const auto& s : sizes) {
        const std::string t = "/" + s.tag(), n = s.tag();
        goal((n + " story: tree / what shows").c_str(), at("story/tree" + t) / at("story/direct_visible" + t), 1.3,
             "x");
        goal((n + " everything moves: tree / direct").c_str(), at("moving/tree" + t) / at("moving/direct" + t), 1.1,
             "x");
        std::printf("  %-52s %8.3f x (16.7 ms apart %.3f x)\n", (n + " field: tree / direct").c_str(),
                    at("field/tree" + t) / at("field/direct" + t),
                    at("field/tree_paced" + t) / at("field/direct_paced" + t));
    }
    goal("1920x1080 shadowed panel, text changing", at("text/tree/1920x1080"), 2, "ms");
    goal("1920x1080 shadowed panel, text changing, 16.7 ms apart", at("text/tree_paced/1920x1080"), 2, "ms");
    goal("drop shadow over 1136x640, alpha 0.8 panel", at("filter/drop_shadow_translucent"), 1.5, "ms");
    goal("drop shadow over 1136x640, alpha noise", at("filter/drop_shadow_noise"), 1.5, "ms");
    std::printf("  %-52s %8.3f ms\n", "drop shadow over 1136x640, opaque panel", at("filter/drop_shadow"));
    std::printf("  %-52s %8.3f ms\n", "grey colour matrix over 1136x640", at("filter/grey_matrix"));
    std::printf("  %-52s %8.3f ms\n", "5x5 blur over 1136x640", at("filter/blur_5x5"));
    std::printf("  %-52s %8.3f ms (whole pixels %.3f ms)\n", "blurred panel drifting 0.25 px a frame",
                at("drift/quarter_pixel"), at("drift/whole_pixel"));
    std::printf("  %-52s %8.3f ms\n", "ground texture", at("ground"));
}

}  // namespace

int main(int argc, char** argv) {
    std::string shots;
    bool interleaving = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // Taken out of the list, so the library doesn't see a flag that isn't its own. The 8 is
        // the length of "--shots=". The loop starts at 0 because Initialize expects the program
        // name first.
        if (std::strncmp(argv[i], "--shots=", 8) == 0) shots = argv[i] + 8;
        else args.push_back(argv[i]);
        // The prefix alone counts, so a caller who passes =false turns the interleaving off and is
        // not overruled below.
        if (std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0) interleaving = true;
    }
    // Interleaved repetitions: a slow moment of the machine spreads over all.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // interleave must live as long as args points into it, and args.data() is taken only after
    // this last push, which may move the array.
    if (!interleaving) args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    auto ground = makeGround(42);
    std::vector<std::shared_ptr<BitmapData>> art = {makePixelArt(0x8B5A2B), makePixelArt(0x556B2F),
                                                    makePixelArt(0x4682B4)};
    const std::vector<Size> sizes = {{1136, 640}, {1920, 1080}};
    for (const auto& s : sizes) registerFrames(s, ground, art, shots);
    registerFilters();
    benchmark::RegisterBenchmark("ground", [](benchmark::State& st) {
        int32_t seed = 0;
        for (auto _ : st) benchmark::DoNotOptimize(makeGround(seed++ % 300));
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printReport(reporter, sizes);
    benchmark::Shutdown();
    return 0;
}
