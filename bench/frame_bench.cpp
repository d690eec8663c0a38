// A frame like the game's, composited through the display tree and drawn
// with direct cairo and pango calls, and a plain copy of one frame's pixels,
// at 1136 × 640 and 1920 × 1080; and the making of the ground texture.
//
// The scene: a 3000 × 3000 fill of the 600 × 600 ground, repeated, enlarged
// 5 times and unsmoothed, in a design layer scaled to the stage; fifteen
// small pixel-art bitmaps that bob every frame; ten name tags; a half-
// transparent full-stage rectangle; a full-stage panel with twenty lines of
// Chinese text; two buttons with drop shadows.
//
// The direct drawing keeps nothing between frames but pango's layouts; it is
// measured twice: computing the two shadows every frame, and without them.
// Goals (medians, one core): the tree's frame at most 1.2 × the direct one,
// under 1.2 ms at 1136 × 640 and 3 ms at 1920 × 1080; the ground under 20 ms.
//
// Flags beside Google Benchmark's: --shots=DIR writes the four frames there.

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/backends/Backend.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/pixels/BitmapData.hpp"
#include "platform/display/BitmapFilter.hpp"
#include "platform/display/ColorTransform.hpp"
#include "platform/display/Filters.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/display/Matrix.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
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
    bmd->fillRect(Rectangle(6, 8, 12, 14), 0xFF000000 | body);
    bmd->fillRect(Rectangle(8, 1, 8, 8), 0xFFE8B890);
    bmd->setPixel32(10, 4, 0xFF000000);
    bmd->setPixel32(13, 4, 0xFF000000);
    return bmd;
}

struct Layout {
    double width, height, f, s, offsetX, offsetY;
    explicit Layout(int w, int h)
        : width(w), height(h), f(std::min(w / DESIGN_W, h / DESIGN_H)), s(std::min(w, h) / 768.0),
          offsetX((w - DESIGN_W * f) / 2), offsetY((h - DESIGN_H * f) / 2) {}
    double spriteX(int i) const { return 120 + (i % 5) * 200; }
    double spriteY(int i, int frame) const { return 150 + (i / 5) * 150 + 8 * ((frame + 3 * i) % 10) * 0.02; }
    double buttonW() const { return 200 * s; }
    double buttonH() const { return 60 * s; }
    double buttonX(int i) const { return width / 2 - buttonW() / 2 + (i ? 1 : -1) * 150 * s; }
    double buttonY() const { return height - buttonH() - 20; }
};

// --- The scene through the display tree --------------------------------------

std::shared_ptr<TextField> textField(const std::string& text, double size, uint32_t color, double width,
                                     double height) {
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
    skin->setScale9Grid(make<Rectangle>(10, 10, 20, 20));
    skin->setWidth(l.buttonW());
    skin->setHeight(l.buttonH());
    b->addChild(skin);
    auto text = textField(label, 24 * l.s, 0, l.buttonW(), l.buttonH());
    text->setY((l.buttonH() - text->textHeight() - 4) / 2);
    b->addChild(text);
    b->setFilters({make<DropShadowFilter>(4, 45, 0, 0.8, 5, 5)});
    return b;
}

struct TreeScene {
    std::unique_ptr<MainLoop> loop;
    HeadlessBackend* backend = nullptr;
    std::vector<std::shared_ptr<Bitmap>> sprites;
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

        auto gameLayer = make<Sprite>();
        gameLayer->setScaleX(l.f), gameLayer->setScaleY(l.f);
        gameLayer->setX(l.offsetX), gameLayer->setY(l.offsetY);
        auto field = make<Shape>();
        Matrix enlarge(5, 0, 0, 5, 0, 0);
        field->graphics()->beginBitmapFill(ground, &enlarge, true, false);
        field->graphics()->drawRect(0, 0, 3000, 3000);
        field->setX(-1000), field->setY(-1000);
        gameLayer->addChild(field);
        for (int i = 0; i < SPRITES; ++i) {
            auto bmp = make<Bitmap>(art[size_t(i) % art.size()]);
            bmp->setScaleX(i % 3 ? 2 : 3), bmp->setScaleY(i % 3 ? 2 : 3);
            bmp->setX(l.spriteX(i)), bmp->setY(l.spriteY(i, 0));
            gameLayer->addChild(bmp);
            sprites.push_back(bmp);
        }
        for (int i = 0; i < TAGS; ++i) {
            auto tag = textField(NAMES[i], 18, 0, 120, 30);
            tag->setX(l.spriteX(i) - 60 + 24), tag->setY(l.spriteY(i, 0) - 40);
            gameLayer->addChild(tag);
        }
        stage.addChild(gameLayer);

