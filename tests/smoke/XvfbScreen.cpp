/*
 * Runs a private X server as a child process and turns its framebuffer file into pixels a test can
 * check. The constructor starts the server and learns its display number, which clientEnvironment
 * passes on to programs. Each screenshot decodes the file afresh into a copy that later drawing
 * does not change, and screenshotWhen repeats this until a condition holds. The folder with the
 * file must outlive the server, so the destructor stops the server first.
 */
#include "XvfbScreen.hpp"

#include <cairo.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace smoke {

namespace fs = std::filesystem;

namespace {

// The header of an XWD file: 25 big-endian 32-bit fields.
enum XwdField {
    // These are field indexes, not byte offsets: field 11 starts at byte 44.
    XWD_HEADER_SIZE = 0, XWD_PIXMAP_FORMAT = 2, XWD_PIXMAP_WIDTH = 4, XWD_PIXMAP_HEIGHT = 5, XWD_BYTE_ORDER = 7,
    XWD_BITS_PER_PIXEL = 11, XWD_BYTES_PER_LINE = 12, XWD_RED_MASK = 14, XWD_GREEN_MASK = 15, XWD_BLUE_MASK = 16, XWD_NCOLORS = 19,
    XWD_FIELDS = 25
};
constexpr uint32_t Z_PIXMAP = 2;
constexpr size_t XWD_COLOR_SIZE = 12;

uint32_t bigEndian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The header is big-endian, but pixels come in the order it declares: least significant byte
// first, 33 22 11 00 gives 0x112233.
uint32_t word(const unsigned char* p, bool msbFirst) {
    return msbFirst ? bigEndian(p) : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

}  // namespace

std::optional<Screenshot> Screenshot::read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened leaves this empty, and the size check below turns that into
    // none.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < XWD_FIELDS * 4) return std::nullopt;
    uint32_t h[XWD_FIELDS];
    for (int i = 0; i < XWD_FIELDS; ++i) h[i] = bigEndian(&data[size_t(i) * 4]);
    // The screens used here are 24-bit true colour, 32 bits a pixel, with
    // masks 0xFF0000 / 0xFF00 / 0xFF.
    if (h[XWD_PIXMAP_FORMAT] != Z_PIXMAP || h[XWD_BITS_PER_PIXEL] != 32 || h[XWD_RED_MASK] != 0xFF0000 ||
        h[XWD_GREEN_MASK] != 0xFF00 || h[XWD_BLUE_MASK] != 0xFF)
        return std::nullopt;
    // The colour table lies between header and pixels, even in true colour: a 160-byte header and
    // 256 entries put the first pixel at 160 + 256 * 12 = 3232.
    const size_t start = h[XWD_HEADER_SIZE] + size_t(h[XWD_NCOLORS]) * XWD_COLOR_SIZE;
    const size_t stride = h[XWD_BYTES_PER_LINE];
    Screenshot shot;
    shot.width_ = static_cast<int>(h[XWD_PIXMAP_WIDTH]);
    shot.height_ = static_cast<int>(h[XWD_PIXMAP_HEIGHT]);
    // A file cut short gives none, so the loop below does not read past the data.
    if (data.size() < start + stride * size_t(shot.height_)) return std::nullopt;
    shot.pixels_.reserve(size_t(shot.width_) * size_t(shot.height_));
    // Rows are stepped by the stride, which may include padding. The mask drops the unused top
    // byte, so pixels compare equal to plain 0xRRGGBB values.
    for (int y = 0; y < shot.height_; ++y)
        for (int x = 0; x < shot.width_; ++x)
            shot.pixels_.push_back(word(&data[start + size_t(y) * stride + size_t(x) * 4], h[XWD_BYTE_ORDER] != 0) &
                                   0xFFFFFF);
    return shot;
}

uint32_t Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

bool Screenshot::writePng(const std::string& path) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride))[x] = pixel(x, y);
    // Cairo has to be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

XvfbScreen::XvfbScreen(int width, int height) {
    // The process id keeps test programs running at the same time apart.
    dir_ = fs::temp_directory_path() / ("kaldora-xvfb-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    int displayPipe[2];
    if (pipe(displayPipe) != 0) throw std::runtime_error("no pipe");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The display number comes back on descriptor 3, the server's -displayfd.
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-fbdir", dir_.string(),
                                 "-nolisten", "tcp", "-noreset"},
        environmentWith({}), displayPipe[1]);
    // With this copy of the write end left open, the read below would hang instead of ending if
    // the server died without a number.
    close(displayPipe[1]);
    std::string number;
    char c;
    while (read(displayPipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(displayPipe[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number;
}

XvfbScreen::~XvfbScreen() {
    server_.reset();
    // With an error code remove_all reports failure instead of throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::vector<std::string> XvfbScreen::clientEnvironment(const std::map<std::string, std::string>& extra) const {
    // In a sanitized build the leak check skips what the system libraries
    // keep (lsan.supp); the slow unwinder finds the library frames of
    // allocations made by code since unloaded (Mesa's probe).
    std::map<std::string, std::string> settings{{"DISPLAY", display_},
                                                {"SDL_VIDEODRIVER", "x11"},
                                                {"ASAN_OPTIONS", "fast_unwind_on_malloc=0"},
                                                {"LSAN_OPTIONS", "suppressions=" KALDORA_SMOKE_DIR "/lsan.supp"}};
    // An extra setting replaces a default of the same name outright; the values are not joined.
    for (const auto& [name, value] : extra) settings[name] = value;
    return environmentWith(settings);
}

Screenshot XvfbScreen::screenshotWhen(const std::function<bool(const Screenshot&)>& condition,
                                      std::chrono::milliseconds within, const std::string& failurePng) const {
    const auto deadline = in(within);
    for (;;) {
        Screenshot shot = screenshot();
        if (condition(shot)) return shot;
        // The time is checked after the look, so even a zero limit gives one screenshot.
        if (Clock::now() >= deadline) {
            shot.writePng(failurePng);
            return shot;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Screenshot XvfbScreen::screenshot() const {
    auto shot = Screenshot::read(dir_ / "Xvfb_screen0");
    // This also ends screenshotWhen at once: an unreadable image is not tried again.
    if (!shot) throw std::runtime_error("the Xvfb framebuffer is not a readable XWD image");
    return *shot;
}

}  // namespace smoke
