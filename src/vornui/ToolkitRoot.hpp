#pragma once
// The state behind a toolkit generation's static root: the stage and its
// size, the design references, the deferred-call queue, the dispatcher of
// scale changes and the theme. Each generation's static facade forwards to
// its instance in the current runtime (so a new runtime starts before
// init); a generation that differs overrides the hooks.

#include <limits>
#include <memory>

#include "platform/core/Callback.hpp"
#include "platform/core/EventDispatcher.hpp"
#include "platform/display/Stage.hpp"
#include "vornui/managers/RenderManager.hpp"

namespace vornui {

class VornTheme;

class ToolkitRoot {
public:
    static constexpr double NOT_SET = std::numeric_limits<double>::quiet_NaN();

    ToolkitRoot();
    virtual ~ToolkitRoot();
    ToolkitRoot(const ToolkitRoot&) = delete;
    ToolkitRoot& operator=(const ToolkitRoot&) = delete;

    // Takes the stage, its size, makes it the render target, sets the theme
    // and follows the stage's resizes (before the theme does). Called again,
    // it first lets go of the stage and theme it had.
    void init(const std::shared_ptr<platform::Stage>& stage, const std::shared_ptr<VornTheme>& theme = nullptr);

    // Held weakly: the stage belongs to its loop.
    std::shared_ptr<platform::Stage> stage() const { return stage_.lock(); }
    double stageWidth = 0;
    double stageHeight = 0;
    double designWidth = 1024;
    double designHeight = 768;
    double designDPI = 321;
    double tabletScreenMinimumInches = 5;
    // Used in place of the screen's full-screen size when set.
    double screenPixelWidth = NOT_SET;
    double screenPixelHeight = NOT_SET;
    // The screen's dots per inch, taken from the stage by init unless set.
    double currentDPI = NOT_SET;

    managers::RenderManager& render() { return *render_; }
    const std::shared_ptr<platform::EventDispatcher>& dispatcher() const { return dispatcher_; }

    const std::shared_ptr<VornTheme>& theme() const { return theme_; }
    // Initialises a theme that is not yet initialised.
    void setTheme(const std::shared_ptr<VornTheme>& theme);

    // The theme's values, or 1 without a theme.
    double scale() const;
    double widthScale() const;
    double heightScale() const;
    double minScale() const;
    double maxScale() const;
    double stageMinLength() const;
    double stageMaxLength() const;

    double screenInchesX(const platform::Stage& stage) const;
    double screenInchesY(const platform::Stage& stage) const;
    bool isTablet(const platform::Stage& stage) const;
    bool isPhone(const platform::Stage& stage) const { return !isTablet(stage); }

protected:
    // Copies the stage's size; runs on init and on every stage resize.
    virtual void refreshStageSize();
    // Further subscriptions of a generation on the stage (and their removal).
    virtual void listenToStage(platform::Stage&) {}
    virtual void stopListening(platform::Stage&) {}
    // Stands for this root in its subscriptions.
    const std::shared_ptr<platform::LifetimeToken>& token() const { return token_; }

private:
    platform::Callback refreshCallback() const;
    // Stops following the stage's resizes and detaches the theme.
    void letGo();

    std::weak_ptr<platform::Stage> stage_;
    std::unique_ptr<managers::RenderManager> render_;
    std::shared_ptr<platform::EventDispatcher> dispatcher_;
    std::shared_ptr<VornTheme> theme_;
    std::shared_ptr<platform::LifetimeToken> token_ = platform::makeLifetimeToken();
};

}  // namespace vornui
