#pragma once
// A clipped box whose content the user drags or wheels. Motion is computed
// once per frame tick, in pixels per frame: the content follows the pointer
// while dragged (at half speed where it is dragged further past an edge),
// glides on with friction after release, and is pulled back by half its
// overshoot per frame until it snaps onto the edge. A drag of more than 5
// pixels stops the content from taking the pointer, so it cancels presses.
//
// Children, bottom to top: the background, the inner container (which
// holds the content and moves: its negated position is the scroll offset),
// the horizontal and the vertical bar, which stay in place.

#include <memory>
#include <string>

#include "platform/core/Event.hpp"
#include "vornui/components/Container.hpp"

namespace vornui::components {

class SimpleScrollBar;

class ScrollContainer : public Container {
    PLATFORM_REFLECTED(ScrollContainer)
public:
    static constexpr const char* HORIZONTAL = "horizontal";
    static constexpr const char* VERTICAL = "vertical";
    static constexpr const char* ALL = "all";
    // Any other direction moves both ways; this one also lets both bars show.
    static constexpr const char* ANY = "any";
    // Beyond this distance from where the press began the content stops
    // taking the pointer.
    static constexpr double CLICK_THRESHOLD = 5;

    explicit ScrollContainer(platform::ConstructKey key, std::shared_ptr<platform::DisplayObject> content = nullptr,
                             platform::Value dataSource = nullptr);
    void afterConstruct() override;

    void preinitialize() override;
    void createChildren() override;
    void initialize() override;

    // --- Content -------------------------------------------------------------
    const std::shared_ptr<platform::DisplayObject>& content() const { return content_; }
    // Null does nothing; another node replaces the previous content.
    void setContent(const std::shared_ptr<platform::DisplayObject>& content);
    std::shared_ptr<platform::DisplayObject> addContent(const std::shared_ptr<platform::DisplayObject>& child);
    std::shared_ptr<platform::DisplayObject> removeContent(const std::shared_ptr<platform::DisplayObject>& child);
    std::shared_ptr<platform::DisplayObject> removeContentAt(int index);
    // Every child of the inner container, whatever the index.
    void removeAllContent(int index = 0);
    const std::shared_ptr<Container>& container() const { return container_; }

    // --- Position --------------------------------------------------------------
    double scrollX() const;
    double scrollY() const;
    // At once, unclamped: past the edge the next frames pull it back.
    void setScrollX(double v);
    void setScrollY(double v);
    double maxScrollX() const { return innerContentWidth() - width(); }
    double maxScrollY() const { return innerContentHeight() - height(); }
    // How far the content stands past an edge: negative past the end,
    // positive past the start, 0 inside.
    double overloadX() const;
    double overloadY() const;
    double speedX() const { return speedX_; }
    double speedY() const { return speedY_; }

    // --- Settings ----------------------------------------------------------------
    const std::string& direction() const { return direction_; }
    void setDirection(const std::string& v) { direction_ = v; }
    bool touchScroll = true;
    bool hasHorizontalScrollBar() const { return hasHorizontalScrollBar_; }
    void setHasHorizontalScrollBar(bool v);
    bool hasVerticalScrollBar() const { return hasVerticalScrollBar_; }
    void setHasVerticalScrollBar(bool v);
    std::shared_ptr<SimpleScrollBar> horizontalScrollBar, verticalScrollBar;

    // --- Motion ----------------------------------------------------------------------
    bool dragging() const { return onDrag_; }
    // One frame while dragged, and one frame without.
    void onDrag();
    void offDrag();
    // Begins a drag at the pointer, whether or not touchScroll is set.
    void startDrag();
    // Ends the drag as a release does.
    void stopDrag();

    void redraw() override;
    void resize() override;

protected:
    // The inner container's content size; a subclass that knows its
    // content's extent may answer without measuring every child.
    virtual double innerContentWidth() const;
    virtual double innerContentHeight() const;
    // A child was added to or taken from the inner container.
    virtual void contentChanged() {}
    virtual void onFrame(const std::shared_ptr<platform::Event>& event);

    void onPointerDown(const std::shared_ptr<platform::Event>& event);
    void onPointerUp(const std::shared_ptr<platform::Event>& event);
    void onWheel(const std::shared_ptr<platform::Event>& event);
    // The pointer in own coordinates; false off the stage.
    bool pointerPosition(double& x, double& y) const;
    void updateBarValues();

    std::shared_ptr<platform::DisplayObject> content_;
    std::shared_ptr<Container> container_;
    bool onDrag_ = false;
    double startX_ = 0, startY_ = 0;
    double lastX_ = 0, lastY_ = 0;
    double speedX_ = 0, speedY_ = 0;
    std::string direction_ = ALL;
    // "vertical", "horizontal", or anything else for: vertical unless the
    // content is more than 10 pixels wider than the box.
    std::string mouseWheelScrollDirection_ = ALL;
    double mouseWheelScrollStep_ = 5;
    bool hasHorizontalScrollBar_ = true;
    bool hasVerticalScrollBar_ = true;

private:
    void beginAt(double x, double y);
    std::shared_ptr<platform::DisplayObject> constructorContent_;
};

}  // namespace vornui::components
