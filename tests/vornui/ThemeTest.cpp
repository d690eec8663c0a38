// The theme's scale methods, text formats, metrics and skins, and the
// root's sizes and defaults.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ToolkitStage.hpp"
#include "platform/core/Event.hpp"
#include "vornui/components/Component.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace {

using platform::Callback;
using vornui::VornTheme;
using vornui::VornUI;

// Nothing is opened in advance: each test calls open() itself, as the stage size and scale method
// are part of what it checks. Scale announcements are gathered in a list that a test compares as a
// whole, so both their values and their number count.
class Theme : public vornui_testing::ToolkitStage {
protected:
    // Counts "scaleChange" on the root's dispatcher, keeping the payload.
    void countScaleChanges() {
        // Tests call this after the root is initialised, so the list holds only changes from then
        // on.
        VornUI::dispatcher()->addEventListener(
            vornui::events::VornUIEvent::SCALE_CHANGE, Callback::lambda([this](const std::shared_ptr<platform::Event>& e) {
                auto ui = std::dynamic_pointer_cast<vornui::events::VornUIEvent>(e);
                // An event of another type is stored as NaN, which equals nothing, not even
                // itself, so any list comparison with it fails.
                announced.push_back(ui ? ui->data.toNumber() : std::nan(""));
            }));
    }
    std::vector<double> announced;
};

struct MethodCase {
    std::string method;
    double scale;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of MethodCase.
// Failures then show the method's name instead of raw bytes.
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.method; }

// Theme already derives from a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class ScaleMethods : public Theme, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(ScaleMethods, OnA1136By640Stage) {
    open(1136, 640, GetParam().method);
    EXPECT_NEAR(VornUI::scale(), GetParam().scale, 1e-12);
    // 1.109375 is 1136 / 1024, so the scales are measured against a 1024 by 768 design. Both side
    // scales are the same for each method in the table; only scale() depends on it.
    EXPECT_DOUBLE_EQ(VornUI::widthScale(), 1.109375);
    EXPECT_DOUBLE_EQ(VornUI::heightScale(), 640.0 / 768);
}

// "none" and a method the theme does not know both leave the scale at 1. The last argument makes
// the method the test's name suffix, so methods added here must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, ScaleMethods,
                         ::testing::Values(MethodCase{"minLength", 640.0 / 768}, MethodCase{"maxLength", 1.109375},
                                           MethodCase{"width", 1.109375}, MethodCase{"height", 640.0 / 768},
                                           MethodCase{"none", 1}, MethodCase{"unknown", 1}),
                         [](const ::testing::TestParamInfo<MethodCase>& i) { return i.param.method; });

TEST_F(Theme, DpiMethodDividesByTheDesignDpi) {
    open(1136, 640, "dpi", {.contentsScaleFactor = 1, .dpi = 160});
    // The design density is 321, so 160 gives about 0.498. The stage size has no part in this
    // method.
    EXPECT_NEAR(VornUI::scale(), 160.0 / 321, 1e-12);
}

TEST_F(Theme, MinLengthFontsFormatsAndMetrics) {
    open(1136, 640, "minLength");
    // The theme's size follows its text scale: 32 x 640 / 768 = 26.67, rounded to 27. The root's
    // format below is sized from the stage instead, so the two differ.
    EXPECT_EQ(theme()->fontSize, 27);
    EXPECT_EQ(VornUI::getTextFormat()->size.value_or(0), 32) << "640 / 20";
    EXPECT_EQ(theme()->gridSize, 73);
    EXPECT_EQ(theme()->gutterSize, 18);
    EXPECT_EQ(theme()->wideControlSize, 255);
    EXPECT_EQ(theme()->calloutBorderPaddingSize, -7);
    EXPECT_EQ(theme()->primaryTextFormat->font.value_or(""), "微软雅黑,Helvetica");
    // The theme's own format leaves the alignment unset, unlike the named formats from
    // getTextFormat(), which are centred.
    EXPECT_FALSE(theme()->primaryTextFormat->align.has_value());
}

TEST_F(Theme, ResizeRecalculatesFromTheNewSizeAndAnnouncesOnlyChanges) {
    open(1136, 640, "minLength");
    countScaleChanges();
    resizeStage(1280, 720);
    EXPECT_EQ(VornUI::stageWidth(), 1280) << "the root refreshed its size first";
    // 720 / 768 = 0.9375. The next resize changes only the longer side, so this method arrives at
    // the same scale.
    EXPECT_DOUBLE_EQ(VornUI::scale(), 0.9375);
    resizeStage(1300, 720);
    EXPECT_EQ(announced, std::vector<double>{0.9375}) << "the same scale is not announced again";
}

