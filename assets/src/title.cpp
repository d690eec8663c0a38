// Composes the title picture: a winter camp in pixel art (the game's own
// pictures, drawn at a quarter of the size and enlarged without smoothing)
// under the game's name in large Chinese type. An authoring tool: the build
// never runs it; make-pictures.py --title does.
//
//   title <folder of the pictures> <output.jpg>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <cairo.h>
#include <pango/pangocairo.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 1136, HEIGHT = 640, PIXEL = 4;
// PIXEL must divide both sides exactly, or the enlarged scene would leave a strip of the output
// bare: 1136 / 4 = 284 and 640 / 4 = 160.
constexpr int LOW_W = WIDTH / PIXEL, LOW_H = HEIGHT / PIXEL;
constexpr const char* NAME = "原始人过冬";
constexpr const char* TAGLINE = "带领部落，熬过十四天的寒冬";

// A linear congruential step that wraps at 32 bits. The low bits of such a sequence repeat
// soonest, so they are shifted out and 24 bits remain.
uint32_t nextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void rgb(cairo_t* cr, uint32_t c, double a = 1) {
    cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0, a);
}

void pixel(cairo_t* cr, int x, int y, int w = 1, int h = 1) {
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// A pine of stepped triangles with snow on each step, its foot at (x, y).
void pine(cairo_t* cr, int x, int y, int size) {
    rgb(cr, 0x5A3A1E);
    pixel(cr, x - 1, y - size / 4, 2, size / 4);
    // For size 40 the tops lie 20, 30 and 40 above the foot and the half widths are 13, 10 and 7.
    // Each step is 13 rows deep but they are 10 apart, so a higher one covers the tip of the one
    // below. A size under 3 runs no rows, so size / 3 is not 0 where it divides.
    for (int step = 0; step < 3; ++step) {
        int top = y - size / 4 - (step + 1) * size / 4;
        int half = size / 3 - step * size / 12;
        for (int row = 0; row < size / 3; ++row) {
            int w = half * row / (size / 3);
            rgb(cr, step % 2 ? 0x2E6B3A : 0x24583A);
            pixel(cr, x - w, top + row, 2 * w + 1, 1);
            rgb(cr, 0xFFFFFF);
            if (row == size / 3 - 1) pixel(cr, x - w, top + row, w, 1);
        }
    }
}

void picture(cairo_t* cr, const std::string& folder, const char* name, int x, int y) {
    cairo_surface_t* image = cairo_image_surface_create_from_png((folder + "/" + name + ".png").c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "title: cannot read %s.png\n", name);
        std::exit(1);
    }
    // Setting the source makes a new pattern, so the filter has to be set after it. The pattern
    // holds its own reference to the image.
    cairo_set_source_surface(cr, image, x, y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_surface_destroy(image);
}

// The scene at a quarter of the size, one unit per enlarged pixel.
void scene(cairo_t* cr, const std::string& folder) {
    for (int y = 0; y < LOW_H; ++y) {  // a banded sky, lightest at the horizon
        double t = std::min(1.0, y / 70.0);
        int band = static_cast<int>(t * 5);
        static const uint32_t sky[] = {0x86B4DE, 0x9CC3E6, 0xB2D1EC, 0xC8DEF2, 0xDCEAF7, 0xE8F1FA};
        rgb(cr, sky[band]);
        pixel(cr, 0, y, LOW_W, 1);
    }
    // Far hills with snow caps.
    for (int x = 0; x < LOW_W; ++x) {
        int h = 58 + static_cast<int>(8 * std::sin(x / 17.0) + 5 * std::sin(x / 7.0 + 1));
        rgb(cr, 0xB8CCE0);
        pixel(cr, x, h, 1, LOW_H - h);
        rgb(cr, 0xF2F7FC);
        pixel(cr, x, h, 1, 2);
    }
    // The snowy ground in front, lightly rolling.
    for (int x = 0; x < LOW_W; ++x) {
        int h = 74 + static_cast<int>(3 * std::sin(x / 23.0));
        rgb(cr, 0xFFFFFF);
        pixel(cr, x, h, 1, LOW_H - h);
        rgb(cr, 0xE4ECF4);
        pixel(cr, x, h, 1, 1);
    }
    for (int x : {12, 30, 248, 268}) pine(cr, x, 112 + (x % 3) * 4, 40);
    for (int x : {46, 232}) pine(cr, x, 96, 28);
    // The camp stands clear of the bottom 25 rows (100 pixels), where the name
    // screen's credits line falls on windows from 800 x 600 up.
    picture(cr, folder, "house", 40, 102);
    picture(cr, folder, "fire", 214, 118);
    picture(cr, folder, "man", 194, 116);
    picture(cr, folder, "man", 236, 117);
    picture(cr, folder, "seek", 80, 120);
    // Falling snow.
    uint32_t state = 20241223;
    rgb(cr, 0xFFFFFF);
    for (int i = 0; i < 160; ++i) {
        int x = static_cast<int>(nextRandom(state) % LOW_W), y = static_cast<int>(nextRandom(state) % LOW_H);
        pixel(cr, x, y);
    }
}

// Centres content across WIDTH and on centreY, so cr must be back in output pixels. The cairo_fill
// that ends the shadow also empties the path; otherwise the second layout path would join the
// first.
void text(cairo_t* cr, const char* content, const char* font, double centreY, double outline, uint32_t fill) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, content, -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    double x = (WIDTH - w) / 2.0, y = centreY - h / 2.0;
    // A hard shadow, then the outline, then the fill: legible over sky and snow.
    cairo_move_to(cr, x + outline * 0.8, y + outline * 0.8);
    pango_cairo_layout_path(cr, layout);
    rgb(cr, 0x1E2A3A, 0.45);
    cairo_set_line_width(cr, outline * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    rgb(cr, 0x3A2414);
    cairo_set_line_width(cr, outline * 2);
    cairo_stroke_preserve(cr);
    rgb(cr, fill);
    cairo_fill(cr);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder of the pictures> <output.jpg>\n", argv[0]);
        return 2;
    }
    cairo_surface_t* low = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, LOW_W, LOW_H);
    cairo_t* lc = cairo_create(low);
    cairo_set_antialias(lc, CAIRO_ANTIALIAS_NONE);
    scene(lc, argv[1]);
    cairo_destroy(lc);

    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(out);
    // The scale must be in force when the source is set, since cairo ties the pattern to the
    // matrix of that moment. Each small pixel then covers a 4 × 4 block, and the nearest filter
    // keeps its edges hard.
    cairo_scale(cr, PIXEL, PIXEL);
    cairo_set_source_surface(cr, low, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_identity_matrix(cr);
    text(cr, NAME, "WenQuanYi Micro Hei Bold 92px", 118, 7, 0xFFFFFF);
    text(cr, TAGLINE, "WenQuanYi Micro Hei 30px", 210, 4, 0xFFE9A8);
    cairo_destroy(cr);
    cairo_surface_flush(out);

    std::string target = argv[2];
    if (target.ends_with(".png")) {  // a preview, to look at before writing the JPEG
        int status = cairo_surface_write_to_png(out, argv[2]);
        cairo_surface_destroy(out);
        cairo_surface_destroy(low);
        return status == CAIRO_STATUS_SUCCESS ? 0 : 1;
    }
    std::vector<unsigned char> rgbBytes(static_cast<size_t>(WIDTH) * HEIGHT * 3);
    const unsigned char* data = cairo_image_surface_get_data(out);
    int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            // RGB24 keeps each pixel in a native 32-bit word with the top byte unused, so shifts
            // on the word find red, green and blue in either byte order. Rows lie stride bytes
            // apart.
            uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            unsigned char* o = &rgbBytes[(static_cast<size_t>(y) * WIDTH + x) * 3];
            o[0] = (p >> 16) & 255, o[1] = (p >> 8) & 255, o[2] = p & 255;
        }
    int ok = stbi_write_jpg(argv[2], WIDTH, HEIGHT, 3, rgbBytes.data(), 90);
    cairo_surface_destroy(out);
    cairo_surface_destroy(low);
    if (!ok) {
        std::fprintf(stderr, "title: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %d x %d\n", argv[2], WIDTH, HEIGHT);
    return 0;
}
