// Fitting content into a resizer's box by scale mode and alignment, pages,
// and images: direct pictures, loads, failures and nine-slice scaling.

#include <gtest/gtest.h>

#include <string>

#include "PictureBytes.hpp"
#include "ToolkitStage.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Shape.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "vornui/components/DisplayResizer.hpp"
#include "vornui/components/Image.hpp"
#include "vornui/components/Page.hpp"

namespace {

using platform::Callback;
using platform::make;
using platform::Value;
using vornui::components::DisplayResizer;
using vornui::components::Image;
using vornui::components::Page;

// Puts resizers, pages and images on a 1136 by 640 stage, lets the deferred layout run, then
// compares the positions, scales and pixels that come out. The usual path is to build a component,
// set its properties, attach listeners, add it to the stage and call pass(), since results are
// read only after that. Picture loads need settle() instead, because their outcome arrives through
// the main loop. Expected values are worked out from the box and content sizes, with leftover
// space divided according to the alignment.
class Resizing : public vornui_testing::ToolkitStage {
protected:
    void SetUp() override { open(1136, 640); }
    // The rectangle starts at the shape's own origin, so the content's x and y are directly the
    // offsets the resizer chose. Each call makes a new shape, which keeps scale and position from
    // leaking between cases.
    static std::shared_ptr<platform::Shape> box(double w, double h) {
        auto s = make<platform::Shape>();
        s->graphics()->beginFill(0x336699);
        s->graphics()->drawRect(0, 0, w, h);
        s->graphics()->endFill();
        return s;
    }
    // Waits for loads reported from the loop.
    void settle() {
        // The loop has to run before the pass: a load that finishes here changes what the image
        // shows, and the pass then lays that out.
        loop().advance(20);
        pass();
    }
};

// One row of the fitting table: the mode and alignment given to the resizer, then the scale and
// offset expected of the content.
struct FitCase {
    std::string mode, align;
    double scaleX, scaleY, x, y;
};
// GoogleTest finds this by argument-dependent lookup and prints the mode and alignment of a
// failing row in place of its raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.mode << ' ' << c.align; }

// Joins the stage fixture with the row parameter, so every row runs on a freshly opened stage.
class Fitting : public Resizing, public ::testing::WithParamInterface<FitCase> {};

TEST_P(Fitting, A200By100ContentInA100By100Box) {
    const FitCase& c = GetParam();
    auto content = box(200, 100);
    // No size is set on the resizer, so the whole table rests on the 100 by 100 box it starts
    // with.
    auto r = make<DisplayResizer>(content);
    r->setContentScaleMode(c.mode);
    r->setContentAlign(c.align);
    stage().addChild(r);
    pass();
    EXPECT_EQ(r->content(), content);
    EXPECT_DOUBLE_EQ(content->scaleX(), c.scaleX);
    EXPECT_DOUBLE_EQ(content->scaleY(), c.scaleY);
    EXPECT_DOUBLE_EQ(content->x(), c.x);
    EXPECT_DOUBLE_EQ(content->y(), c.y);
}

// With showAll the scale is the smaller of 100/200 and 100/100, so 0.5; the content becomes 100 by
// 50 and leaves 50 free in height, giving y 25 for C, 50 for BR and 0 for TL. With none the
// content stays 200 wide and overflows by 100, giving x -50 for C and B, -100 for TR and 0 for L.
// An unknown alignment code leaves the content at 0, 0.
INSTANTIATE_TEST_SUITE_P(Table, Fitting,
                         ::testing::Values(FitCase{"showAll", "C", 0.5, 0.5, 0, 25},
                                           FitCase{"fullFill", "C", 1, 1, -50, 0},
                                           FitCase{"exactFit", "C", 0.5, 1, 0, 0},
                                           FitCase{"widthOnly", "C", 0.5, 0.5, 0, 25},
                                           FitCase{"heightOnly", "C", 1, 1, -50, 0},
                                           FitCase{"none", "C", 1, 1, -50, 0},
                                           FitCase{"showAll", "BR", 0.5, 0.5, 0, 50},
                                           FitCase{"showAll", "TL", 0.5, 0.5, 0, 0},
                                           FitCase{"none", "TR", 1, 1, -100, 0},
                                           FitCase{"none", "B", 1, 1, -50, 0},
                                           FitCase{"none", "L", 1, 1, 0, 0},
                                           FitCase{"none", "bogus", 1, 1, 0, 0}));

TEST_F(Resizing, NothingToFitSkipsTheWholeResize) {
    for (bool emptyContent : {false, true}) {
        // The empty shape is cast to the base pointer because both branches of the conditional
        // need one common type. It has no drawing, hence no size to divide by, while the other
        // case takes the width from the box instead.
        auto r = make<DisplayResizer>(emptyContent ? std::shared_ptr<platform::DisplayObject>(make<platform::Shape>())
                                                   : box(50, 50));
        if (!emptyContent) r->setWidth(0);
        int resizes = 0;
        // Attached before the resizer reaches the stage, so a resize during its very first layout
        // would be counted too.
        r->addEventListener(platform::Event::RESIZE, Callback::lambda([&] { ++resizes; }));
        stage().addChild(r);
        pass();
        EXPECT_EQ(resizes, 0) << (emptyContent ? "empty content" : "zero-wide box");
    }
}

TEST_F(Resizing, APageFillsTheStage) {
    // Neither size nor position is set here: the page takes both from the stage.
    auto page = make<Page>();
    stage().addChild(page);
    pass();
    EXPECT_EQ(page->x(), 0);
    EXPECT_EQ(page->y(), 0);
    EXPECT_EQ(page->width(), 1136);
    EXPECT_EQ(page->height(), 640);
    EXPECT_TRUE(page->mouseChildren());
}

TEST_F(Resizing, AnImageInAPageIsPlacedUnscaledByItsAlignment) {
    auto page = make<Page>();
    auto image = make<Image>();
    // Percent sizes are fractions, so 1 stands for the full width of the page, as the 1136 below
    // confirms.
    image->setPercentWidth(1);
    image->setPercentHeight(1);
    image->setBitmapData(make<platform::BitmapData>(300, 200, false, 0xFF00FF00));
    page->addChild(image);
    stage().addChild(page);
    pass();
    EXPECT_EQ(image->width(), 1136);
    auto shown = image->bitmap();
    ASSERT_TRUE(shown && shown->bitmapData());
    // The picture is centred at its own size: (1136 - 300) / 2 = 418 and (640 - 200) / 2 = 220.
    EXPECT_EQ(shown->x(), 418);
    EXPECT_EQ(shown->y(), 220);
    EXPECT_EQ(shown->scaleX(), 1);
    // The first sample is the middle of the picture. The second lies 8 pixels left of and 10 above
    // its corner, where the white background must still show.
    EXPECT_EQ(backend().pixel(418 + 150, 220 + 100), 0xFF00FF00u);
    EXPECT_EQ(backend().pixel(410, 210), 0xFFFFFFFFu);
}

TEST_F(Resizing, ANineSliceImageKeepsItsBordersAtTheirSize) {
    // A 100 × 100 picture: a 10-pixel red frame around a blue centre.
    auto picture = make<platform::BitmapData>(100, 100, false, 0xFFFF0000);
    // Covers columns and rows 10 to 89, which leaves 0 to 9 and 90 to 99 red on each side.
    picture->fillRect(platform::Rectangle(10, 10, 80, 80), 0xFF0000FF);
    auto image = make<Image>();
    image->setBitmapData(picture);
    image->setScale9Rect(make<platform::Rectangle>(10, 10, 80, 80));
    image->setSize(400, 100);
    stage().addChild(image);
    pass();
    pass();
    // The image shows a bitmap of the full target size, not the 100-pixel source under a scale
    // factor, so the slices can be checked pixel by pixel.
    auto shown = image->bitmap()->bitmapData();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width(), 400);
    ASSERT_EQ(shown->height(), 100);
    // Both borders keep their 10 columns, 0 to 9 and 390 to 399, and the 80 centre columns are
    // spread over the 380 between them.
    for (int x : {0, 9, 390, 399}) EXPECT_EQ(shown->getPixel32(x, 50), 0xFFFF0000u) << "frame at x " << x;
    // Smoothing blends a few pixels across the slice edges of the stretched centre.
    for (int x : {20, 200, 380}) EXPECT_EQ(shown->getPixel32(x, 50), 0xFF0000FFu) << "centre at x " << x;
    // The height equals that of the source, so the frame still ends sharply between rows 9 and 10,
    // without any blending.
    EXPECT_EQ(shown->getPixel32(200, 9), 0xFFFF0000u);
    EXPECT_EQ(shown->getPixel32(200, 10), 0xFF0000FFu) << "the centre is not stretched vertically";
}

