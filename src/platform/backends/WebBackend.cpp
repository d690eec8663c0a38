#include "platform/backends/WebBackend.hpp"

#include <emscripten.h>

#include <cmath>
#include <cstring>

#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"

namespace platform {

namespace {

// CSS counts 96 pixels to the inch; a device pixel is 1/ratio of one.
constexpr double CSS_DPI = 96;

WebBackend* current = nullptr;

// The turns that composited a frame, as the page plays: their count, time,
// the pixels they put on the canvas over the window's pixels, and the time
// spent converting those and putting them there.
struct FrameTimes {
    uint64_t frames = 0;
    double ms = 0;
    double damaged = 0;
    double started = 0;
    double shownMs = 0;
} played;

// The page's script (web/kaldora-page.js) owns the canvas and the hidden
// text field that brings up input methods and on-screen keyboards.
// rects: x, y, width, height of each of count rectangles.
EM_JS(void, kaldora_page_put_frame, (const uint32_t* rgba, int width, int height, const int* rects, int count), {
    Module.kaldoraPutFrame(rgba, width, height, rects, count);
});
EM_JS(void, kaldora_page_cursor, (int hand), { Module.kaldoraCursor(hand); });
EM_JS(void, kaldora_page_text_input, (int on, double x, double y, double width, double height), {
    Module.kaldoraTextInput(on, x, y, width, height);
});

KeyModifiers modifiersOf(int bits) {
    KeyModifiers m;
    m.shift = (bits & 1) != 0;
    m.control = (bits & 2) != 0;
    m.alt = (bits & 4) != 0;
    m.command = (bits & 8) != 0;
    return m;
}

// The browser's key codes are the runtime's, but for its Back key.
constexpr uint32_t BROWSER_BACK = 166;

bool sameBox(const Box& a, const Box& b) {
    return a.empty == b.empty && a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

WebBackend::WebBackend() { current = this; }

WebBackend::~WebBackend() {
    if (current == this) current = nullptr;
}

void WebBackend::attach(MainLoop& loop) {
    loop_ = &loop;
    // The page has measured its window before the program started.
    EM_ASM({ Module.kaldoraMeasure(); });
}

double WebBackend::now() { return emscripten_get_now() + clockShift_; }

// Events were handed to the input as they came.
void WebBackend::pumpEvents(MainLoop&) { actOnRequests(); }

void WebBackend::wait(double) {}

void WebBackend::run(std::unique_ptr<MainLoop> loop) {
    // The loop lives as long as the page.
    emscripten_set_main_loop_arg(
        [](void* l) {
            auto* loop = static_cast<MainLoop*>(l);
            const uint64_t before = loop->compositeCount();
            const double start = emscripten_get_now();
            loop->runOnce();
            if (loop->compositeCount() == before) return;
            ++played.frames;
            played.ms += emscripten_get_now() - start;
        },
        loop.release(), 0, true);
}

Input* WebBackend::input() const { return loop_ ? &Input::of(*loop_) : nullptr; }

void WebBackend::resize(int pixelWidth, int pixelHeight, double pixelRatio, int screenWidth, int screenHeight) {
    if (!loop_ || pixelWidth <= 0 || pixelHeight <= 0) return;
    pixelRatio_ = pixelRatio > 0 && std::isfinite(pixelRatio) ? pixelRatio : 1;
    Stage& stage = *loop_->stage();
    stage.setContentsScaleFactor(pixelRatio_);
    stage.setWindowSize(pixelWidth, pixelHeight);
    stage.setDpi(CSS_DPI * pixelRatio_);
    stage.setFullScreenSize(static_cast<int>(std::lround(screenWidth * pixelRatio_)),
                            static_cast<int>(std::lround(screenHeight * pixelRatio_)));
    // The canvas was cleared by its new size: the next frame is composited.
    loop_->forgetFrame();
    textInputArea_.reset();
}

void WebBackend::stagePoint(double cssX, double cssY, double& x, double& y) const {
    input()->stagePointFromWindow(cssX * pixelRatio_, cssY * pixelRatio_, x, y);
}

void WebBackend::pointer(int kind, double cssX, double cssY, int button) {
    Input* in = input();
    if (!in) return;
    if (kind == 3) {
        in->pointerLeft();
        return;
    }
    double x = 0, y = 0;
    stagePoint(cssX, cssY, x, y);
    const PointerButton b = button == 1 ? PointerButton::Middle
                            : button == 2 ? PointerButton::Secondary
                                          : PointerButton::Primary;
    if (kind == 0) in->pointerMove(x, y);
    else if (kind == 1) in->pointerDown(x, y, b);
    else in->pointerUp(x, y, b);
}

void WebBackend::wheel(double cssX, double cssY, int delta) {
    Input* in = input();
    if (!in || delta == 0) return;
    double x = 0, y = 0;
    stagePoint(cssX, cssY, x, y);
    in->pointerWheel(x, y, delta);
}

void WebBackend::touch(int kind, int64_t id, double cssX, double cssY) {
    Input* in = input();
    if (!in) return;
    double x = 0, y = 0;
    stagePoint(cssX, cssY, x, y);
    if (kind == 0) {
        const bool primary = touches_.empty();
        touches_.insert(id);
        in->touchBegin(id, x, y, primary);
    } else if (kind == 1) {
        if (touches_.count(id)) in->touchMove(id, x, y);
    } else if (touches_.erase(id)) {
        in->touchEnd(id, x, y);
    }
}

void WebBackend::key(bool down, uint32_t keyCode, uint32_t charCode, int modifiers) {
    Input* in = input();
    if (!in) return;
    if (keyCode == BROWSER_BACK) keyCode = Keyboard::BACK;
    if (down) in->keyDown(keyCode, modifiersOf(modifiers), charCode);
    else in->keyUp(keyCode, modifiersOf(modifiers), charCode);
}

void WebBackend::text(const char* utf8) {
    if (Input* in = input()) in->textInput(utf8);
}

void WebBackend::composition(const char* utf8, int cursor) {
    if (Input* in = input()) in->compositionText(utf8, cursor);
}

void WebBackend::blur() {
    touches_.clear();
    if (Input* in = input()) in->focusLost();
}

void WebBackend::actOnRequests() {
    Input* in = input();
    if (!in) return;
    in->takeExitRequest();  // a page is left by the browser, not by the game
    in->takeLeaveFullScreenRequest();
    const bool hand = in->handCursor();
    if (hand != handShown_) {
        handShown_ = hand;
        kaldora_page_cursor(hand);
    }
    const bool wanted = in->textInputWanted();
    const Box area = wanted ? in->textInputArea() : Box{};
    if (wanted == textInputShown_ && (!wanted || (textInputArea_ && sameBox(*textInputArea_, area)))) return;
    textInputShown_ = wanted;
    textInputArea_ = area;
    // The field sits over the caret, in CSS pixels, so the input method's
    // candidates show next to it.
    double left = 0, top = 0, right = 0, bottom = 0;
    if (wanted && !area.empty) {
        cairo_matrix_t m = loop_->stage()->renderMatrix();
        left = area.left, top = area.top, right = area.right, bottom = area.bottom;
        cairo_matrix_transform_point(&m, &left, &top);
        cairo_matrix_transform_point(&m, &right, &bottom);
    }
    kaldora_page_text_input(wanted, left / pixelRatio_, top / pixelRatio_, (right - left) / pixelRatio_,
                            (bottom - top) / pixelRatio_);
}

double WebBackend::timeFramesBackToBack(int n) {
    if (!loop_) return 0;
    played = {0, 0, 0, emscripten_get_now(), 0};
    for (int i = 0; i < n; ++i) {
        clockShift_ += 1000.0 / 60;
        const double start = emscripten_get_now();
        loop_->runFrame();
        played.ms += emscripten_get_now() - start;
        ++played.frames;
    }
    return played.ms / n;
}

double WebBackend::timeFrames(int n) {
    if (!loop_) return 0;
    const double start = emscripten_get_now();
    for (int i = 0; i < n; ++i) {
        loop_->forgetFrame();  // all of it: composited and put on the canvas whole
        loop_->runFrame();
    }
    return (emscripten_get_now() - start) / n;
}

void WebBackend::present(cairo_surface_t* frame) {
    if (!frame) return;
    presentChanged(frame, {PixelRect{0, 0, cairo_image_surface_get_width(frame), cairo_image_surface_get_height(frame)}});
}

void WebBackend::presentChanged(cairo_surface_t* frame, const std::vector<PixelRect>& changed) {
    if (!frame || cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS) return;
    cairo_surface_flush(frame);
    const double start = emscripten_get_now();
    const int width = cairo_image_surface_get_width(frame), height = cairo_image_surface_get_height(frame);
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<PixelRect> rects = changed;
    if (rgba_.size() != size) {
        // A new size: the canvas holds nothing of it yet.
        rgba_.assign(size, 0);
        rects = {PixelRect{0, 0, width, height}};
    }
    std::vector<int> corners;
    for (const PixelRect& r : rects) {
        if (r.empty()) continue;
        convert(frame, r);
        corners.insert(corners.end(), {r.x, r.y, r.width, r.height});
    }
    if (corners.empty()) return;
    for (size_t i = 0; i < corners.size(); i += 4)
        played.damaged += double(corners[i + 2]) * corners[i + 3] / (double(width) * height);
    kaldora_page_put_frame(rgba_.data(), width, height, corners.data(), static_cast<int>(corners.size() / 4));
    played.shownMs += emscripten_get_now() - start;
}

// The composite is opaque ARGB32 (native 0xAARRGGBB words, bytes B G R A);
// a canvas takes R G B A bytes: the little-endian word 0xAABBGGRR.
void WebBackend::convert(cairo_surface_t* frame, const PixelRect& rect) {
    const int width = cairo_image_surface_get_width(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    const unsigned char* data = cairo_image_surface_get_data(frame);
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride) + rect.x;
        uint32_t* out = rgba_.data() + static_cast<size_t>(y) * width + rect.x;
        for (int x = 0; x < rect.width; ++x) {
            const uint32_t p = in[x];
            out[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
        }
    }
}

}  // namespace platform

// --- What the page's script calls --------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void kaldora_web_resize(int width, int height, double ratio, int screenWidth, int screenHeight) {
    if (!platform::current) return;
    platform::current->resize(width, height, ratio, screenWidth, screenHeight);
    platform::current->actOnRequests();
}
EMSCRIPTEN_KEEPALIVE void kaldora_web_pointer(int kind, double x, double y, int button) {
    if (!platform::current) return;
    platform::current->pointer(kind, x, y, button);
    platform::current->actOnRequests();
}
EMSCRIPTEN_KEEPALIVE void kaldora_web_wheel(double x, double y, int delta) {
    if (!platform::current) return;
    platform::current->wheel(x, y, delta);
    platform::current->actOnRequests();
}
EMSCRIPTEN_KEEPALIVE void kaldora_web_touch(int kind, double id, double x, double y) {
    if (!platform::current) return;
    platform::current->touch(kind, static_cast<int64_t>(id), x, y);
    platform::current->actOnRequests();
}
EMSCRIPTEN_KEEPALIVE void kaldora_web_key(int down, int keyCode, int charCode, int modifiers) {
    if (!platform::current) return;
    platform::current->key(down != 0, static_cast<uint32_t>(keyCode), static_cast<uint32_t>(charCode), modifiers);
    platform::current->actOnRequests();
}
EMSCRIPTEN_KEEPALIVE void kaldora_web_text(const char* utf8) {
    if (!platform::current) return;
    platform::current->text(utf8);
    platform::current->actOnRequests();
}
EMSCRIPTEN_KEEPALIVE void kaldora_web_composition(const char* utf8, int cursor) {
    if (!platform::current) return;
    platform::current->composition(utf8, cursor);
    platform::current->actOnRequests();
}
// For measuring: composites and shows n whole frames at once, whether
// anything changed or not; the mean milliseconds per frame.
EMSCRIPTEN_KEEPALIVE double kaldora_web_frame_ms(int n) {
    if (!platform::current || n <= 0) return 0;
    return platform::current->timeFrames(n);
}
// For measuring: n frames as played, but back to back, the loop's clock
// moved on by a 60th of a second before each; the mean milliseconds. They
// replace the figures of kaldora_web_played.
EMSCRIPTEN_KEEPALIVE double kaldora_web_frames_back_to_back_ms(int n) {
    if (!platform::current || n <= 0) return 0;
    return platform::current->timeFramesBackToBack(n);
}
// The turns that composited a frame since the last reset, as played (only
// their changes drawn): 0, their mean milliseconds; 1, how many there were;
// 2, the mean share of the window they put on the canvas; 3, the
// milliseconds since the reset; 4, the mean milliseconds of those spent
// converting the pixels and putting them on the canvas.
EMSCRIPTEN_KEEPALIVE double kaldora_web_played(int figure) {
    const double frames = static_cast<double>(platform::played.frames);
    switch (figure) {
        case 0: return frames ? platform::played.ms / frames : 0;
        case 1: return frames;
        case 2: return frames ? platform::played.damaged / frames : 0;
        case 3: return emscripten_get_now() - platform::played.started;
        case 4: return frames ? platform::played.shownMs / frames : 0;
        default: return 0;
    }
}
EMSCRIPTEN_KEEPALIVE void kaldora_web_played_reset() { platform::played = {0, 0, 0, emscripten_get_now(), 0}; }
EMSCRIPTEN_KEEPALIVE void kaldora_web_blur() {
    if (!platform::current) return;
    platform::current->blur();
    platform::current->actOnRequests();
}
}
