#pragma once
// A container with a text label and a skin per visual state. It follows the
// pointer through "normal", "hover" and "mouseDown", stays "selected" while
// selected, shows the state's skin (or darkens its normal skin when it has
// none for a pressed or selected state), calls its click handler, and as a
// toggle flips its selection on every click.
//
// The points where another generation's button differs are virtual: the
// darkening transform, the label and skin it makes, the scale it reads, the
// selection events and whether a width change redraws.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Callback.hpp"
#include "platform/pixels/ColorTransform.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/utils/SeldomSet.hpp"

namespace vornui::components {

class Label;

class Button : public Container {
    PLATFORM_REFLECTED(Button)
public:
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* HOVER = "hover";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* SELECTED = "selected";
    static constexpr const char* DISABLED = "disabled";

    explicit Button(platform::ConstructKey key, std::string text = "", platform::Value dataSource = nullptr);
    void afterConstruct() override;

    void preinitialize() override;
    void createChildren() override;
    void initialize() override;
    // A text stands for {text: ...}.
    void setDataSource(const platform::Value& config) override;
    StyleFactory styleFactory() const override;

    // Each handler costs a pointer until set: a list holds thousands of
    // buttons that set none.
    // Called on a click: with the click notification when it takes one
    // parameter, without arguments otherwise.
    utils::SeldomSet<platform::Callback> clickHandler;
    // Kept for users; the button never calls them.
    utils::SeldomSet<platform::Callback> upHandler, downHandler, overHandler, outHandler;
    // Called with a selection event when the button becomes selected or
    // unselected.
    utils::SeldomSet<platform::Callback> selectHandler, unselectHandler;
    // Kept for users; the button plays no sounds.
    utils::SeldomSet<platform::Value> soundOver, soundDown, soundUp, soundOut;
    // Shown on the normal skin while pressed or selected without a skin of
    // its own for the state.
    std::shared_ptr<platform::ColorTransform> darkColorTrans;

    // --- Text and label -------------------------------------------------------
    std::string text() const;
    void setText(const std::string& v);
    std::string htmlText() const;
    void setHtmlText(const platform::Value& v);
    const std::shared_ptr<Label>& label() const { return label_; }
    void setLabel(const std::shared_ptr<Label>& label);
    std::string labelFont() const;
    void setLabelFont(const std::string& v);
    double labelSize() const;
    void setLabelSize(double v);
    bool labelBold() const;
    void setLabelBold(bool v);
    double letterSpacing() const;
    void setLetterSpacing(double v);

    // --- Skins ------------------------------------------------------------------
    using Node = std::shared_ptr<platform::DisplayObject>;
    const Node& normalSkin() const { return normalSkin_; }
    void setNormalSkin(const Node& skin);
    const Node& downSkin() const { return downSkin_; }
    void setDownSkin(const Node& skin);
    const Node& hoverSkin() const { return hoverSkin_; }
    void setHoverSkin(const Node& skin);
    const Node& selectedSkin() const { return selectedSkin_; }
    void setSelectedSkin(const Node& skin);
    const Node& disabledSkin() const { return disabledSkin_; }
    void setDisabledSkin(const Node& skin) { disabledSkin_ = skin; }
    const Node& iconSkin() const { return iconSkin_; }
    void setIconSkin(const Node& skin);
    bool showIcon() const { return showIcon_; }
    void setShowIcon(bool v);

    // --- State ------------------------------------------------------------------
    bool toggle() const { return toggle_; }
    void setToggle(bool v) { toggle_ = v; }
    bool selected() const { return selected_; }
    void setSelected(bool v);
    const std::string& state() const { return state_; }

    void setWidth(double v) override;
    void setHeight(double v) override;
    void resize() override;
    void redraw() override;
    void showBorder(uint32_t color = 0xFF0000, int32_t contentColor = -1) override;

protected:
    // Stores the state and defers the redraw.
    void setState(const std::string& state);

    // Points where a generation differs.
    virtual double rootScale() const;
    virtual std::shared_ptr<platform::ColorTransform> defaultDarkColorTrans() const;
    // The normal skin of a button that adopted none.
    virtual Node makeDefaultNormalSkin() const;
    // The label of a button that the style function left without one.
    virtual std::shared_ptr<Label> makeDefaultLabel() const;
    virtual const char* selectType() const;
    virtual const char* changeType() const;
    virtual std::shared_ptr<platform::Event> makeSelectEvent() const;
    // Whether a text stands for {text: ...} as the configuration object.
    virtual bool textIsConfiguration() const { return true; }
    virtual bool widthChangeRedraws() const { return true; }

    void onPointerOver(const std::shared_ptr<platform::Event>& e);
    void onPointerOut(const std::shared_ptr<platform::Event>& e);
    void onPointerDown(const std::shared_ptr<platform::Event>& e);
    void onPointerUp(const std::shared_ptr<platform::Event>& e);
    void onClick(const std::shared_ptr<platform::Event>& e);

    std::shared_ptr<Label> label_;
    Node normalSkin_, downSkin_, hoverSkin_, disabledSkin_, selectedSkin_, iconSkin_;
    bool showIcon_ = false;
    std::string state_ = NORMAL;
    bool toggle_ = false;
    bool selected_ = false;
    std::shared_ptr<platform::ColorTransform> normalColorTrans_;

private:
    // A state change while not selected.
    void followPointer(const char* state);
    // Puts a skin in the old one's place and defers the redraw.
    void placeSkin(Node& slot, const Node& skin);
    void callHandler(const platform::Callback& handler, const std::shared_ptr<platform::Event>& e) const;
    void redrawLater() { callLater(method(&Component::redraw)); }

    // Reflected forms of the handlers.
    platform::Value clickHandlerValue() const;
    void setClickHandlerValue(const platform::Value& v);
    platform::Value selectHandlerValue() const;
    void setSelectHandlerValue(const platform::Value& v);
    platform::Value unselectHandlerValue() const;
    void setUnselectHandlerValue(const platform::Value& v);

    std::string constructorText_;
};

}  // namespace vornui::components
