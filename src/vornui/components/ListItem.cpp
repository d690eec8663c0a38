/*
 * Builds a list's default row and decides who lays it out. createChildren fills in the label and
 * skin that are still unset, then hands over to the radio button's own setup. Once added, a row
 * either follows its parent through the base handler or, when a list looks after it, only queues
 * one layout.
 */
#include "vornui/components/ListItem.hpp"

#include <cmath>

#include "vornui/VornUI.hpp"
#include "vornui/components/Label.hpp"

namespace vornui::components {

using platform::Args;
using platform::make;
using platform::Value;

const platform::ClassRecord& ListItem::staticClass() {
    static const platform::ClassRecord& r =
        platform::ClassBuilder<ListItem>("vornui.components::ListItem")
            .base<RadioButton>()
            .constructor([](const Args& a) {
                return make<ListItem>(a.at(0).isNullish() ? std::string() : a.at(0).toString(),
                                      a.get<Value>(1, nullptr));
            })
            .build();
    return r;
}

ListItem::ListItem(platform::ConstructKey key, std::string text, Value dataSource)
    : RadioButton(key, std::move(text), std::move(dataSource)) {}

void ListItem::createChildren() {
    const double s = VornUI::scale();
    if (!label_) {
        auto label = make<Label>("");
        label->setFormat(VornUI::getTextFormat("grayTextFormat"));
        label->setAlign("L");
        label->setCenterX(0);
        label->setCenterY(0);
        label->setAutoSize(true);
        label->setFontSize(32 * s);
        label->setColor(0);
        // The anchors clear the horizontal centring.
        label->setLeft(10);
        label->setRight(10);
        label_ = label;
        addChild(label_);
    }
    // A skin that is already set is kept, and lends its size only while the width is NaN, meaning
    // unset. At scale 2 the default skin gives 400 by 120.
    if (!normalSkin_) {
        normalSkin_ = VornUI::getSkin("buttonNormal");
        addChildAt(normalSkin_, 0);
        setSize(200 * s, 60 * s);
    } else if (std::isnan(width_)) {
        setSize(normalSkin_->width(), normalSkin_->height());
    }
    RadioButton::createChildren();
}

void ListItem::onAdded(const std::shared_ptr<platform::Event>& event) {
    if (!followedByList_) {
        RadioButton::onAdded(event);
        return;
    }
    // Skipping the base handler leaves the parent unfollowed. The target check ignores additions
    // of the row's own children.
    if (event->target().get() == this && parent()) deferLayout();
}

}  // namespace vornui::components
