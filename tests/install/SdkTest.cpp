// The SDK as an outside project meets it: the `dev` component installed into
// a scratch prefix, the example project under examples/ built against that
// prefix alone, once through the exported CMake package and once through
// the pkg-config files, and each build's screenshot checked.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using test_support::ProgramRun;
using test_support::TempDir;

// The example is read from the source tree, while its build trees, programs, logs and screenshots
// go to a test's own temporary folder.
const fs::path EXAMPLE = fs::path(KALDORA_SOURCE_DIR) / "examples" / "toolkit-window";

struct Rgb {
    int r, g, b;
};

// The picture's pixels, read with cairo.
class Picture {
public:
    // For an unreadable PNG cairo returns an error surface, not null, so the constructor cannot
    // report the failure: ask ok() before at().
    explicit Picture(const fs::path& png) : surface_(cairo_image_surface_create_from_png(png.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface_); }
    // The destructor releases the surface, so a copy would release it a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }
    Rgb at(int x, int y) const {
        cairo_surface_flush(surface_);
        // Rows lie a stride apart in bytes, and cairo may pad a row beyond its pixels, so the
        // offset is not computed from the width. Neither x nor y is checked against the picture's
        // size.
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        // Cairo keeps a pixel as one 32-bit word in the machine's byte order, so shifts find the
        // channels on either endianness. The top byte is dropped.
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    // Pixels of the box (x0, y0)-(x1, y1) darker than `limit` in every channel: drawn text.
    int darkPixels(int x0, int y0, int x1, int y1, int limit = 90) const {
        int n = 0;
        // The far edges are excluded: (200, 25)-(330, 70) covers 130 × 45 = 5850 pixels.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = at(x, y);
                if (c.r < limit && c.g < limit && c.b < limit) ++n;
            }
        return n;
    }

private:
    cairo_surface_t* surface_;
};

// The name becomes the log's file name, so steps sharing a folder take different names.
ProgramRun runIn(const fs::path& dir, const std::string& name, std::vector<std::string> argv,
                 const std::map<std::string, std::string>& settings = {}) {
    return test_support::runLogged(std::move(argv), dir / (name + ".log"), settings);
}