// A second init (the application root's, after a test's or a host's own)
// replaces the first: the old theme stops following the stage, and the
// root follows it once.
TEST_F(Theme, ASecondInitLetsGoOfTheFirstTheme) {
    open(1136, 640, "minLength");
    auto first = theme();
    auto second = std::make_shared<VornTheme>("minLength");
    // The root is initialised directly, not through open(), so the fixture's theme() still returns
    // the first theme.
    VornUI::init(stagePtr(), second);
    countScaleChanges();
    resizeStage(1280, 720);
    EXPECT_EQ(VornUI::theme(), second);
    EXPECT_DOUBLE_EQ(second->scale(), 0.9375);
    EXPECT_DOUBLE_EQ(first->scale(), 640.0 / 768) << "the first theme no longer recalculates";
    // A first theme that still followed the stage could add a second entry here.
    EXPECT_EQ(announced, std::vector<double>{0.9375}) << "announced once, by the theme in force";
}

TEST_F(Theme, OnlyTheStagesOwnResizeRecalculatesNotAToolkitResizeBubblingUpToIt) {
    open(1136, 640, "minLength");
    // The 2 is a marker: any recalculation at this size would replace it with 640 / 768.
    theme()->setScale(2);
    auto c = platform::make<vornui::components::Component>();
    stage().addChild(c);
    c->resize();
    EXPECT_EQ(VornUI::scale(), 2);
    // The real resize shows that the theme is still listening, so the unchanged 2 above was not
    // due to a dead listener.
    resizeStage(1136, 700);
    EXPECT_DOUBLE_EQ(VornUI::scale(), 700.0 / 768);
}

TEST_F(Theme, NoneKeepsTheScaleSetByHandAndAnnouncesNothing) {
    open(1136, 640, "none");
    // Listening starts before setScale(), so the empty list covers the scale set by hand as well
    // as the resize.
    countScaleChanges();
    theme()->setScale(2);
    resizeStage(800, 600);
    EXPECT_EQ(VornUI::scale(), 2);
    EXPECT_TRUE(announced.empty());
}

// The theme's fonts are as large on the screen whatever its density: the
// text scale divides the global scale by the physical pixels per stage
// pixel, and the font size, round(32 x text scale), never falls below 4.
TEST_F(Theme, TheTextScaleAndFontSizeShrinkWithTheScreensDensity) {
    // At 1136 by 640 and density 2, the text scale is 0.833 / 2 = 0.417 and the font 32 x 0.417 =
    // 13.3, so 13. In the last case 32 x 50 / 768 is about 2.1, which the lower bound raises to 4.
    const struct {
        int width, height;
        double contentsScaleFactor;
        double scale, textScale;
        int fontSize;
    } cases[] = {
        {1136, 640, 1, 640.0 / 768, 640.0 / 768, 27},
        {1136, 640, 2, 640.0 / 768, 320.0 / 768, 13},
        {1136, 640, 3, 640.0 / 768, 640.0 / 768 / 3, 9},
        {2048, 1536, 2, 2, 1, 32},
        {200, 100, 2, 100.0 / 768, 50.0 / 768, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                     std::to_string(c.contentsScaleFactor));
        // Each case gets a new stage and theme, so nothing carries over from the case before.
        open(c.width, c.height, "minLength", {.contentsScaleFactor = c.contentsScaleFactor, .dpi = 72});
        EXPECT_DOUBLE_EQ(theme()->scale(), c.scale);
        EXPECT_DOUBLE_EQ(theme()->textScale(), c.textScale);
        EXPECT_EQ(theme()->fontSize, c.fontSize);
        EXPECT_EQ(theme()->primaryTextFormat->size.value_or(0), c.fontSize);
    }
}

TEST_F(Theme, AStageThatScalesItselfGivesScaleOneAndFormatSize24) {
    // The stage opens without a theme so that the scale mode is in place before the theme is made
    // and set.
    open(1136, 640, "");
    stage().setScaleMode(platform::Stage::SHOW_ALL);
    auto theme = std::make_shared<VornTheme>("minLength");
    VornUI::setTheme(theme);
    EXPECT_EQ(VornUI::scale(), 1);
    // The usual rule would give 640 / 20 = 32 on this stage; a stage that scales itself gets the
    // fixed 24.
    EXPECT_EQ(VornUI::getTextFormat("label")->size.value_or(0), 24);
}

struct FormatCase {
    std::string name;
    uint32_t color;
};
// The quotes keep the case with the empty name visible in the output.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class TextFormats : public Theme, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(TextFormats, CopyTheTemplateOfTheName) {
    open(1136, 640, "minLength");
    auto f = VornUI::getTextFormat(GetParam().name);
    // An unset colour reads as 1, which no case expects. A fallback of 0 would pass for black.
    EXPECT_EQ(f->color.value_or(1), GetParam().color);
    EXPECT_EQ(f->font.value_or(""), "微软雅黑");
    EXPECT_EQ(f->align, platform::TextAlign::Center);
    EXPECT_NE(VornUI::getTextFormat(GetParam().name), f) << "a new copy each time";
}

