#include "platform/text/FontAliases.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/Containers.hpp"
#include "platform/text/TextField.hpp"

namespace {

using platform::TextField;
using platform::TextFormat;

// Latin letters and digits only: the faces that could draw them differ in
// width, so equal widths mean the same face drew them.
const char* const LATIN = "Kaldora Winter 14 ghijk";

double measuredWidth(const std::optional<std::string>& font) {
    auto field = platform::make<TextField>();
    auto format = platform::make<TextFormat>();
    format->font = font;
    format->size = 24;
    field->setDefaultTextFormat(format);
    field->setText(LATIN);
    return field->textWidth();
}

TEST(FontAliasTest, TheGamesFontNamesAndNoFontNameDrawLatinInTheOneSansFace) {
    const double sansFace = measuredWidth(std::string(platform::APPLICATION_SANS_FACE));
    const std::optional<std::string> cases[] = {"微软雅黑", "微软雅黑,Helvetica", "", std::nullopt};
    for (const auto& font : cases) {
        SCOPED_TRACE(font.value_or("(no font name)"));
        EXPECT_DOUBLE_EQ(measuredWidth(font), sansFace);
    }
}

TEST(FontAliasTest, AnInstalledFaceNamedExplicitlyIsNotReplaced) {
    // Shows that the width comparison above can tell faces apart.
    EXPECT_NE(measuredWidth(std::string("DejaVu Serif")), measuredWidth(std::string(platform::APPLICATION_SANS_FACE)));
}

}  // namespace