TEST_F(Resizing, AnImageLoadsAnEmbeddedPictureOnceForTheSameAddress) {
    // Static storage keeps the bytes alive until the program ends, beyond this test and its image.
    static const std::string bytes = vornui_testing::solidPng(30, 20, 0xFF8800);
    vornui::utils::PictureLoader::registerEmbedded("test/orange.png", bytes);
    auto image = make<Image>();
    int completed = 0;
    image->addEventListener(platform::Event::COMPLETE, Callback::lambda([&] { ++completed; }));
    image->setUrl("test/orange.png");
    // The repeat comes before the loop has run, while the first request is still unreported; it
    // must not lead to a second COMPLETE.
    image->setUrl("test/orange.png");
    settle();
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(image->bitmapData());
    EXPECT_EQ(image->bitmapData()->width(), 30);
    // Compares pointers: the displayed bitmap shares the image's picture and is not a copy of it.
    EXPECT_EQ(image->bitmap()->bitmapData(), image->bitmapData());
    image->setUrl("");
    EXPECT_FALSE(image->bitmapData()) << "the empty address forgets the picture";
}

TEST_F(Resizing, ATextConfigurationLoadsWhileUrlReadsAsNone) {
    static const std::string bytes = vornui_testing::solidPng(8, 8, 0x00FF00);
    vornui::utils::PictureLoader::registerEmbedded("test/green.png", bytes);
    // A plain string as the configuration argument serves as the address to load, although the
    // explicit address is empty.
    auto image = make<Image>("", Value("test/green.png"));
    EXPECT_EQ(image->url(), "");
    settle();
    ASSERT_TRUE(image->bitmapData());
    EXPECT_EQ(image->bitmapData()->getPixel32(4, 4), 0xFF00FF00u);
}

TEST_F(Resizing, AFailedOrNonPictureLoadShowsNothingAndReportsOneError) {
    static const std::string notAPicture = "plain text, not a picture";
    vornui::utils::PictureLoader::registerEmbedded("test/text.png", notAPicture);
    // Two ways to fail: bytes that are found but cannot be decoded, and a path where nothing can
    // be read.
    for (const char* address : {"test/text.png", "/nonexistent/dir/picture.png"}) {
        // Loading is requested in the constructor, before a listener can exist. The error is still
        // heard because it is reported later, from the loop.
        auto image = make<Image>(address);
        std::vector<std::string> errors;
        image->addEventListener(platform::IOErrorEvent::IO_ERROR,
                                Callback::lambda([&](const std::shared_ptr<platform::Event>& e) {
                                    auto io = std::dynamic_pointer_cast<platform::IOErrorEvent>(e);
                                    // An event of another class is still recorded, as "?", so the
                                    // count covers everything sent under this type.
                                    errors.push_back(io ? io->text() : "?");
                                }));
        stage().addChild(image);
        settle();
        EXPECT_EQ(errors.size(), 1u) << address;
        EXPECT_FALSE(image->bitmapData()) << address;
    }
}

}  // namespace
