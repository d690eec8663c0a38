#pragma once
// What the second generation changes in every component and container, as
// mixins over the first generation's classes: each second-generation class
// is its first-generation twin with one of these on top, so the layout,
// deferral and construction code is the first generation's own.
//
// A component: a background colour that makes a visible skin, and a
// resize notification that goes only to its own listeners and does not
// bubble. A container, besides: it registers its lifecycle listeners after
// the whole construction, hears scale changes of the second root only,
// takes dotWidth and dotHeight at the second root's scale, and recomputes
// its layout on every resize that reaches its parent (bubbled ones too, but
// not those from inside itself).

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <utility>

#include "platform/core/Debug.hpp"
#include "platform/core/Event.hpp"
#include "platform/core/Reflection.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "vornui/components/Component.hpp"
#include "vornui/components/Container.hpp"

namespace vornUI2::components {

namespace generation {

// A 100 × 100 rectangle of the colour at full opacity.
std::shared_ptr<platform::Shape> colorSkin(uint32_t color);
std::shared_ptr<platform::EventDispatcher> scaleDispatcher();
double layoutScale();

}  // namespace generation

template <class FirstGeneration>
class ComponentGeneration : public FirstGeneration {
public:
    using FirstGeneration::FirstGeneration;

    // The last colour set, white if none was, whatever the skin shows.
    uint32_t bgColor() const { return bgColor_; }
    void setBgColor(uint32_t color) {
        bgColor_ = color;
        this->setBgSkin(generation::colorSkin(color));
    }

protected:
    void notifyResize() override { this->sendEvent(platform::Event::RESIZE); }

    // The reflected properties every second-generation class adds.
    template <class T>
    static platform::ClassBuilder<T>& describe(platform::ClassBuilder<T>& builder) {
        return builder.property("bgColor", &ComponentGeneration::bgColor, &ComponentGeneration::setBgColor);
    }

private:
    uint32_t bgColor_ = 0xFFFFFF;
};

template <class FirstGeneration>
class ContainerGeneration : public ComponentGeneration<FirstGeneration> {
    static_assert(std::is_base_of_v<vornui::components::Container, FirstGeneration>);

public:
    using ComponentGeneration<FirstGeneration>::ComponentGeneration;

protected:
    bool listensInPreinitialize() const override { return false; }
    std::shared_ptr<platform::EventDispatcher> scaleDispatcher() const override {
        return generation::scaleDispatcher();
    }
    double layoutScale() const override { return generation::layoutScale(); }
    bool hearsBubbledParentResizes() const override { return true; }
    void onParentResize(const std::shared_ptr<platform::Event>& event) override {
        // Its own or its descendants' resizes, bubbling up to a parent, come
        // from its own layout: following them would lay it out for ever.
        if (this->contains(std::dynamic_pointer_cast<platform::DisplayObject>(event->target()))) return;
        traceResize(std::source_location::current());
        this->deferLayout();
    }

private:
    // A first-generation parent hears the bubbling resizes of all its
    // descendants, dozens while a screen settles: the debug line is written
    // once per stage size, so each resize of the window shows once.
    void traceResize(const std::source_location& where) {
        if (!platform::isDebugging()) return;
        const auto stage = this->stage();
        const std::pair<int, int> size = stage ? std::pair(stage->stageWidth(), stage->stageHeight()) : std::pair(0, 0);
        if (tracedStageSize_ == size) return;
        tracedStageSize_ = size;
        platform::trace<std::string, std::string>(this->toString(), "catch resize event", where);
    }

    std::optional<std::pair<int, int>> tracedStageSize_;
};

}  // namespace vornUI2::components
