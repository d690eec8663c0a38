#include "platform/text/PangoSetup.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/text/FontAliases.hpp"
#include "platform/text/TextLayout.hpp"

namespace platform {

int toPangoUnits(double pixels) { return static_cast<int>(std::lround(pixels * PANGO_SCALE)); }

// Metrics are not hinted, so a field measures the same at any scale it is
// drawn at; the language is fixed so CJK fallback does not depend on the
// user's locale.
PangoContext* textContext() {
    static PangoContext* context = [] {
        installFontAliases();
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(c, FALSE);
        pango_context_set_language(c, pango_language_from_string("zh-cn"));
        return c;
    }();
    return context;
}

PangoFontDescription* describeFont(const TextStyle& style) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, fontFamilyList(style.font).c_str());
    pango_font_description_set_absolute_size(d, toPangoUnits(std::max(style.size, 1.0)));
    pango_font_description_set_weight(d, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

}  // namespace platform