// The example's window, drawn headless: the label, the white input, the blue
// button and the list's rows, each where the example puts it on 800 × 600.
void expectTheExamplesWindow(const fs::path& program, const fs::path& dir) {
    // A failed ASSERT leaves only this helper, not the test that called it; both callers therefore
    // make it their last step.
    const fs::path shot = dir / (program.filename().string() + ".png");
    const ProgramRun run = runIn(dir, program.filename().string() + "-run", {program.string(), "--screenshot", shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Picture picture(shot);
    // The load and the size are settled before any pixel is read, since at() would otherwise reach
    // outside the image data.
    ASSERT_TRUE(picture.ok());
    ASSERT_EQ(picture.width(), 800);
    ASSERT_EQ(picture.height(), 600);
    const Rgb background = picture.at(700, 500), input = picture.at(60, 100), button = picture.at(400, 100),
              row = picture.at(300, 175);
    EXPECT_EQ(background.r, 0xDD);
    EXPECT_EQ(background.b, 0xEA);
    EXPECT_TRUE(input.r == 255 && input.g == 255 && input.b == 255) << "the input's box";
    // A margin between channels stands in for an exact colour, so shading in the skin does not
    // matter: with red at 100, blue must be at least 161.
    EXPECT_GT(button.b, button.r + 60) << "the button's skin";
    EXPECT_GT(row.b, row.r + 60) << "a list row";
    // Counting dark pixels shows that text was drawn without depending on the exact shapes of the
    // glyphs.
    EXPECT_GT(picture.darkPixels(200, 25, 330, 70), 50) << "the label's text";
    EXPECT_GT(picture.darkPixels(150, 95, 240, 135), 50) << "the input's text";
    EXPECT_GT(picture.darkPixels(35, 170, 120, 210), 50) << "the first row's text";
}

class Sdk : public ::testing::Test {
protected:
    void SetUp() override {
        // Googletest builds a new fixture for each test, so each installs into an empty prefix. If
        // the install fails, the ASSERT here keeps the test body from running.
        const ProgramRun run = runIn(dir_.path, "install",
                                     {CMAKE_COMMAND, "--install", KALDORA_BUILD_DIR, "--prefix", prefix().string(),
                                      "--component", "dev"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    fs::path prefix() const { return dir_.path / "sdk"; }
    const fs::path& dir() const { return dir_.path; }

private:
    TempDir dir_;
};

TEST_F(Sdk, TheExampleBuildsOutOfTreeThroughTheCMakePackageAndShowsItsWindow) {
    const fs::path build = dir() / "build";
    // The prefix path is where find_package looks for the installed package. Ninja is named
    // because CMake writes compile_commands.json only for the Makefile and Ninja generators.
    const ProgramRun configure =
        runIn(dir(), "configure",
              {CMAKE_COMMAND, "-S", EXAMPLE.string(), "-B", build.string(), "-G", "Ninja",
               "-DCMAKE_PREFIX_PATH=" + prefix().string(), "-DCMAKE_CXX_COMPILER=" KALDORA_CXX_COMPILER,
               "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"});
    ASSERT_EQ(configure.exitCode, 0) << configure.output;
    const ProgramRun compile = runIn(dir(), "build", {CMAKE_COMMAND, "--build", build.string()});
    ASSERT_EQ(compile.exitCode, 0) << compile.output;
    std::ostringstream commands;
    // If the file is missing nothing is copied and the text stays empty. The next check then
    // fails, which matters because the one after it would pass on empty text.
    commands << std::ifstream(build / "compile_commands.json").rdbuf();
    EXPECT_THAT(commands.str(), HasSubstr((prefix() / "include" / "kaldora").string()));
    // The example's own source lies under the source folder and so appears in the commands; only
    // the src subfolder can be ruled out.
    EXPECT_THAT(commands.str(), Not(HasSubstr(KALDORA_SOURCE_DIR "/src"))) << "headers from the prefix only";
    expectTheExamplesWindow(build / "toolkit-window", dir());
}

TEST_F(Sdk, TheExampleBuildsThroughThePkgConfigFilesAndShowsItsWindow) {
    const fs::path program = dir() / "toolkit-window-pc";
    // The $(...) needs a shell to expand it, hence sh -c below. The libraries follow main.cpp
    // because linkers may resolve symbols from left to right.
    const std::string command = std::string(KALDORA_CXX_COMPILER) + " " + (EXAMPLE / "main.cpp").string() + " -o " +
                                program.string() + " $(pkg-config --cflags --libs kaldora-vornui)";
    const ProgramRun compile =
        runIn(dir(), "pkg-config-build", {"sh", "-c", command},
              {{"PKG_CONFIG_PATH", (prefix() / KALDORA_SDK_LIBDIR / "pkgconfig").string()}});
    ASSERT_EQ(compile.exitCode, 0) << compile.output;
    expectTheExamplesWindow(program, dir());
}

TEST_F(Sdk, AComponentTheSdkDoesNotHaveFailsTheFindPackage) {
    const fs::path project = dir() / "asks-for-too-much";
    fs::create_directories(project);
    std::ofstream(project / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\nproject(P LANGUAGES CXX)\n"
                                                 "find_package(Kaldora CONFIG REQUIRED COMPONENTS vornui game)\n";
    const ProgramRun configure = runIn(dir(), "configure-too-much",
                                       {CMAKE_COMMAND, "-S", project.string(), "-B", (project / "build").string(),
                                        "-DCMAKE_PREFIX_PATH=" + prefix().string()});
    EXPECT_NE(configure.exitCode, 0);
    // The message is checked as well as the exit code, so a configure that fails for some other
    // reason does not pass.
    EXPECT_THAT(configure.output, HasSubstr("Kaldora has no component game"));
}

}  // namespace
