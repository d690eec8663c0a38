// The second root and theme beside the first: scale getters before init,
// the size copy before the theme's recalculation, the screen's inches, the
// scale change announced with the second generation's event on its own
// dispatcher only, an empty skin registry, and the event's copy.

#include <memory>
#include <string>
#include <vector>

#include "GenerationStage.hpp"
#include "platform/core/Callback.hpp"
#include "vornUI2/VornUI2.hpp"
#include "vornUI2/events/VornUIEvent.hpp"
#include "vornUI2/theme/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace {

using platform::Callback;
using vornUI2::VornUI2;

class RootGenerations : public vornUI2_testing::GenerationStage {};

TEST_F(RootGenerations, BeforeInitEveryScaleIsOneAndThereIsNoStage) {
    open(2048, 768, "width");  // the first root's scale is 2 meanwhile
    EXPECT_EQ(vornui::VornUI::scale(), 2);
    EXPECT_FALSE(VornUI2::stage());
    EXPECT_FALSE(VornUI2::theme());
    for (double s : {VornUI2::scale(), VornUI2::widthScale(), VornUI2::heightScale(), VornUI2::minScale(),
                     VornUI2::maxScale()})
        EXPECT_EQ(s, 1);
    EXPECT_EQ(VornUI2::stageWidth(), 0);
}

TEST_F(RootGenerations, StageSizeIsCopiedBeforeTheThemeRecalculates) {
    open(1024, 768, "");
    initSecond("width");
    EXPECT_EQ(VornUI2::stageWidth(), 1024);
    std::vector<double> announced;
    VornUI2::dispatcher()->addEventListener(
        vornUI2::events::VornUIEvent::SCALE_CHANGE, Callback::lambda([&](const std::shared_ptr<platform::Event>& e) {
            auto second = std::dynamic_pointer_cast<vornUI2::events::VornUIEvent>(e);
            ASSERT_TRUE(second);
            announced.push_back(second->data.toNumber());
        }));
    int heardByFirst = 0;
    vornui::VornUI::dispatcher()->addEventListener(vornui::events::VornUIEvent::SCALE_CHANGE,
                                                   Callback::lambda([&] { ++heardByFirst; }));
    resizeStage(1536, 768);
    pass();
    EXPECT_EQ(VornUI2::stageWidth(), 1536);
    EXPECT_EQ(VornUI2::stageHeight(), 768);
    EXPECT_EQ(announced, std::vector<double>{1.5});
    EXPECT_EQ(VornUI2::scale(), 1.5);
    EXPECT_EQ(heardByFirst, 0);
    EXPECT_EQ(vornui::VornUI::scale(), 1);
}

TEST_F(RootGenerations, TabletByTheLongerSideInInches) {
    struct Case {
        int width, height;
        double dpi;
        bool tablet;
    };
    const Case cases[] = {{960, 540, 200, false}, {960, 540, 150, true}, {540, 960, 150, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.dpi));
        open(c.width, c.height, "");
        stage().setFullScreenSize(c.width, c.height);
        initSecond("dpi");
        VornUI2::root().currentDPI = c.dpi;
        EXPECT_EQ(VornUI2::isTablet(stage()), c.tablet);
        EXPECT_EQ(VornUI2::isPhone(stage()), !c.tablet);
    }
}

TEST_F(RootGenerations, SecondThemeHasNoSkinsOfItsOwnAndTheFirstRootsFormats) {
    open(1136, 640);
    initSecond("minLength");
    auto second = VornUI2::theme();
    ASSERT_TRUE(second->initilaized());
    // Nothing is registered: any name gives the default skin, unlike the first theme.
    auto skin = second->getSkin("buttonNormal");
    auto defaultSkin = vornui::VornUI::defaultSkinFactory();
    EXPECT_EQ(skin->width(), defaultSkin->width());
    EXPECT_NE(theme()->getSkin("buttonNormal")->width(), defaultSkin->width());
    // The same sizing of formats as the first theme, from the second root's stage.
    EXPECT_EQ(second->getTextFormat("label")->size, theme()->getTextFormat("label")->size);
    EXPECT_EQ(second->controlHeight, theme()->controlHeight);
    auto own = vornUI2::theme::VornTheme::defaultSkinFactory();
    EXPECT_EQ(own->width(), 81);  // 80 and the outline's half pixel each side
    ASSERT_TRUE(own->scale9Grid());
    EXPECT_EQ(own->scale9Grid()->width, 60);
}

TEST_F(RootGenerations, SecondEventCopiesAsItsOwnClass) {
    auto event = platform::make<vornUI2::events::VornUIEvent>(vornUI2::events::VornUIEvent::SELECT, 7, true, true);
    auto copy = std::dynamic_pointer_cast<vornUI2::events::VornUIEvent>(event->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type(), "select");
    EXPECT_EQ(copy->data.toNumber(), 7);
    EXPECT_TRUE(copy->bubbles());
    EXPECT_TRUE(copy->cancelable());
    EXPECT_FALSE(std::dynamic_pointer_cast<vornui::events::VornUIEvent>(event->clone()));
}

}  // namespace
