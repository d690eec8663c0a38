/*
 * Static access to the root that belongs to the current runtime, with plain defaults for skins and
 * text formats while no theme is set. The root used here extends ToolkitRoot with rounded stage
 * sizes, refreshed along with the exact ones, and a listener for the Back key. Every call looks
 * the root up again, so after a change of runtime, init has to be called for the new one.
 */
#include "vornui/VornUI.hpp"

#include <cmath>

#include "ketrane/math/MathCore.hpp"
#include "platform/core/Event.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/managers/BackManager.hpp"

namespace vornui {

using platform::make;

namespace {

// The first generation's root: rounded stage sizes and the Back key.
class FirstGenerationRoot : public ToolkitRoot {
public:
    double roximativeWidth = 0, roximativeHeight = 0;

protected:
    void refreshStageSize() override {
        // Has to come first, since the rounded sizes are computed from the values it copies.
        ToolkitRoot::refreshStageSize();
        roximativeWidth = ketrane::math::MathCore::round(stageWidth, 500);
        roximativeHeight = ketrane::math::MathCore::round(stageHeight, 500);
    }
    void listenToStage(platform::Stage& stage) override {
        stage.addEventListener(platform::KeyboardEvent::KEY_DOWN, keyCallback());
    }
    void stopListening(platform::Stage& stage) override {
        stage.removeEventListener(platform::KeyboardEvent::KEY_DOWN, keyCallback());
    }

private:
    // Shares the root's token with the resize callback but takes the number 2, which tells the two
    // apart. Adding and removing both build it here, so they agree.
    platform::Callback keyCallback() const {
        return platform::Callback::lambda(token(), 2, [](const std::shared_ptr<platform::Event>& e) {
            auto key = std::dynamic_pointer_cast<platform::KeyboardEvent>(e);
            // Other keys pass through with their default action intact.
            if (!key || key->keyCode() != VornUI::BACK_KEY) return;
            // Keeps the platform from also carrying out its own action for the key.
            key->preventDefault();
            managers::BackManager::runLast();
        });
    }
};

FirstGenerationRoot& firstRoot() { return platform::Runtime::current().service<FirstGenerationRoot>(); }

}  // namespace

ToolkitRoot& VornUI::root() { return firstRoot(); }

void VornUI::init(const std::shared_ptr<platform::Stage>& stage, const std::shared_ptr<VornTheme>& theme) {
    firstRoot().init(stage, theme);
}

double VornUI::stageRoximativeWidth() { return firstRoot().roximativeWidth; }
double VornUI::stageRoximativeHeight() { return firstRoot().roximativeHeight; }

std::shared_ptr<platform::Shape> VornUI::getSkin(const std::string& name) {
    return theme() ? theme()->getSkin(name) : defaultSkinFactory();
}

std::shared_ptr<platform::TextFormat> VornUI::getTextFormat(const std::string& name) {
    return theme() ? theme()->getTextFormat(name) : defaultTextFormatFactory();
}

// Needs no theme, so it also serves as the theme's fallback for unregistered skin names. The grid
// leaves 10 units on each side (10 + 20 + 10 = 40), enough to hold the rounded corners
// unstretched.
std::shared_ptr<platform::Shape> VornUI::defaultSkinFactory() {
    auto shape = make<platform::Shape>();
    auto& g = *shape->graphics();
    g.lineStyle(1, 0x000000);
    g.beginFill(0xFFFFFF);
    g.drawRoundRect(0, 0, 40, 40, 10, 10);
    g.endFill();
    shape->setScale9Grid(make<platform::Rectangle>(10, 10, 20, 20));
    return shape;
}

// Sets only size and colour; the font and alignment stay as a new TextFormat has them.
std::shared_ptr<platform::TextFormat> VornUI::defaultTextFormatFactory() {
    auto f = make<platform::TextFormat>();
    f->size = 32;
    f->color = 0x000000;
    return f;
}

const platform::ColorTransform& VornUI::darkColorTrans() { return VornTheme::darkColorTrans(); }
// Each call makes a new format, so a caller may change the result without affecting others.
std::shared_ptr<platform::TextFormat> VornUI::grayTextFormat() { return VornTheme::templateFormat(0xB4B4B4); }
std::shared_ptr<platform::TextFormat> VornUI::whiteTextFormat() { return VornTheme::templateFormat(0xFFFFFF); }
std::shared_ptr<platform::TextFormat> VornUI::blackTextFormat() { return VornTheme::templateFormat(0x000000); }

}  // namespace vornui
