// What the theme's skins look like on screen when stretched: the parts
// outside the nine-slice grid keep their size.

#include <gtest/gtest.h>

#include "Pixels.hpp"
#include "ToolkitStage.hpp"
#include "vornui/components/Component.hpp"

namespace {

using platform::make;
using vornui::VornTheme;
using vornui::VornUI;
using vornui::components::Component;

// Theme colours are 0xRRGGBB while a pixel read back has its alpha in the top byte, so the two
// compare equal only after full alpha is added.
uint32_t opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

class SkinPixels : public vornui_testing::ToolkitStage {
protected:
    // A component showing the named skin, stretched to 300 × 120 at (10, 10).
    void showStretched(const std::string& skinName) {
        open(400, 200, "none");
        auto c = make<Component>();
        auto skin = VornUI::getSkin(skinName);
        c->setBgSkin(skin);
        c->setSize(300, 120);
        c->setPostion(10, 10);
        stage().addChild(c);
        pass();
        pass();
    }
    uint32_t at(int x, int y) { return backend().pixel(x, y); }
};

TEST_F(SkinPixels, AStretchedButtonSkinKeepsItsFourPixelBottomStrip) {
    showStretched("buttonNormal");
    // The skin covers y 10 to 129, so a strip of four rows is 126 to 129. Row 125 must still show
    // the face; a strip that grew with the stretch would reach into it.
    for (int y : {126, 129}) EXPECT_EQ(at(160, y), opaque(VornTheme::DARK_BLUE)) << "strip at y " << y;
    for (int y : {11, 70, 125}) EXPECT_EQ(at(160, y), opaque(VornTheme::BLUE)) << "face at y " << y;
    EXPECT_EQ(at(160, 130), 0xFFFFFFFFu) << "nothing below the 120-pixel skin";
    // 309 is the last column: 10 + 300 − 1.
    EXPECT_EQ(at(309, 128), opaque(VornTheme::DARK_BLUE)) << "the strip reaches the right edge";
}

TEST_F(SkinPixels, TheRoundDarkBlueSkinShowsALightStripAtTheBottom) {
    showStretched("darkBlueRoundSkin");
    EXPECT_EQ(at(160, 127), opaque(VornTheme::LIGHT_BLUE));
    EXPECT_EQ(at(160, 100), opaque(VornTheme::DARK_BLUE));
    EXPECT_NE(at(10, 10), opaque(VornTheme::DARK_BLUE)) << "the corner is rounded";
    // Two pixels in from the corner the face is already solid, which keeps the rounding small even
    // when stretched.
    EXPECT_EQ(at(12, 12), opaque(VornTheme::DARK_BLUE));
}

TEST_F(SkinPixels, ThePanelSkinIsTranslucent) {
    showStretched("panelBg");
    uint32_t p = at(160, 70);
    // LIGHT_BLACK at 0.8 over white: each channel 0.8 × c + 0.2 × 255.
    using test_support::channel;
    // Red is 0.8 × 67 + 51 = 104.6 and blue 0.8 × 84 + 51 = 118.2; the tolerance of 2 absorbs
    // rounding in the blend.
    EXPECT_NEAR(channel(p, 16), 0.8 * 0x43 + 51, 2);
    EXPECT_NEAR(channel(p, 0), 0.8 * 0x54 + 51, 2);
}

// Skins of a kind share one drawing until one of them is drawn into.
TEST_F(SkinPixels, DrawingIntoOneSkinLeavesTheOthersOfItsKind) {
    open(400, 300, "none");
    auto drawnInto = VornUI::getSkin("buttonNormal");
    auto other = VornUI::getSkin("buttonNormal");
    other->setX(200);
    stage().addChild(drawnInto);
    stage().addChild(other);
    pass();
    auto& g = *drawnInto->graphics();
    // Checked before anything is drawn: the graphics handed out must already contain the skin's
    // own shape, or the red square would replace it instead of being added.
    EXPECT_EQ(g.bounds(false).width(), 100) << "the surface asked for holds the skin's drawing";
    g.beginFill(0xFF0000);
    g.drawRect(0, 0, 50, 50);
    g.endFill();
    // One skin is taken before the drawing and one after it, so both an existing skin and a newly
    // made one are shown to be unaffected.
    auto later = VornUI::getSkin("buttonNormal");
    later->setY(120);
    stage().addChild(later);
    pass();
    EXPECT_EQ(at(20, 20), opaque(0xFF0000));
    EXPECT_EQ(at(70, 70), opaque(VornTheme::BLUE)) << "the drawing added to the skin's own";
    // x 220 belongs to the skin moved to x 200, and x 20 to the one moved to y 120. Both points
    // are at (20, 20) inside their skin, where the red square would show if it had leaked; 78
    // lower is the bottom strip.
    for (int x : {220, 20}) {
        const int y = x == 20 ? 140 : 20;
        EXPECT_EQ(at(x, y), opaque(VornTheme::BLUE)) << "another skin of the kind at " << x << "," << y;
        EXPECT_EQ(at(x, y + 78), opaque(VornTheme::DARK_BLUE));
    }
}

}  // namespace
