#include "platform/text/UnbrokenRun.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <optional>

#include "platform/core/Runtime.hpp"
#include "platform/text/PangoSetup.hpp"

namespace platform {

namespace {

// Only what shaping depends on.
bool sameFont(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.size == b.size && a.bold == b.bold && a.italic == b.italic;
}

const std::string& runCharacters() {
    static const std::string all = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    return all;
}

struct LineMetrics {
    TextStyle style;
    int64_t hyphenWidth;
    double ascent, descent;
    // Per character, once learnt: its width last on a line, hyphen included.
    std::array<int64_t, 128> tails{};
    std::array<bool, 128> tailKnown{};
};

PangoLayout* wrappedLayout(std::string_view text, const TextStyle& style, int width) {
    PangoLayout* layout = pango_layout_new(textContext());
    PangoFontDescription* font = describeFont(style);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    pango_layout_set_width(layout, width);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    return layout;
}

const PangoGlyphString* firstLineGlyphs(PangoLayout* layout) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    return line->runs && !line->runs->next ? static_cast<PangoGlyphItem*>(line->runs->data)->glyphs : nullptr;
}

}  // namespace

// The current runtime's shaped runs, and what pango says about pairs of
// run characters and about a style's char-wrapped lines, each asked once.
struct UnbrokenRuns {
    static constexpr size_t KEPT = 4;
    std::vector<std::shared_ptr<const UnbrokenRun>> kept;  // the latest last
    std::vector<LineMetrics> metrics;
    bool pairsKnown = false;
    // For two run characters: whether a break between them adds a hyphen,
    // and whether pango may break there at all.
    std::array<std::array<bool, 128>, 128> hyphen{};
    std::array<std::array<bool, 128>, 128> breaks{};

    void learnPairs() {
        if (pairsKnown) return;
        pairsKnown = true;
        std::string pairs;
        for (char a : runCharacters())
            for (char b : runCharacters()) (pairs += a) += b;
        std::vector<PangoLogAttr> attrs(pairs.size() + 1);
        pango_get_log_attrs(pairs.data(), static_cast<int>(pairs.size()), -1,
                            pango_context_get_language(textContext()), attrs.data(), static_cast<int>(attrs.size()));
        for (size_t i = 1; i < pairs.size(); ++i) {
            const auto a = static_cast<unsigned char>(pairs[i - 1]), b = static_cast<unsigned char>(pairs[i]);
            hyphen[a][b] = attrs[i].break_inserts_hyphen;
            breaks[a][b] = attrs[i].is_line_break;
        }
        // The widths of a character last on a line are learnt before the
        // same character: a hyphen after it must not depend on what follows.
        for (char a : runCharacters())
            for (char b : runCharacters()) {
                const auto x = static_cast<unsigned char>(a), y = static_cast<unsigned char>(b);
                if (hyphen[x][y] != hyphen[x][x]) breaks[x][y] = true;
            }
    }

    // A char-wrapped line of the style as pango lays it out: "nn" in a box
    // too narrow for both gives "n" and the hyphen.
    LineMetrics& metricsOf(const TextStyle& style) {
        for (LineMetrics& m : metrics)
            if (sameFont(m.style, style)) return m;
        PangoLayout* layout = wrappedLayout("nn", style, 1);
        PangoRectangle logical;
        pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
        const PangoGlyphString* glyphs = firstLineGlyphs(layout);
        LineMetrics m{style, glyphs && glyphs->num_glyphs > 1 ? glyphs->glyphs[glyphs->num_glyphs - 1].geometry.width : 0,
                      -logical.y / double(PANGO_SCALE), (logical.y + logical.height) / double(PANGO_SCALE)};
        g_object_unref(layout);
        metrics.push_back(m);
        return metrics.back();
    }

    // Pango shapes a line's last character again with the hyphen after it
    // (or nothing): "ccc" in a box that two of them fill gives the second
    // one's width last on the line. `pair` is the width of "cc" as shaped in
    // a run; none when pango does not break there.
    std::optional<int64_t> tailOf(LineMetrics& m, char c, int64_t pair) {
        const auto i = static_cast<unsigned char>(c);
        if (m.tailKnown[i]) return m.tails[i];
        const int64_t fit = pair + (hyphen[i][i] ? m.hyphenWidth : 0);
        PangoLayout* layout = wrappedLayout(std::string(3, c), m.style, static_cast<int>(fit));
        const PangoGlyphString* glyphs = firstLineGlyphs(layout);
        const bool two = pango_layout_get_line_readonly(layout, 0)->length == 2 && glyphs && glyphs->num_glyphs >= 2;
        int64_t tail = 0;
        for (int g = 1; two && g < glyphs->num_glyphs; ++g) tail += glyphs->glyphs[g].geometry.width;
        g_object_unref(layout);
        if (!two) return std::nullopt;
        m.tailKnown[i] = true;
        m.tails[i] = tail;
        return tail;
    }
};

