/*
 * Writes a field's text as markup, line by line. labelMarkup() finds each line and the format at
 * its first character, and paragraph() wraps the escaped line in elements for that format. A
 * format change further along a line does not show.
 */
#include "vornui/components/LabelMarkup.hpp"

#include <cstdio>
#include <string_view>

#include "platform/core/Utf16.hpp"
#include "platform/core/Value.hpp"

namespace vornui::components {

using platform::TextFormat;

namespace {

// One pass over the input, so the "&" of an added entity is not escaped again: "a<b" gives
// "a&lt;b".
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

std::string paragraph(std::string_view line, const TextFormat& f) {
    // Room for "#", six digits and the closing zero; the mask below keeps the number to six
    // digits.
    char color[8];
    std::snprintf(color, sizeof color, "#%06X", f.color.value_or(0) & 0xFFFFFFu);
    std::string body = escaped(line);
    // Wrapped from the inside out: a bold, underlined x gives <B><U>x</U></B>.
    if (f.underline.value_or(false)) body = "<U>" + body + "</U>";
    if (f.italic.value_or(false)) body = "<I>" + body + "</I>";
    if (f.bold.value_or(false)) body = "<B>" + body + "</B>";
    const std::string align(f.align ? platform::textAlignName(*f.align) : "left");
    return "<P ALIGN=\"" + upper(align) + "\"><FONT FACE=\"" + escaped(f.font.value_or("")) + "\" SIZE=\"" +
           platform::Value(f.size.value_or(12)).toString() + "\" COLOR=\"" + color + "\" LETTERSPACING=\"" +
           platform::Value(f.letterSpacing.value_or(0)).toString() + "\" KERNING=\"0\">" + body + "</FONT></P>";
}

}  // namespace

std::string labelMarkup(const platform::TextField& field) {
    const std::string& text = field.text();
    std::string out;
    size_t start = 0;
    while (true) {
        size_t end = text.find_first_of("\r\n", start);
        std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        // The search counts bytes but the field counts UTF-16 units: after "é\n" the next line
        // starts at byte 3, unit 2.
        const int32_t unit = static_cast<int32_t>(platform::utf16Length(text.substr(0, start)));
        // An empty text, or the empty line after a final break, has no character to ask, so the
        // default format serves.
        auto format = field.length() > 0 && unit < field.length() ? field.getTextFormat(unit, unit + 1)
                                                                 : field.defaultTextFormat();
        out += paragraph(line, *format);
        if (end == std::string::npos) break;
        // "\r\n" is one break: "a\r\nb" gives two paragraphs, not three.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return out;
}

}  // namespace vornui::components
