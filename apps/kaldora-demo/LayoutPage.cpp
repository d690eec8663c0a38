/*
 * Builds boxes that each show one way of placing a container. ruleBox makes a box, applies a
 * placement lambda and captions it; the caption is plain text, so it must be kept in step with the
 * lambda by hand. Most boxes sit on the page, one is nested in the left one, and the centre box
 * has a second label that a resize listener rewrites.
 */
#include "LayoutPage.hpp"

#include <cmath>
#include <functional>
#include <string>

#include "GalleryParts.hpp"
#include "platform/core/Event.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"

namespace demo {

namespace {

using platform::Callback;
using vornui::VornTheme;
using vornui::components::Container;
using vornui::components::Page;

using Placement = std::function<void(Container&)>;

// A box of the colour placed by the rule, captioned with the rule's text.
std::shared_ptr<Container> ruleBox(Container& parent, uint32_t rgb, const std::string& rule, const Placement& place) {
    // The rule is applied before the box joins its parent, so it is already in place when the
    // parent first lays the box out.
    auto box = colouredBox(rgb);
    place(*box);
    box->addChild(caption(rule, 18));
    parent.addChild(box);
    return box;
}

// Rounds to the nearest whole number, so a width of 299.6 shows as 300.
std::string sizeText(const Container& box) {
    return "centerX 0 · centerY 0: " + std::to_string(std::lround(box.width())) + " × " +
           std::to_string(std::lround(box.height()));
}

}  // namespace

std::shared_ptr<Page> makeLayoutPage(std::ostream&) {
    auto page = platform::make<Page>();
    page->setBgSkin(flatSkin(VornTheme::LIGHT_GRAY));
    ruleBox(*page, VornTheme::DARK_BLUE, "left 20 · right 20 · top 20 · dotHeight 60", [](Container& c) {
        // The anchors of 20 are not multiplied by the toolkit's scale, unlike the dotHeight, which
        // is in design units.
        c.setLeft(20), c.setRight(20), c.setTop(20), c.setDotHeight(60);
    });
    auto side = ruleBox(*page, VornTheme::LIGHT_BLACK, "left 20\npercentWidth 0.22",
                        [](Container& c) {
                            // The top and bottom fractions leave 1 − 0.2 − 0.2 = 0.6 of the page's
                            // height; the caption names only part of the rule.
                            c.setLeft(20), c.setPercentWidth(0.22), c.setPercentTop(0.2), c.setPercentBottom(0.2);
                        });
    ruleBox(*side, VornTheme::LIGHT_READ, "percentWidth\n0.8", [](Container& c) {
        c.setPercentWidth(0.8), c.setCenterX(0), c.setPercentHeight(0.25), c.setBottom(10);
    });
    auto centre = ruleBox(*page, VornTheme::BLUE, "dotWidth 300 · dotHeight 130", [](Container& c) {
        c.setDotWidth(300), c.setDotHeight(130), c.setCenterX(0), c.setCenterY(0);
    });
    // Starts empty and gets its text from the resize listener; the centre offset keeps it apart
    // from the rule's caption, which stays at centerY 0.
    auto sizeLabel = caption("", 18);
    sizeLabel->setCenterY(30 * vornui::VornUI::scale());
    centre->addChild(sizeLabel);
    // The centre box owns both the listener and the label, so shared pointers in the lambda would
    // keep the box alive through itself.
    std::weak_ptr<Container> weakCentre = centre;
    std::weak_ptr<vornui::components::Label> weakLabel = sizeLabel;
    // Its own resizes only: its label's bubble up to it as well.
    centre->addEventListener(platform::Event::RESIZE, Callback::lambda([weakCentre, weakLabel](
                                                          const std::shared_ptr<platform::Event>& e) {
        auto box = weakCentre.lock();
        auto label = weakLabel.lock();
        // setText can resize the label, whose event would then come back here; the phase check
        // stops that from setting the text again.
        if (box && label && e->eventPhase() == platform::EventPhase::AtTarget) label->setText(sizeText(*box));
    }));
    ruleBox(*page, VornTheme::LIGHT_GREEN, "right 20\npercentWidth 0.2",
            [](Container& c) {
                c.setRight(20), c.setPercentTop(0.2), c.setPercentWidth(0.2), c.setPercentHeight(0.35);
            });
    ruleBox(*page, VornTheme::DARK_GRAY, "bottom 20 · percentLeft 0.3 · percentRight 0.05 · dotHeight 60",
            [](Container& c) {
                // The width follows from the two fractions: 1 − 0.3 − 0.05 = 0.65 of the page.
                c.setBottom(20), c.setPercentLeft(0.3), c.setPercentRight(0.05), c.setDotHeight(60);
            });
    return page;
}

}  // namespace demo
