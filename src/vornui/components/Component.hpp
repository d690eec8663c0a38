#pragma once
// The base of every toolkit control: a sprite with a fixed construction
// sequence (preinitialize, createChildren, initialize, then the
// configuration object, then each class's own steps), its own size model
// (an explicit width and height, or its content's size), resize and redraw
// deferred through the root's queue, a background skin at the bottom, a
// debug border, a greyed disabled look, and a record of every listener
// registration on it or by it, which destroy (or, failing that, the
// destructor) undoes.
//
// Made only through platform::make<T>(...): every constructor takes the
// factory's key first, so a control cannot skip its hooks.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ketrane/model/ListenerModel.hpp"
#include "ketrane/model/ListenerRecords.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Sprite.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/managers/RenderManager.hpp"

namespace vornui::components {

class Component : public platform::Sprite {
    PLATFORM_REFLECTED(Component)
public:
    using StyleFactory = VornTheme::StyleFactory;
    using Arguments = managers::RenderManager::Arguments;
    static constexpr double NOT_SET = std::numeric_limits<double>::quiet_NaN();

    explicit Component(platform::ConstructKey, platform::Value dataSource = nullptr);
    ~Component() override;
    // The construction sequence; a subclass with steps of its own after
    // the base's overrides it and calls its base first.
    void afterConstruct() override;

    // --- Class-wide style functions, by qualified class name --------------
    // A control class with a style function of its own reads it under its
    // own name (the theme installs "vornui.components::Label" and others),
    // for the life of the current runtime.
    static void setClassStyleFactory(std::string_view className, StyleFactory factory);
    static StyleFactory classStyleFactory(std::string_view className);

    // --- Hooks -------------------------------------------------------------
    virtual void preinitialize() {}
    // Makes the background skin; subclasses make their children here.
    virtual void createChildren();
    // Calls the style function, if any.
    virtual void initialize();

    const platform::Value& dataSource() const { return dataSource_; }
    // Stores the object and assigns each key naming a writable property
    // through its setter; other keys are ignored.
    virtual void setDataSource(const platform::Value& config);
    // The instance's own style function, else the class-wide one.
    virtual StyleFactory styleFactory() const;
    void setStyleFactory(StyleFactory factory) { styleFactory_ = std::move(factory); }

    // --- Deferred calls and events -----------------------------------------
    void callLater(const platform::Callback& method, Arguments args = {});
    void exeCallLater(const platform::Callback& method);
    void clearCallLater(const platform::Callback& method);
    // A method of this object as a comparable callback ("the same method of
    // the same object"); bind virtual methods through the class declaring
    // them, so overrides share the identity.
    template <class T, class R, class... A>
    platform::Callback method(R (T::*m)(A...)) {
        return platform::Callback::bind(self<T>(), m);
    }

    // The component's resize, redraw and layout as deferred calls.
    platform::Callback resizeMethod();
    platform::Callback redrawMethod();
    platform::Callback layoutMethod();
    void deferResize() { callLater(resizeMethod()); }
    void deferRedraw() { callLater(redrawMethod()); }

    // Dispatches a VornUIEvent only when the component has a listener of its
    // own for the type.
    void sendEvent(const std::string& type, const platform::Value& data = nullptr, bool bubbles = false,
                   bool cancelable = false);

    // A registration on another dispatcher, made and recorded.
    void addExternalListener(const std::shared_ptr<platform::EventDispatcher>& target, const std::string& type,
                             platform::Callback listener, bool useCapture = false, int32_t priority = 0,
                             bool useWeakReference = false);
    // Undoes the recorded registrations on the target, or all of them.
    void removeAllEventListener(const platform::EventDispatcher* target = nullptr);
    // Every registration on the component, whoever made it, then those it
    // made elsewhere. The ones on the component are read off its own
    // listener lists, which hold exactly them: a list cell is registered on
    // some twenty times, and a second copy of each would cost it 5 KB.
    std::vector<ketrane::model::ListenerModel> listenerRecords() const;

    // --- Position and size ------------------------------------------------
    // Move, then "vornui_move" once after the next pass.
    void setX(double v) override;
    void setY(double v) override;
    void setPostion(double x, double y);
    // The explicit size, or the content's while it is not set.
    double width() const override;
    double height() const override;
    // Stores the size (never stretches the node) and defers resize.
    void setWidth(double v) override;
    void setHeight(double v) override;
    void setSize(double w, double h);
    double explicitWidth() const { return width_; }
    double explicitHeight() const { return height_; }
    // The bounding box of all children, hidden ones included.
    double contentWidth() const;
    double contentHeight() const;
    double contentX() const;
    double contentY() const;
    // The size covered in the parent.
    double displayWidth() const { return width() * scaleX(); }
    double displayHeight() const { return height() * scaleY(); }
    // Each scale alone sends "resize" to the component's own listeners.
    void setScaleX(double v) override;
    void setScaleY(double v) override;
    double scaleXY() const { return scaleX(); }
    // Both scales, announcing nothing.
    void setScaleXY(double v);
    bool autoSize() const { return autoSize_; }
    virtual void setAutoSize(bool v);
    // The layout (containers).
    virtual void calcSize() {}
    // Background, border, the resize notification; cancels a pending resize.
    virtual void resize();
    // Cancels a pending redraw, then lays out.
    virtual void redraw();

    // --- Appearance --------------------------------------------------------
    bool disabled() const { return disabled_; }
    virtual void setDisabled(bool v);
    void setMouseChildren(bool v) override;
    const std::shared_ptr<platform::DisplayObject>& bgSkin() const { return bgSkin_; }
    virtual void setBgSkin(const std::shared_ptr<platform::DisplayObject>& skin);
    virtual void showBorder(uint32_t color = 0xFF0000, int32_t contentColor = -1);
    void hideBorder();
    bool borderVisible() const { return borderVisible_; }
    void setBorderVisible(bool v);

    // --- Tree --------------------------------------------------------------
    // Adds the component on top of the container's children.
    void setParent(const std::shared_ptr<platform::DisplayObjectContainer>& container);
    void remove();
    void removeChildByName(const std::string& name);
    // Puts newCon in oldCon's place (or on top when oldCon is not a child).
    std::shared_ptr<platform::DisplayObject> swapContent(const std::shared_ptr<platform::DisplayObject>& oldCon,
                                                         const std::shared_ptr<platform::DisplayObject>& newCon);
    // Undoes every recorded registration and removes all children.
    virtual void destroy();
    bool destroyed() const { return destroyed_; }

protected:
    // The queue the component defers through.
    virtual managers::RenderManager& renderManager() const;
    // Sends the resize notification: a plain "resize" that bubbles.
    virtual void notifyResize();
    // The local box of the children.
    platform::Box childrenBox() const;

    double width_ = NOT_SET;
    double height_ = NOT_SET;
    bool autoSize_ = false;
    bool disabled_ = false;
    bool childrenInput_ = false;
    bool selfInput_ = true;
    bool borderVisible_ = false;
    std::shared_ptr<platform::DisplayObject> bgSkin_;
    platform::Value dataSource_;
    StyleFactory styleFactory_;
    bool destroyed_ = false;
    // The debug border, made when first shown: most components never show it.
    platform::Shape& border();
    std::shared_ptr<platform::Shape> border_;
    // Registrations made elsewhere (those on the component are its lists').
    ketrane::model::ListenerRecords listeners_;

private:
    // "vornui_move" after the next pass.
    void deferMove();

    // The configuration object given to the constructor, applied last.
    platform::Value constructorConfig_;
};

}  // namespace vornui::components