namespace {

// The one font pango gives every character of the text in the style, or none.
PangoItem* itemOf(std::string_view text, const TextStyle& style) {
    std::string distinct;
    for (char c : runCharacters())
        if (text.find(c) != std::string_view::npos) distinct += c;
    PangoAttrList* attrs = pango_attr_list_new();
    PangoFontDescription* font = describeFont(style);
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(font));
    pango_font_description_free(font);
    GList* items =
        pango_itemize(textContext(), distinct.data(), 0, static_cast<int>(distinct.size()), attrs, nullptr);
    pango_attr_list_unref(attrs);
    PangoItem* one = items && !items->next ? static_cast<PangoItem*>(items->data) : nullptr;
    for (GList* i = items; i; i = i->next)
        if (i->data != one) pango_item_free(static_cast<PangoItem*>(i->data));
    g_list_free(items);
    return one;
}

}  // namespace

bool UnbrokenRun::isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool UnbrokenRun::isRunCharacter(char c) { return isLetter(c) || (c >= '0' && c <= '9'); }

std::shared_ptr<const UnbrokenRun> UnbrokenRun::shape(std::string_view text, const TextStyle& style) {
    auto& runs = Runtime::current().service<UnbrokenRuns>();
    for (auto it = runs.kept.begin(); it != runs.kept.end(); ++it) {
        if ((*it)->text() != text || !sameFont((*it)->style(), style)) continue;
        std::shared_ptr<const UnbrokenRun> found = *it;
        runs.kept.erase(it);
        runs.kept.push_back(found);
        return found;
    }
    auto run = std::make_shared<UnbrokenRun>(std::string(text), style);
    if (!run->build()) return nullptr;
    if (runs.kept.size() == UnbrokenRuns::KEPT) runs.kept.erase(runs.kept.begin());
    runs.kept.push_back(run);
    return run;
}

namespace {

// Advances of the text shaped as one item, one glyph a character; none otherwise.
std::optional<std::vector<int>> advancesOf(std::string_view text, PangoItem* item) {
    PangoGlyphString* glyphs = pango_glyph_string_new();
    const int n = static_cast<int>(text.size());
    pango_shape_full(text.data(), n, text.data(), n, &item->analysis, glyphs);
    std::optional<std::vector<int>> out;
    if (glyphs->num_glyphs == n) {
        out.emplace(text.size());
        for (int i = 0; out && i < n; ++i) {
            if (glyphs->log_clusters[i] != i) out.reset();
            else (*out)[static_cast<size_t>(i)] = glyphs->glyphs[i].geometry.width;
        }
    }
    pango_glyph_string_free(glyphs);
    return out;
}

}  // namespace

bool UnbrokenRun::build() {
    auto& runs = Runtime::current().service<UnbrokenRuns>();
    runs.learnPairs();
    const size_t n = text_.size();
    hyphen_.assign(n, false);
    for (size_t i = 1; i < n; ++i) {
        const auto a = static_cast<unsigned char>(text_[i - 1]), b = static_cast<unsigned char>(text_[i]);
        if (runs.breaks[a][b]) return false;
        hyphen_[i] = runs.hyphen[a][b];
    }
    PangoItem* item = itemOf(text_, style_);
    if (!item) return false;
    const bool shaped = shapeWith(item, runs);
    pango_item_free(item);
    return shaped;
}

bool UnbrokenRun::shapeWith(PangoItem* item, UnbrokenRuns& runs) {
    const auto advances = advancesOf(text_, item);
    if (!advances) return false;
    prefix_.assign(text_.size() + 1, 0);
    for (size_t i = 0; i < text_.size(); ++i) prefix_[i + 1] = prefix_[i] + (*advances)[i];
    LineMetrics& m = runs.metricsOf(style_);
    hyphenWidth_ = m.hyphenWidth;
    ascent_ = m.ascent;
    descent_ = m.descent;
    tails_.assign(128, 0);
    for (char c : runCharacters()) {
        if (text_.find(c) == std::string::npos) continue;
        const auto twice = advancesOf(std::string(2, c), item);
        if (!twice) return false;
        const auto tail = runs.tailOf(m, c, (*twice)[0] + (*twice)[1]);
        if (!tail) return false;
        tails_[static_cast<unsigned char>(c)] = *tail;
    }
    return true;
}

// The longest line that fits with its hyphen; pango puts at least one
// character on a line however narrow the box.
size_t UnbrokenRun::lineEnd(size_t from, int64_t available) const {
    size_t best = from + 1;
    for (size_t end = from + 2; end < length() && width(from, end) <= available; ++end)
        if (fitWidth(from, end) <= available) best = end;
    return best;
}

size_t UnbrokenRun::firstWiderThan(size_t from, int64_t available) const {
    const auto it = std::upper_bound(prefix_.begin() + static_cast<long>(from), prefix_.end(), prefix_[from] + available);
    return std::min(static_cast<size_t>(it - prefix_.begin()), length());
}

}  // namespace platform
