/*
 * Carries text attributes between three forms: optional attributes in a format, reflected values,
 * and the fully set style. Reflected writes end in assignFromValue or, for alignment, in the name
 * table; reads turn an unset attribute into null. Merging, intersecting and comparing formats walk
 * one shared list of attribute pairs and differ only in the visitor passed. A new attribute
 * therefore has to be added to that list, to the class record, to one of the style's two apply
 * halves and to toFormat.
 */
#include "platform/text/TextFormat.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// Read in both directions, by textAlignName and textAlignFromName, so a new alignment needs one
// entry here and the array size raised.
constexpr std::array<std::pair<TextAlign, std::string_view>, 6> ALIGN_NAMES{{
    {TextAlign::Left, "left"},
    {TextAlign::Center, "center"},
    {TextAlign::Right, "right"},
    {TextAlign::Justify, "justify"},
    {TextAlign::Start, "start"},
    {TextAlign::End, "end"},
}};

template <class T>
Value optionalToValue(const std::optional<T>& v) {
    if (!v) return Value(nullptr);
    return toValue(*v);
}

template <class T>
void assignFromValue(std::optional<T>& field, const Value& v) {
    // Null clears the attribute rather than storing a zero or an empty value, which a later merge
    // would treat as set.
    if (v.isNullish()) {
        field.reset();
    } else if constexpr (std::is_same_v<T, double>) {
        // A size or spacing that is no number is as good as unset.
        double d = v.toNumber();
        if (std::isnan(d)) field.reset();
        else field = d;
    } else {
        field = fromValue<T>(v);
    }
}

template <class T>
void takeIfSet(std::optional<T>& field, const std::optional<T>& later) {
    if (later) field = later;
}

template <class T>
void dropIfDifferent(std::optional<T>& field, const std::optional<T>& other) {
    if (field != other) field.reset();
}

template <class T>
void setIfGiven(T& field, const std::optional<T>& v) {
    if (v) field = *v;
}

}  // namespace

std::string_view textAlignName(TextAlign align) {
    // The table covers the whole enum, so the fallback is reached only by a value cast from
    // outside it.
    for (const auto& [a, name] : ALIGN_NAMES)
        if (a == align) return name;
    return "left";
}

TextAlign textAlignFromName(std::string_view name) {
    // The match is exact: "left" is found, "Left" raises ArgumentError.
    for (const auto& [a, n] : ALIGN_NAMES)
        if (n == name) return a;
    throw ArgumentError("unknown text alignment \"" + std::string(name) + "\"");
}

template <auto Field>
Value TextFormat::attribute() const {
    return optionalToValue(this->*Field);
}

template <auto Field>
void TextFormat::setAttribute(const Value& value) {
    assignFromValue(this->*Field, value);
}

Value TextFormat::alignValue() const {
    if (!align) return Value(nullptr);
    return Value(textAlignName(*align));
}

void TextFormat::setAlignValue(const Value& value) {
    // The name is resolved before the assignment, so an unknown one throws and leaves the old
    // alignment in place.
    if (value.isNullish()) align.reset();
    else align = textAlignFromName(value.toString());
}

const ClassRecord& TextFormat::staticClass() {
    using T = TextFormat;
    // Built on the first call and then shared; the reference stays valid because the record is
    // never rebuilt here.
    static const ClassRecord& r =
        ClassBuilder<T>("platform::TextFormat")
            .property("font", &T::attribute<&T::font>, &T::setAttribute<&T::font>)
            .property("size", &T::attribute<&T::size>, &T::setAttribute<&T::size>)
            .property("color", &T::attribute<&T::color>, &T::setAttribute<&T::color>)
            .property("bold", &T::attribute<&T::bold>, &T::setAttribute<&T::bold>)
            .property("italic", &T::attribute<&T::italic>, &T::setAttribute<&T::italic>)
            .property("underline", &T::attribute<&T::underline>, &T::setAttribute<&T::underline>)
            .property("url", &T::attribute<&T::url>, &T::setAttribute<&T::url>)
            .property("target", &T::attribute<&T::target>, &T::setAttribute<&T::target>)
            .property("align", &T::alignValue, &T::setAlignValue)
            .property("leading", &T::attribute<&T::leading>, &T::setAttribute<&T::leading>)
            .property("indent", &T::attribute<&T::indent>, &T::setAttribute<&T::indent>)
            .property("letterSpacing", &T::attribute<&T::letterSpacing>, &T::setAttribute<&T::letterSpacing>)
            // (font, size, color, bold, italic, underline, url, target, align)
            .constructor([](const Args& args) {
                // Positional arguments go through setProperty, so they get the same conversions as
                // a property write: a null leaves its attribute unset and a bad alignment name
                // throws. Arguments past the ninth are ignored, and leading, indent and
                // letterSpacing can only be set afterwards.
                auto f = make<T>();
                static constexpr std::array<const char*, 9> ORDER{"font",   "size", "color",  "bold", "italic",
                                                                  "underline", "url",  "target", "align"};
                for (size_t i = 0; i < ORDER.size() && i < args.size(); ++i)
                    setProperty(Value(f), ORDER[i], args.at(i));
                return f;
            })
            .build();
    return r;
}

