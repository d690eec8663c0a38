// kaldora-demo without a window: an input script clicks its button, types
// into its field and takes a screenshot, all on the virtual clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RunProgram.hpp"

namespace {

using ::testing::HasSubstr;

// Returns the pixel as 0xRRGGBB, or 0 when the PNG can't be read; 0 matches neither colour
// expected below, so a bad image fails the check. The point isn't checked against the image's
// size, so callers must keep it inside.
uint32_t pngPixel(const std::filesystem::path& png, int x, int y) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    uint32_t pixel = 0;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        // The stride counts bytes, so the row is found on the byte pointer before the cast to
        // 32-bit pixels.
        const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        // The mask drops the top byte: an opaque 0xFF2EAD5C compares as 0x2EAD5C.
        pixel = reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFF;
    }
    // Cairo hands back an error surface rather than null on failure, so this call is right on both
    // paths.
    cairo_surface_destroy(image);
    return pixel;
}

TEST(KaldoraDemoScript, AScriptClicksTypesAndTakesAScreenshot) {
    apps_testing::TempDir dir;
    const auto shot = dir.path / "after.png";
    // Order matters: the field is clicked before the typing, and the screenshot comes last so that
    // it shows the result of both.
    std::ofstream(dir.path / "session.txt") << "# the button, then the field\n"
                                            << "@100 click 160 80\n"
                                            << "click 240 184\n"
                                            << "type 原始人\n"
                                            << "wait 500\n"
                                            << "screenshot " << shot.string() << "\n";
    auto run = apps_testing::runProgram(KALDORA_DEMO_BINARY,
                                        {"--headless", "--script", (dir.path / "session.txt").string()}, {}, "");
    EXPECT_EQ(run.exitCode, 0);
    // The newline is part of the match, so a count such as "click 12" would not pass.
    EXPECT_THAT(run.output, HasSubstr("click 1\n"));
    EXPECT_THAT(run.output, HasSubstr("change 原始人\n"));
    EXPECT_THAT(run.output, ::testing::EndsWith("bye\n"));
    // Stops here when there is no screenshot, before the pixel checks could report a misleading 0.
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(pngPixel(shot, 60, 60), 0x2EAD5Cu) << "the clicked button is green";
    EXPECT_EQ(pngPixel(shot, 20, 300), 0x2E4057u) << "the background";
}

TEST(KaldoraDemoScript, TheTabsSwitchPagesAndAnUnknownPageIsRefused) {
    // The click point follows from the figures below: 1136 - 8 - 167 / 2 = 1044.5 across, and 8 +
    // 55 + 47 / 2 = 86.5 down.
    apps_testing::TempDir dir;
    // On the default 1136 × 640 stage the toolkit's scale is 0.8333: the tab
    // column is 167 wide at 8 from the right and 8 from the top, its tabs 47
    // high, 55 apart; the second one's middle is at (1044, 87).
    std::ofstream(dir.path / "tabs.txt") << "@100 click 1044 87\nwait 100\n";
    auto run = apps_testing::runProgram(KALDORA_DEMO_BINARY, {"--headless", "--script", (dir.path / "tabs.txt").string()},
                                        {}, "");
    EXPECT_EQ(run.exitCode, 0);
    // One string for both lines, so nothing may be printed between the opening page and the
    // switch.
    EXPECT_THAT(run.output, HasSubstr("page window\npage layout\n"));
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("resize"))) << "the toolkit's own resizes are not the stage's";
    // The same script as above, so only the page name can account for the different exit code.
    auto unknown = apps_testing::runProgram(
        KALDORA_DEMO_BINARY, {"--headless", "--script", (dir.path / "tabs.txt").string(), "--page", "nothing"}, {}, "");
    EXPECT_EQ(unknown.exitCode, 2);
}

TEST(KaldoraDemoScript, AFlagTakesItsValueAfterAnEqualsSignToo) {
    apps_testing::TempDir dir;
    std::ofstream(dir.path / "wait.txt") << "wait 100\n";
    // Without a page flag the program opens on "window", as the test above shows, so "page layout"
    // proves the value was read.
    auto run = apps_testing::runProgram(
        KALDORA_DEMO_BINARY, {"--headless", "--script=" + (dir.path / "wait.txt").string(), "--page=layout"}, {}, "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("page layout\n"));
}

TEST(KaldoraDemoScript, ABadScriptOrHalfTheFlagsIsRefused) {
    apps_testing::TempDir dir;
    std::ofstream(dir.path / "bad.txt") << "click here\n";
    auto bad = apps_testing::runProgram(KALDORA_DEMO_BINARY, {"--headless", "--script", (dir.path / "bad.txt").string()},
                                        {}, "");
    // Any failure code will do for a bad script, while the missing script flag below must give
    // exactly 2.
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_EQ(apps_testing::runProgram(KALDORA_DEMO_BINARY, {"--headless"}, {}, "").exitCode, 2);
}

}  // namespace