        auto night = make<Shape>();
        night->graphics()->beginFill(0, 0.6);
        night->graphics()->drawRect(0, 0, l.width, l.height);
        stage.addChild(night);
        mask = night;

        auto board = make<Sprite>();
        board->graphics()->beginFill(0);
        board->graphics()->drawRect(0, 0, l.width, l.height);
        panel = board;
        auto story = textField(panelText(), 20 * l.s, 0xFFFFFF, l.width - 400 * l.s, l.height - 200 * l.s);
        story->setX(200 * l.s), story->setY(40 * l.s);
        board->addChild(story);
        stage.addChild(board);

        for (int i = 0; i < 2; ++i) {
            auto b = button(l, i ? "继续" : "再见");
            b->setX(l.buttonX(i)), b->setY(l.buttonY());
            stage.addChild(b);
        }
    }

    void draw(const Layout& l) {
        ++frame;
        for (int i = 0; i < SPRITES; ++i) sprites[size_t(i)]->setY(l.spriteY(i, frame));
        loop->runFrame();
    }
};

// --- The same scene with direct calls ----------------------------------------

PangoLayout* directLayout(cairo_t* cr, const std::string& text, double size, double width) {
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

struct DirectScene {
    cairo_surface_t* surface;
    cairo_t* cr;
    std::shared_ptr<BitmapData> ground;
    std::vector<std::shared_ptr<BitmapData>> art;
    std::vector<PangoLayout*> tags;
    PangoLayout* story;
    PangoLayout* labels[2];
    int frame = 0;

    DirectScene(const Layout& l, std::shared_ptr<BitmapData> g, std::vector<std::shared_ptr<BitmapData>> a)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(l.width), int(l.height))),
          cr(cairo_create(surface)), ground(std::move(g)), art(std::move(a)) {
        for (int i = 0; i < TAGS; ++i) tags.push_back(directLayout(cr, NAMES[i], 18, 120));
        story = directLayout(cr, panelText(), 20 * l.s, l.width - 400 * l.s);
        labels[0] = directLayout(cr, "再见", 24 * l.s, l.buttonW());
        labels[1] = directLayout(cr, "继续", 24 * l.s, l.buttonW());
    }
    ~DirectScene() {
        for (auto* t : tags) g_object_unref(t);
        g_object_unref(story);
        for (auto* t : labels) g_object_unref(t);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    void text(PangoLayout* layout, double x, double y, double r, double g, double b) {
        cairo_move_to(cr, x + 2, y + 2);
        cairo_set_source_rgb(cr, r, g, b);
        pango_cairo_show_layout(cr, layout);
    }

    void buttonFace(cairo_t* c, const Layout& l, int i) {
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
    void shadowedButton(const Layout& l, int i) {
        DropShadowFilter shadow(4, 45, 0, 0.8, 5, 5);
        FilterMargin m = shadow.margin();
        int w = int(std::ceil(l.buttonW())) + 1 + m.left + m.right;
        int h = int(std::ceil(l.buttonH())) + 1 + m.top + m.bottom;
        cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* c = cairo_create(layer);
        cairo_translate(c, m.left + 0.5, m.top + 0.5);
        buttonFace(c, l, i);
        cairo_destroy(c);
        shadow.apply(layer);
        cairo_set_source_surface(cr, layer, std::floor(l.buttonX(i)) - m.left, std::floor(l.buttonY()) - m.top);
        cairo_paint(cr);
        cairo_surface_destroy(layer);
    }

    void draw(const Layout& l, bool shadows) {
        ++frame;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_save(cr);
        cairo_translate(cr, l.offsetX, l.offsetY);
        cairo_scale(cr, l.f, l.f);
        cairo_pattern_t* fill = cairo_pattern_create_for_surface(ground->surface());
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, 0.2, 0.2);
        cairo_pattern_set_matrix(fill, &m);
        cairo_pattern_set_extend(fill, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(fill, CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, -1000, -1000, 3000, 3000);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
        for (int i = 0; i < SPRITES; ++i) {
            double k = i % 3 ? 2 : 3;
            cairo_save(cr);
            cairo_translate(cr, l.spriteX(i), l.spriteY(i, frame));
            cairo_scale(cr, k, k);
            cairo_set_source_surface(cr, art[size_t(i) % art.size()]->surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        for (int i = 0; i < TAGS; ++i) text(tags[size_t(i)], l.spriteX(i) - 60 + 24, l.spriteY(i, 0) - 40, 0, 0, 0);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        text(story, 200 * l.s, 40 * l.s, 1, 1, 1);
        for (int i = 0; i < 2; ++i) {
            if (shadows) {
                shadowedButton(l, i);
            } else {
                cairo_save(cr);
                cairo_translate(cr, l.buttonX(i), l.buttonY());
                buttonFace(cr, l, i);
                cairo_restore(cr);
            }
        }
        cairo_surface_flush(surface);
    }
};

// --- Running and reporting -----------------------------------------------------

// Keeps the median of every benchmark, by name, for the ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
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

void registerFrames(const Size& size, const std::shared_ptr<BitmapData>& ground,
                    const std::vector<std::shared_ptr<BitmapData>>& art, const std::string& shots) {
    auto layout = std::make_shared<Layout>(size.w, size.h);
    auto tree = std::make_shared<TreeScene>(*layout, ground, art);
    auto direct = std::make_shared<DirectScene>(*layout, ground, art);
    tree->draw(*layout);
    direct->draw(*layout, true);
    if (!shots.empty()) {
        tree->backend->writePng(shots + "/frame_tree_" + size.tag() + ".png");
        // The layers under the panel, for a look at the field and the shadows.
        tree->panel->setVisible(false);
        tree->draw(*layout);
        tree->backend->writePng(shots + "/frame_tree_field_" + size.tag() + ".png");
        tree->mask->setVisible(false);
        tree->draw(*layout);
        tree->backend->writePng(shots + "/frame_tree_day_" + size.tag() + ".png");
        tree->panel->setVisible(true);
        tree->mask->setVisible(true);
        cairo_surface_write_to_png(direct->surface, (shots + "/frame_direct_" + size.tag() + ".png").c_str());
    }
    auto configure = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->MinTime(0.2);
    };
    configure(benchmark::RegisterBenchmark(("tree/" + size.tag()).c_str(), [=](benchmark::State& st) {
        for (auto _ : st) tree->draw(*layout);
    }));
    configure(benchmark::RegisterBenchmark(("direct/" + size.tag()).c_str(), [=](benchmark::State& st) {
        for (auto _ : st) direct->draw(*layout, true);
    }));
    configure(benchmark::RegisterBenchmark(("direct_no_shadows/" + size.tag()).c_str(), [=](benchmark::State& st) {
        for (auto _ : st) direct->draw(*layout, false);
    }));
    configure(benchmark::RegisterBenchmark(("copy/" + size.tag()).c_str(), [=](benchmark::State& st) {
        cairo_surface_t* from = tree->loop->frameSurface();
        size_t bytes = size_t(cairo_image_surface_get_stride(from)) * size_t(size.h);
        std::vector<unsigned char> to(bytes);
        for (auto _ : st) {
            std::memcpy(to.data(), cairo_image_surface_get_data(from), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    }));
}

void printRatios(const MedianReporter& r, const std::vector<Size>& sizes) {
    auto at = [&](const std::string& k) {
        auto it = r.medians.find(k);
        return it == r.medians.end() ? NAN : it->second;
    };
    std::printf("\n%-10s %9s %9s %13s %9s %12s %17s %10s\n", "size", "tree ms", "direct", "direct-noshad", "copy",
                "tree/direct", "tree/direct-nosh", "tree/copy");
    for (const auto& s : sizes) {
        double t = at("tree/" + s.tag()), d = at("direct/" + s.tag()), n = at("direct_no_shadows/" + s.tag()),
               c = at("copy/" + s.tag());
        std::printf("%-10s %9.3f %9.3f %13.3f %9.3f %12.2f %17.2f %10.1f\n", s.tag().c_str(), t, d, n, c, t / d,
                    t / n, t / c);
    }
    std::printf("ground texture: %.2f ms\n", at("ground"));
}

}  // namespace

int main(int argc, char** argv) {
    std::string shots;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--shots=", 8) == 0) shots = argv[i] + 8;
        else args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    auto ground = makeGround(42);
    std::vector<std::shared_ptr<BitmapData>> art = {makePixelArt(0x8B5A2B), makePixelArt(0x556B2F),
                                                    makePixelArt(0x4682B4)};
    const std::vector<Size> sizes = {{1136, 640}, {1920, 1080}};
    for (const auto& s : sizes) registerFrames(s, ground, art, shots);
    benchmark::RegisterBenchmark("ground", [](benchmark::State& st) {
        int32_t seed = 0;
        for (auto _ : st) benchmark::DoNotOptimize(makeGround(seed++ % 300));
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, sizes);
    benchmark::Shutdown();
    return 0;
}
