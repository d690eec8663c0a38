#pragma once
// Text formats: the character and paragraph attributes of a stretch of text.
//
// A TextFormat is what callers hand around: each attribute may be unset
// (null through reflection), and applying a format changes only the
// attributes it sets. A TextStyle is the fully resolved form every character
// of a text field carries; the field's default style starts from the
// runtime's defaults and formats are merged onto it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Reflection.hpp"

namespace platform {

enum class TextAlign { Left, Center, Right, Justify, Start, End };

// "left", "center", "right", "justify", "start", "end".
std::string_view textAlignName(TextAlign align);
// Raises ArgumentError for any other name.
TextAlign textAlignFromName(std::string_view name);

class TextFormat : public Reflected {
    PLATFORM_REFLECTED(TextFormat)
public:
    TextFormat() = default;

    // A font name, or a list of them separated by commas: the first one
    // installed renders, and characters it lacks fall back to a font that
    // has them.
    std::optional<std::string> font;
    std::optional<double> size;  // pixels
    std::optional<uint32_t> color;  // 0xRRGGBB
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    // Kept for the markup form; nothing follows links.
    std::optional<std::string> url;
    std::optional<std::string> target;
    // Paragraph attributes: applied to a range, they change every paragraph
    // the range touches.
    std::optional<TextAlign> align;
    std::optional<double> leading;  // pixels between lines
    std::optional<double> indent;   // pixels before a paragraph's first line
    // Character attribute in pixels added between characters.
    std::optional<double> letterSpacing;

    std::shared_ptr<TextFormat> clone() const;
    // Every attribute unset.
    bool empty() const;
    // Sets each attribute that `later` sets: a later format wins.
    void merge(const TextFormat& later);
    // Unsets each attribute whose value differs from `other`'s, so that what
    // remains is what both share.
    void keepCommon(const TextFormat& other);
    bool operator==(const TextFormat& other) const;

private:
    // Reflected access: unset reads as null, null or absent writes unset.
    template <auto Field>
    Value attribute() const;
    template <auto Field>
    void setAttribute(const Value& value);
    Value alignValue() const;
    void setAlignValue(const Value& value);
};

// A format with every attribute set, as each character of a field holds it.
struct TextStyle {
    std::string font = "Times New Roman";
    double size = 12;
    uint32_t color = 0x000000;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string url;
    std::string target;
    TextAlign align = TextAlign::Left;
    double leading = 0;
    double indent = 0;
    double letterSpacing = 0;

    // Sets what the format sets.
    void apply(const TextFormat& format);
    // Only the character attributes (font, size, colour, ...).
    void applyCharacter(const TextFormat& format);
    // Only the paragraph attributes (alignment, leading, indent).
    void applyParagraph(const TextFormat& format);
    bool sameParagraph(const TextStyle& other) const;
    // A format with every attribute set to this style's.
    std::shared_ptr<TextFormat> toFormat() const;
    bool operator==(const TextStyle& other) const = default;
};

// Whether the format sets any paragraph attribute.
bool hasParagraphAttributes(const TextFormat& format);

}  // namespace platform