// The empty and the unregistered name both fall back to a white format. There is no name function
// here, since an empty name is not a valid test suffix; the cases are numbered instead.
INSTANTIATE_TEST_SUITE_P(Table, TextFormats,
                         ::testing::Values(FormatCase{"label", 0x000000}, FormatCase{"textInput", 0x000000},
                                           FormatCase{"blackTextFormat", 0x000000}, FormatCase{"gray", 0xB4B4B4},
                                           FormatCase{"button", 0xFFFFFF}, FormatCase{"", 0xFFFFFF},
                                           FormatCase{"unregistered", 0xFFFFFF}));

TEST_F(Theme, EverySkinCallMakesANewShape) {
    open(1136, 640, "minLength");
    auto first = VornUI::getSkin("bg"), second = VornUI::getSkin("bg");
    ASSERT_TRUE(first && second);
    // The pointers are compared, so a shared or cached skin would fail even if it looked the same.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->scaleX(), 1) << "\"bg\" is not scaled";
    EXPECT_DOUBLE_EQ(VornUI::getSkin("buttonNormal")->scaleX(), 640.0 / 768) << "\"buttonNormal\" is";
    EXPECT_TRUE(VornUI::getSkin("no such skin")) << "an unregistered name gives the default skin";
}

TEST_F(Theme, WithoutAThemeTheRootGivesDefaults) {
    open(1136, 640, "");
    EXPECT_EQ(VornUI::scale(), 1);
    auto f = VornUI::getTextFormat();
    // The size still comes from the stage, 640 / 20, while the colour is black and the font is
    // left unset.
    EXPECT_EQ(f->size.value_or(0), 32);
    EXPECT_EQ(f->color.value_or(1), 0u);
    EXPECT_FALSE(f->font.has_value());
    auto skin = VornUI::getSkin("bg");
    ASSERT_TRUE(skin->scale9GridRef());
    EXPECT_EQ(skin->width(), 41) << "40 wide with a 1-pixel outline";
}

struct RoundCase {
    int width, height;
    double roundedWidth, roundedHeight;
};

class RootSizes : public Theme, public ::testing::WithParamInterface<RoundCase> {};

// Sizes go to the nearest multiple: 1136 / 500 = 2.27 gives 1000, 750 / 500 = 1.5 goes up to 1000,
// and 249 falls to 0. Code that divides by these values must allow for zero.
TEST_P(RootSizes, RoundToMultiplesOf500AndKnowTheShorterSide) {
    const RoundCase& c = GetParam();
    open(c.width, c.height, "minLength");
    EXPECT_EQ(VornUI::stageRoximativeWidth(), c.roundedWidth);
    EXPECT_EQ(VornUI::stageRoximativeHeight(), c.roundedHeight);
    EXPECT_EQ(VornUI::stageMinLength(), std::min(c.width, c.height));
    EXPECT_EQ(VornUI::stageMaxLength(), std::max(c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Table, RootSizes,
                         ::testing::Values(RoundCase{1136, 640, 1000, 500}, RoundCase{640, 1136, 500, 1000},
                                           RoundCase{1136, 750, 1000, 1000}, RoundCase{200, 249, 0, 0}));

struct TabletCase {
    double pixelWidth, pixelHeight, dpi;
    bool tablet;
};

class Tablets : public Theme, public ::testing::WithParamInterface<TabletCase> {};

TEST_P(Tablets, TheLongerSideInInchesDecides) {
    open(400, 300, "minLength");
    const TabletCase& c = GetParam();
    // The root's fields are written after open(), which initialises the root. The answer follows
    // these values, not the 400 by 300 stage.
    VornUI::root().screenPixelWidth = c.pixelWidth;
    VornUI::root().screenPixelHeight = c.pixelHeight;
    VornUI::root().currentDPI = c.dpi;
    EXPECT_EQ(VornUI::isTablet(stage()), c.tablet);
    EXPECT_EQ(VornUI::isPhone(stage()), !c.tablet);
}

// 960 pixels are 4.8 inches at 200 dpi, a phone, and 6.4 at 150 dpi, a tablet, so the limit lies
// between them. The upright case guards against using the width alone, which would give 540 / 150
// = 3.6 inches.
INSTANTIATE_TEST_SUITE_P(Table, Tablets,
                         ::testing::Values(TabletCase{960, 540, 200, false}, TabletCase{960, 540, 150, true},
                                           TabletCase{540, 960, 150, true}));

}  // namespace