std::shared_ptr<TextFormat> TextFormat::clone() const {
    auto c = make<TextFormat>();
    // Merging into a fresh format, where nothing is set, reproduces the source exactly, unset
    // attributes included.
    c->merge(*this);
    return c;
}

bool TextFormat::empty() const { return *this == TextFormat(); }

namespace {
// Calls visit(mine, theirs) for every attribute of the two formats, so the
// list of attributes is written once.
template <class Mine, class Theirs, class Visit>
bool everyAttribute(Mine& a, Theirs& b, Visit visit) {
    // The single & evaluates every visit whatever the others return, which visitors with side
    // effects rely on; && would stop at the first false. The order of the visits is not fixed, so
    // a visitor must not depend on it.
    return visit(a.font, b.font) & visit(a.size, b.size) & visit(a.color, b.color) & visit(a.bold, b.bold) &
           visit(a.italic, b.italic) & visit(a.underline, b.underline) & visit(a.url, b.url) &
           visit(a.target, b.target) & visit(a.align, b.align) & visit(a.leading, b.leading) &
           visit(a.indent, b.indent) & visit(a.letterSpacing, b.letterSpacing);
}
}  // namespace

void TextFormat::merge(const TextFormat& later) {
    everyAttribute(*this, later, [](auto& mine, const auto& theirs) {
        takeIfSet(mine, theirs);
        return true;
    });
}

void TextFormat::keepCommon(const TextFormat& other) {
    everyAttribute(*this, other, [](auto& mine, const auto& theirs) {
        // Set against unset counts as different: size 12 here and no size there leaves size unset.
        dropIfDifferent(mine, theirs);
        return true;
    });
}

bool TextFormat::operator==(const TextFormat& o) const {
    // Two unset attributes compare equal, so two new formats are equal, which is what empty()
    // tests.
    return everyAttribute(*this, o, [](const auto& mine, const auto& theirs) { return mine == theirs; });
}

void TextStyle::apply(const TextFormat& f) {
    // The two halves touch separate attributes, nine for characters and three for paragraphs, so
    // their order does not matter.
    applyCharacter(f);
    applyParagraph(f);
}

void TextStyle::applyCharacter(const TextFormat& f) {
    setIfGiven(font, f.font);
    setIfGiven(size, f.size);
    setIfGiven(color, f.color);
    setIfGiven(bold, f.bold);
    setIfGiven(italic, f.italic);
    setIfGiven(underline, f.underline);
    setIfGiven(url, f.url);
    setIfGiven(target, f.target);
    setIfGiven(letterSpacing, f.letterSpacing);
}

void TextStyle::applyParagraph(const TextFormat& f) {
    setIfGiven(align, f.align);
    setIfGiven(leading, f.leading);
    setIfGiven(indent, f.indent);
}

bool TextStyle::sameParagraph(const TextStyle& o) const {
    // Exact comparison of the three attributes that applyParagraph writes; the two lists must stay
    // in step.
    return align == o.align && leading == o.leading && indent == o.indent;
}

std::shared_ptr<TextFormat> TextStyle::toFormat() const {
    // Each optional is filled even where the style still holds its default, so applying the result
    // to another style overwrites all of it.
    auto f = make<TextFormat>();
    f->font = font;
    f->size = size;
    f->color = color;
    f->bold = bold;
    f->italic = italic;
    f->underline = underline;
    f->url = url;
    f->target = target;
    f->align = align;
    f->leading = leading;
    f->indent = indent;
    f->letterSpacing = letterSpacing;
    return f;
}

// Tests whether the attributes are present, not their values: a leading of 0 still counts as set.
bool hasParagraphAttributes(const TextFormat& f) { return f.align || f.leading || f.indent; }

namespace {
// Registered at start-up, so that copies find the class by name before any
// format has been made.
[[maybe_unused]] const ClassRecord& textFormatRegistered = TextFormat::staticClass();
}  // namespace

}  // namespace platform
