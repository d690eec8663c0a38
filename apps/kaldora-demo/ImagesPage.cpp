/*
 * Builds a page of three horizontal bands placed by fractions of the page, so that they follow its
 * size: scale modes on top, alignments below them and one nine-slice picture at the bottom. The
 * first two bands get captioned boxes from cell and put in each an Image that loads by name, so
 * registerPictures has to run before those names are used as URLs. Load failures in these bands go
 * to the log. The bottom picture is drawn in memory and loads nothing.
 */
#include "ImagesPage.hpp"

#include <array>
#include <string>

#include "GalleryParts.hpp"
#include "assets/Embedded.hpp"
#include "platform/core/Event.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Image.hpp"
#include "vornui/utils/PictureLoader.hpp"

namespace demo {

namespace {

using platform::Callback;
using platform::make;
using vornui::VornTheme;
using vornui::components::Container;
using vornui::components::Image;
using vornui::components::Page;

const std::array<const char*, 6> SCALE_MODES = {"exactFit", "showAll", "fullFill", "widthOnly", "heightOnly", "none"};
const std::array<const char*, 9> ALIGNMENTS = {"TL", "T", "TR", "L", "C", "R", "BL", "B", "BR"};

// The static local runs its initialiser on the first call only, so making the page again does not
// register the pictures a second time.
void registerPictures() {
    static const bool registered = [] {
        vornui::utils::PictureLoader::registerEmbedded("title.jpg", assets::titleJpg());
        vornui::utils::PictureLoader::registerEmbedded("house.png", assets::housePng());
        return true;
    }();
    (void)registered;
}

// A cell of a row of n, with a caption under its picture area.
std::shared_ptr<Container> cell(Page& page, size_t index, size_t count, double top, double height,
                                const std::string& name) {
    auto c = colouredBox(VornTheme::LIGHT_BLACK);
    const double share = 1.0 / static_cast<double>(count);
    // Cells share 0.96 of the page's width after a 0.02 margin, with a 0.01 gap taken from each.
    // With six cells the step is 0.16 and the width 0.15, so index 5 spans 0.82 to 0.97.
    c->setPercentLeft(0.02 + 0.96 * share * static_cast<double>(index));
    c->setPercentWidth(0.96 * share - 0.01);
    c->setPercentTop(top);
    c->setPercentHeight(height);
    auto label = caption(name, 16);
    label->setBottom(2);
    c->addChild(label);
    page.addChild(c);
    return c;
}

// Keeps what the image shows inside its box (a covering mode overflows it).
void clipToBox(const std::shared_ptr<Image>& image) {
    // The listener belongs to the image, so a shared pointer to it here would form a cycle that
    // keeps both alive.
    std::weak_ptr<Image> weak = image;
    image->addEventListener(platform::Event::RESIZE,
                            Callback::lambda([weak](const std::shared_ptr<platform::Event>& e) {
                                auto i = weak.lock();
                                // Resize events from the image's children bubble up to it as well;
                                // only its own change the box to clip to.
                                if (!i || e->eventPhase() != platform::EventPhase::AtTarget) return;
                                // The rectangle holds fixed numbers, so it is made anew from the
                                // current size after each resize.
                                i->setScrollRect(make<platform::Rectangle>(0, 0, i->width(), i->height()));
                            }));
}

// Reports a picture that did not load.
void reportFailure(const std::shared_ptr<Image>& image, std::ostream& log) {
    image->addEventListener(platform::IOErrorEvent::IO_ERROR,
                            Callback::lambda([&log](const std::shared_ptr<platform::Event>& e) {
                                // An event of another type still writes a line, with empty text
                                // after the prefix.
                                auto io = std::dynamic_pointer_cast<platform::IOErrorEvent>(e);
                                log << "images error " << (io ? io->text() : std::string()) << std::endl;
                            }));
}

void addScaleModes(Page& page, std::ostream& log) {
    for (size_t i = 0; i < SCALE_MODES.size(); ++i) {
        // This band spans 0.03 to 0.39 of the page's height; the alignments take 0.42 to 0.72 and
        // the nine-slice picture 0.80 to 0.96, so a change to one must leave room for the others.
        auto c = cell(page, i, SCALE_MODES.size(), 0.03, 0.36, SCALE_MODES[i]);
        auto image = make<Image>();
        image->setContentScaleMode(SCALE_MODES[i]);
        image->setPercentWidth(0.9);
        image->setPercentHeight(0.72);
        image->setCenterX(0);
        image->setTop(6);
        // Both listeners go on before the image joins its cell and gets its URL, so a resize or
        // failure raised by either step reaches them.
        clipToBox(image);
        reportFailure(image, log);
        c->addChild(image);
        image->setUrl("title.jpg");
    }
}

void addAlignments(Page& page, std::ostream& log) {
    for (size_t i = 0; i < ALIGNMENTS.size(); ++i) {
        auto c = cell(page, i, ALIGNMENTS.size(), 0.42, 0.3, ALIGNMENTS[i]);
        auto image = make<Image>();
        image->setContentAlign(ALIGNMENTS[i]);
        image->setPercentWidth(0.9);
        image->setPercentHeight(0.7);
        image->setCenterX(0);
        image->setTop(6);
        image->setBgSkin(flatSkin(VornTheme::GRAY));
        // Without smoothing, a scaled picture keeps hard pixel edges instead of blended ones.
        image->setSmoothing(false);
        reportFailure(image, log);
        c->addChild(image);
        image->setUrl("house.png");
    }
}

// A 60 × 60 frame: a 12-pixel dark border with light corners around a blue
// centre, stretched wide by nine-slice scaling.
void addNineSlice(Page& page) {
    auto picture = make<platform::BitmapData>(60, 60, false, 0xFF434A54);
    // The corners start at 0 and 48, as 48 + 12 = 60 reaches the far edge; what neither loop nor
    // centre covers stays the dark border.
    for (int cx : {0, 48})
        for (int cy : {0, 48}) picture->fillRect(platform::Rectangle(cx, cy, 12, 12), 0xFFA0D468);
    picture->fillRect(platform::Rectangle(12, 12, 36, 36), 0xFF48B7E0);
    auto image = make<Image>();
    image->setBitmapData(picture);
    // The grid equals the blue centre, so the 12 × 12 corners keep their size, the edges stretch
    // along one axis and the centre along both.
    image->setScale9Rect(make<platform::Rectangle>(12, 12, 36, 36));
    image->setPercentLeft(0.02);
    image->setPercentRight(0.02);
    image->setPercentBottom(0.04);
    image->setPercentHeight(0.16);
    image->addChild(caption("scale9Rect 12, 12, 36, 36", 18));
    page.addChild(image);
}

}  // namespace

// The failure listeners hold the log by reference, so it must outlive the page.
std::shared_ptr<Page> makeImagesPage(std::ostream& log) {
    registerPictures();
    auto page = make<Page>();
    page->setBgSkin(flatSkin(VornTheme::LIGHT_GRAY));
    addScaleModes(*page, log);
    addAlignments(*page, log);
    addNineSlice(*page);
    return page;
}

}  // namespace demo
