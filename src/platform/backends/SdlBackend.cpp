#include "platform/backends/SdlBackend.hpp"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/backends/X11WindowSize.hpp"
#include "platform/core/Clock.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/display/Stage.hpp"

namespace platform {

namespace {

// Stands in when SDL reports no finite, positive dpi for the display.
constexpr double FALLBACK_DPI = 96;

// Reads SDL's last error, so it must be called right after the failed call, before another one can
// overwrite the message.
std::runtime_error sdlError(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

// Keys whose runtime code is not their ASCII code.
uint32_t specialKeyCode(SDL_Keycode key) {
    // Zero means the key is not in this table, and runtimeKeyCode goes on to its fallback. Left
    // and right modifiers share one code, and so do the two Enter keys.
    switch (key) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return Keyboard::ENTER;
    case SDLK_ESCAPE: return Keyboard::ESCAPE;
    case SDLK_BACKSPACE: return Keyboard::BACKSPACE;
    case SDLK_TAB: return Keyboard::TAB;
    case SDLK_SPACE: return Keyboard::SPACE;
    case SDLK_DELETE: return Keyboard::DELETE;
    case SDLK_INSERT: return Keyboard::INSERT;
    case SDLK_HOME: return Keyboard::HOME;
    case SDLK_END: return Keyboard::END;
    case SDLK_PAGEUP: return Keyboard::PAGE_UP;
    case SDLK_PAGEDOWN: return Keyboard::PAGE_DOWN;
    case SDLK_LEFT: return Keyboard::LEFT;
    case SDLK_UP: return Keyboard::UP;
    case SDLK_RIGHT: return Keyboard::RIGHT;
    case SDLK_DOWN: return Keyboard::DOWN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return Keyboard::SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return Keyboard::CONTROL;
    case SDLK_LALT: case SDLK_RALT: return Keyboard::ALTERNATE;
    case SDLK_LGUI: case SDLK_RGUI: return Keyboard::COMMAND;
    case SDLK_CAPSLOCK: return Keyboard::CAPS_LOCK;
    case SDLK_AC_BACK: return Keyboard::BACK;
    // The runtime's codes of the punctuation keys and the keypad.
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    default: return 0;
    }
}

// Letters and digits by their place on the keyboard, for layouts whose
// keys give no ASCII letter (Cyrillic, Greek).
uint32_t keyCodeByPosition(int scancode) {
    // Scancodes name places on a US keyboard, so the key where Q sits there gives Q's code
    // whatever letter it types. They run from 1 to 9 with 0 after 9, which is why 0 has a line of
    // its own below.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return Keyboard::A + static_cast<uint32_t>(scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return Keyboard::digit(1 + scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return Keyboard::NUMBER_0;
    return 0;
}

KeyModifiers modifiersOf(Uint16 mod) {
    KeyModifiers m;
    // Each KMOD mask covers the left and the right key, so either one sets the flag.
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.control = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_ALT) != 0;
    m.command = (mod & KMOD_GUI) != 0;
    return m;
}

// The character a key types, for listeners (the text itself comes as
// SDL_TEXTINPUT): printable ASCII, letters in the case Shift and Caps Lock give.
uint32_t charCodeOf(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) {
        // Shift and Caps Lock cancel each other: with both on, the A key gives 'a', with just one
        // of them 'A'.
        const bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
        return static_cast<uint32_t>(upper ? sym - 'a' + 'A' : sym);
    }
    // Shift counts for letters only: the 1 key gives '1' here even while Shift is held.
    if (sym >= SDLK_SPACE && sym < SDLK_DELETE) return static_cast<uint32_t>(sym);
    if (sym == SDLK_RETURN || sym == SDLK_BACKSPACE || sym == SDLK_TAB || sym == SDLK_ESCAPE)
        return static_cast<uint32_t>(sym);
    return 0;
}

std::optional<PointerButton> pointerButtonOf(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return PointerButton::Primary;
    case SDL_BUTTON_MIDDLE: return PointerButton::Middle;
    case SDL_BUTTON_RIGHT: return PointerButton::Secondary;
    // Other buttons give no value and handleMouseButton ignores them. It takes the X1 button out
    // before asking here.
    default: return std::nullopt;
    }
}

// Whether an OpenGL renderer runs on a GL that itself draws on the CPU
// (Mesa's llvmpipe under Xvfb): that costs several times what SDL's own
// software renderer does for the same frame.
bool drawsOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    // Six characters are compared so that SDL's opengles and opengles2 drivers match too. Other
    // drivers answer false without being asked for a GL name.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    // Looked up through SDL at run time, so no GL header or library is needed here. The renderer
    // must exist first, because the query needs its GL context. A missing function or name counts
    // as not drawing on the CPU.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(GL_RENDERER_NAME) : nullptr;
    if (!name) return false;
    const std::string glRenderer(reinterpret_cast<const char*>(name));
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (glRenderer.find(cpu) != std::string::npos) return true;
    return false;
}

// Whether the kernel shows a GPU: a DRM device node. Without one, GL could
// only draw on the CPU, and loading it would cost memory and start-up time
// for nothing.
bool hasGpuDevice() {
    std::error_code error;
    // With the error code, a missing or unreadable /dev/dri does not throw when opened: the loop
    // has no entries and the answer is false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return false;
}

SDL_Renderer* softwareRenderer(SDL_Window* window) {
    // Straight onto the window, no GL texture behind the window's surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Exact comparison is enough, because updateTextInput asks only whether the area is the very one
// it sent last.
bool sameBox(const Box& a, const Box& b) {
    return a.empty == b.empty && a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Tries the contiguous ranges first, then specialKeyCode, then the key's position. C gives
// Keyboard::A + 2 and keypad 5 gives 97 + 4 = 101. Zero means the key has no runtime code, and
// handleKey drops it.
uint32_t runtimeKeyCode(int32_t sdlKeycode, int sdlScancode) {
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) return Keyboard::A + static_cast<uint32_t>(sdlKeycode - SDLK_a);
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) return Keyboard::NUMBER_0 + static_cast<uint32_t>(sdlKeycode - SDLK_0);
    if (sdlKeycode >= SDLK_KP_1 && sdlKeycode <= SDLK_KP_9) return 97 + static_cast<uint32_t>(sdlKeycode - SDLK_KP_1);
    // SDL numbers the keypad from 1 to 9 with 0 after 9, so 0 lies outside the range above.
    if (sdlKeycode == SDLK_KP_0) return 96;
    if (sdlKeycode >= SDLK_F1 && sdlKeycode <= SDLK_F12) return Keyboard::F1 + static_cast<uint32_t>(sdlKeycode - SDLK_F1);
    if (uint32_t code = specialKeyCode(sdlKeycode)) return code;
    // A key that types a character outside ASCII.
    if (sdlKeycode > 0x7F && !(sdlKeycode & SDLK_SCANCODE_MASK)) return keyCodeByPosition(sdlScancode);
    // Keycodes with SDLK_SCANCODE_MASK set stand for keys that type no character, so they get no
    // fallback by position and end here when no table has them.
    return 0;
}

// --- Clipboard --------------------------------------------------------------------

std::string SdlClipboard::text() const {
    // SDL returns memory the caller has to free. SDL_free accepts null, so a failed call needs no
    // branch of its own and gives an empty string.
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

void SdlClipboard::setText(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

// --- Window, renderer and their lifetime -------------------------------------------

void SdlBackend::SdlDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
void SdlBackend::SdlDeleter::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
void SdlBackend::SdlDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
void SdlBackend::SdlDeleter::operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }

SdlBackend::VideoSubsystem::VideoSubsystem() {
    // Touches drive the pointer through Input; SDL's own mouse events made
    // from touches would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The click that brings the window forward is a click too.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Long input-method compositions arrive whole.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw sdlError("SDL could not start its video");
    refuseInvisibleDriver();
}

// Without a display SDL settles on its offscreen driver, whose window nobody
// sees and which nothing can close: only one asked for by name is taken.
void SdlBackend::VideoSubsystem::refuseInvisibleDriver() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((asked && *asked) || !driver) return;
    if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        throw std::runtime_error("no display to show it on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    }
}

// SDL_Quit shuts down the whole library, so the window, renderer, texture and cursors must be
// destroyed before this runs.
SdlBackend::VideoSubsystem::~VideoSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// The match is exact and case-sensitive: "Auto" or an empty string gives no value.
std::optional<RendererChoice> parseRendererChoice(std::string_view text) {
    if (text == "auto") return RendererChoice::Auto;
    if (text == "software") return RendererChoice::Software;
    if (text == "accelerated") return RendererChoice::Accelerated;
    return std::nullopt;
}

// An unset or empty variable means Auto without a warning. An unknown word such as "gpu" also
// gives Auto, but fills in the warning when the caller passed a place for it.
RendererChoice rendererChoiceFrom(const EnvironmentLookup& environment, std::string* warning) {
    const char* value = environment("KALDORA_RENDERER");
    if (!value || !*value) return RendererChoice::Auto;
    if (auto choice = parseRendererChoice(value)) return *choice;
    if (warning)
        *warning = std::string("KALDORA_RENDERER: \"") + value + "\" is not software, accelerated or auto; using auto";
    return RendererChoice::Auto;
}

const char* const RENDERER_OPTION_HELP =
    "  KALDORA_RENDERER=software|accelerated|auto\n"
    "                      how the window is drawn (default auto: the GPU when there is one)\n";

SdlBackend::SdlBackend(const Options& options) {
    RendererChoice choice = RendererChoice::Auto;
    if (options.renderer) {
        choice = *options.renderer;
    } else {
        std::string warning;
        choice = rendererChoiceFrom([](const char* name) -> const char* { return std::getenv(name); }, &warning);
        if (!warning.empty()) SDL_Log("kaldora: %s", warning.c_str());
    }
    openWindow(options);
    makeRenderer(choice, options);
    drawsOnWindowPixels_ = rendererName() == "software";
    arrowCursor_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
    handCursor_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND));
    // Text input runs only while a field has the focus (updateTextInput).
    SDL_StopTextInput();
}

// makeRenderer can call this again to replace the window, so everything it needs comes from the
// options.
void SdlBackend::openWindow(const Options& options) {
    // High DPI lets the window hold more pixels than it has units, which is why sizes and
    // positions go through pixelsPerWindowUnit.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.window.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.window.width, options.window.height, flags));
    if (!window_) throw sdlError("SDL could not open a window");
}

// No vsync: the main loop paces frames at the stage's rate itself. A
// renderer asked for by name (SDL_RENDER_DRIVER) is taken as it is.
void SdlBackend::makeRenderer(RendererChoice choice, const Options& options) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked && *asked) {
        // The name is not passed on, because SDL_CreateRenderer reads the same hint itself when
        // the index is -1.
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    } else if (choice == RendererChoice::Accelerated || (choice == RendererChoice::Auto && hasGpuDevice())) {
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
        // Only Auto backs out of a GL that draws on the CPU; an explicit Accelerated keeps it.
        if (renderer_ && choice == RendererChoice::Auto && drawsOnCpu(renderer_.get())) {
            // A window that had GL keeps it loaded: a new window lets it go.
            renderer_.reset();
            // The renderer belongs to the window and so had to go first. openWindow throws if the
            // replacement cannot be made.
            window_.reset();
            openWindow(options);
        }
        if (!renderer_ && choice == RendererChoice::Accelerated)
            SDL_Log("kaldora: no accelerated renderer (%s); drawing in software", SDL_GetError());
    }
    // Reached without a renderer when software was chosen, when Auto found no GPU or a GL on the
    // CPU, and when any creation above failed, a driver asked for by name included.
    if (!renderer_) renderer_.reset(softwareRenderer(window_.get()));
    if (!renderer_) throw sdlError("SDL could not make a renderer");
}

SdlBackend::~SdlBackend() {
    // Input holds a plain pointer to clipboard_, which dies with this object, so it is taken back
    // here. The stage may already be gone, hence the weak pointer.
    if (auto stage = stage_.lock()) Input::of(*stage).setClipboard(nullptr);
    // The cairo wrapper is held by a plain pointer, so nothing else would destroy it.
    releaseWindowPixels();
}

// Lends Input the clipboard until the destructor takes it back, and gives the stage its first
// geometry; later updates come from window events.
void SdlBackend::attach(MainLoop& loop) {
    stage_ = loop.stage();
    Input::of(loop).setClipboard(&clipboard_);
    updateStageGeometry(*loop.stage());
}

std::string SdlBackend::rendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_.get(), &info) != 0 || !info.name) return "";
    return info.name;
}

bool SdlBackend::fullscreen() const {
    // The desktop flag includes the plain full-screen bit, so a window in either kind of full
    // screen answers true.
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlBackend::setFullscreen(bool on) {
    // The state is asked of SDL and not kept in a member, so a failed switch leaves no wrong state
    // behind.
    if (on == fullscreen()) return;
    if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        SDL_Log("kaldora: could not %s full screen: %s", on ? "enter" : "leave", SDL_GetError());
}

// --- Geometry ---------------------------------------------------------------------

double SdlBackend::pixelsPerWindowUnit() const {
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
    // Without usable sizes the ratio is 1, which also keeps the division below from dividing by
    // zero.
    if (SDL_GetRendererOutputSize(renderer_.get(), &pixelWidth, &pixelHeight) != 0 || windowWidth <= 0 ||
        pixelWidth <= 0)
        return 1;
    // A window 800 units wide with 1600 pixels across gives 2. The horizontal ratio serves for
    // both axes.
    return double(pixelWidth) / windowWidth;
}

void SdlBackend::updateStageGeometry(Stage& stage) {
    int pixelWidth = 0, pixelHeight = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &pixelWidth, &pixelHeight) != 0)
        SDL_GetWindowSize(window_.get(), &pixelWidth, &pixelHeight);
    const double scale = pixelsPerWindowUnit();
    keepToShownPart(pixelWidth, pixelHeight, scale);
    stage.setContentsScaleFactor(scale);
    stage.setWindowSize(pixelWidth, pixelHeight);

    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_.get()));
    float dpi = 0;
    const bool knowsDpi = SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && std::isfinite(dpi) && dpi > 0;
    stage.setDpi(knowsDpi ? dpi : FALLBACK_DPI);
    // Display modes count in window units; the stage counts pixels.
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0)
        stage.setFullScreenSize(static_cast<int>(std::lround(mode.w * scale)),
                                static_cast<int>(std::lround(mode.h * scale)));
}

// A full-screen request nobody granted (X11 without a window manager)
// leaves SDL with the desktop's size and the window with its own: the
// layout follows what shows.
void SdlBackend::keepToShownPart(int& pixelWidth, int& pixelHeight, double scale) {
    shownWidth_ = shownHeight_ = 0;
    const auto shown = x11WindowSize(window_.get());
    if (!shown) return;
    const int shownWidth = static_cast<int>(std::lround(shown->width * scale));
    const int shownHeight = static_cast<int>(std::lround(shown->height * scale));
    if (shownWidth >= pixelWidth && shownHeight >= pixelHeight) return;
    pixelWidth = std::min(pixelWidth, shownWidth);
    pixelHeight = std::min(pixelHeight, shownHeight);
    shownWidth_ = pixelWidth, shownHeight_ = pixelHeight;
}

void SdlBackend::stagePoint(const Input& input, double windowX, double windowY, double& stageX,
                            double& stageY) const {
    // Mouse positions come in window units while Input expects window pixels: x = 100 at scale 2
    // goes in as 200.
    const double scale = pixelsPerWindowUnit();
    input.stagePointFromWindow(windowX * scale, windowY * scale, stageX, stageY);
}

// --- Events -----------------------------------------------------------------------

void SdlBackend::pumpEvents(MainLoop& loop) {
    // Pumping is where SDL learns of a new window size, so the pixels are checked right after it
    // and before any handler runs.
    SDL_PumpEvents();
    dropStaleWindowPixels(loop);
    // Taken without pumping again: no size change comes in between.
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        handle(event, loop);
        dropStaleWindowPixels(loop);  // F11 resizes the window at once
    }
    // Runs after the last event, so what the handlers asked for takes effect within the same pump.
    actOnRequests(loop, Input::of(loop));
}

// A size change lets SDL free the window's pixels the next time anyone asks
// for them (the software renderer included): the loop lets go of them
// before any handler could read them.
void SdlBackend::dropStaleWindowPixels(MainLoop& loop) {
    if (!windowPixels_ || windowPixelsCurrent()) return;
    // The loop may still hold this surface, so it has to forget it before the wrapper is
    // destroyed.
    loop.forgetFrame();
    releaseWindowPixels();
}

void SdlBackend::handle(const SDL_Event& event, MainLoop& loop) {
    Input& input = Input::of(loop);
    double x = 0, y = 0;
    switch (event.type) {
    case SDL_QUIT: loop.quit(); break;
    case SDL_WINDOWEVENT: handleWindowEvent(event, loop); break;
    case SDL_KEYDOWN: case SDL_KEYUP: handleKey(event, input); break;
    case SDL_TEXTINPUT: input.textInput(event.text.text); break;
    case SDL_TEXTEDITING: input.compositionText(event.edit.text, event.edit.start); break;
    case SDL_TEXTEDITING_EXT:
        input.compositionText(event.editExt.text ? event.editExt.text : "", event.editExt.start);
        // The text of this event is allocated by SDL and the receiver must free it, which can
        // happen only after Input has had it.
        SDL_free(event.editExt.text);
        break;
    case SDL_MOUSEMOTION:
        // The environment can override the hint set at start-up, so mouse events made from touches
        // are dropped here as well.
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        stagePoint(input, event.motion.x, event.motion.y, x, y);
        input.pointerMove(x, y);
        break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: handleMouseButton(event, input); break;
    case SDL_MOUSEWHEEL: {
        // Purely horizontal scrolling has y = 0 and is not passed on.
        if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0) break;
        // A flipped wheel reports the opposite sign: -3 marked as flipped goes on as 3.
        const int delta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        input.pointerWheel(input.pointerX(), input.pointerY(), delta);
        break;
    }
    case SDL_FINGERDOWN: case SDL_FINGERMOTION: case SDL_FINGERUP: handleFinger(event, input); break;
    default: break;
    }
}

void SdlBackend::handleWindowEvent(const SDL_Event& event, MainLoop& loop) {
    switch (event.window.event) {
    // Moving to another display can change the scale and dpi while the size stays the same, so
    // both events do the full update.
    case SDL_WINDOWEVENT_SIZE_CHANGED: case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        updateStageGeometry(*loop.stage());
        break;
    case SDL_WINDOWEVENT_LEAVE: Input::of(loop).pointerLeft(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Whatever was held is let go; a finger lifted meanwhile sends no end.
        fingers_.clear();
        Input::of(loop).focusLost();
        break;
    // The window lost its pixels (uncovered, restored): show the last frame again.
    case SDL_WINDOWEVENT_EXPOSED: showFrame(); break;
    default: break;
    }
}

void SdlBackend::handleKey(const SDL_Event& event, Input& input) {
    const SDL_Keysym& key = event.key.keysym;
    const uint32_t code = runtimeKeyCode(key.sym, key.scancode);
    // Only the key events are dropped; text that such a key types still arrives as SDL_TEXTINPUT.
    if (code == 0) return;
    const KeyModifiers modifiers = modifiersOf(key.mod);
    if (event.type == SDL_KEYUP) {
        input.keyUp(code, modifiers, charCodeOf(key));
        return;
    }
    input.keyDown(code, modifiers, charCodeOf(key));
    // Input hears of F11 before the window changes. Repeats are skipped, so holding the key
    // switches only once.
    if (code == Keyboard::F11 && !event.key.repeat) setFullscreen(!fullscreen());
}

void SdlBackend::handleMouseButton(const SDL_Event& event, Input& input) {
    const SDL_MouseButtonEvent& b = event.button;
    if (b.which == SDL_TOUCH_MOUSEID) return;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // The mouse's back button is the device's Back key.
    if (b.button == SDL_BUTTON_X1) {
        // Mouse events carry no modifiers, so the keyboard's present state is asked.
        if (down) input.keyDown(Keyboard::BACK, modifiersOf(SDL_GetModState()));
        else input.keyUp(Keyboard::BACK, modifiersOf(SDL_GetModState()));
        return;
    }
    auto button = pointerButtonOf(b.button);
    if (!button) return;
    double x = 0, y = 0;
    stagePoint(input, b.x, b.y, x, y);
    if (down) input.pointerDown(x, y, *button);
    else input.pointerUp(x, y, *button);
}

void SdlBackend::handleFinger(const SDL_Event& event, Input& input) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    // Touches that SDL makes from the mouse have already been delivered as mouse events.
    if (f.touchId == SDL_MOUSE_TOUCHID) return;
    const int64_t id = f.fingerId;
    // Finger positions are fractions of the window.
    int pixelWidth = 0, pixelHeight = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &pixelWidth, &pixelHeight);
    double x = 0, y = 0;
    // The fraction times the size is already in pixels, so stagePoint's scale must not be applied:
    // 0.5 of 1600 pixels is 800.
    input.stagePointFromWindow(f.x * pixelWidth, f.y * pixelHeight, x, y);
    if (event.type == SDL_FINGERDOWN) {
        // Must be read before the insert. A finger is primary when no other is down; a second one
        // landing beside it is not.
        const bool primary = fingers_.empty();
        fingers_.insert(id);
        input.touchBegin(id, x, y, primary);
    } else if (event.type == SDL_FINGERMOTION) {
        // Only fingers with a recorded begin are passed on. Losing the focus clears the set, so
        // moving or lifting a finger held since then sends nothing to Input.
        if (fingers_.count(id)) input.touchMove(id, x, y);
    } else if (fingers_.erase(id)) {
        input.touchEnd(id, x, y);
    }
}

// --- What input asks of the window ------------------------------------------------

void SdlBackend::actOnRequests(MainLoop& loop, Input& input) {
    if (input.takeExitRequest()) loop.quit();
    if (input.takeLeaveFullScreenRequest()) setFullscreen(false);
    updateCursor(input);
    updateTextInput(*loop.stage(), input);
}

void SdlBackend::updateCursor(const Input& input) {
    const bool hand = input.handCursor();
    // This runs on every pump, so SDL is called only when the wanted cursor changes.
    if (hand == handShown_) return;
    handShown_ = hand;
    SDL_Cursor* cursor = hand ? handCursor_.get() : arrowCursor_.get();
    if (cursor) SDL_SetCursor(cursor);
}

void SdlBackend::updateTextInput(const Stage& stage, const Input& input) {
    const bool wanted = input.textInputWanted();
    if (wanted != textInputActive_) {
        textInputActive_ = wanted;
        // Forgetting the last area makes the next session send its own, even if it equals the old
        // one.
        textInputArea_.reset();
        if (wanted) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
    if (!wanted) return;
    // The input method's candidate window goes next to the caret.
    const Box area = input.textInputArea();
    if (area.empty || (textInputArea_ && sameBox(*textInputArea_, area))) return;
    textInputArea_ = area;
    // The area goes from stage coordinates to pixels through the matrix, then to the window units
    // SDL expects. The position is rounded down and the size up: at scale 2 a left edge at pixel
    // 101 becomes 50, and a caret 1 pixel wide keeps a width of 1.
    cairo_matrix_t m = stage.renderMatrix();
    double left = area.left, top = area.top, right = area.right, bottom = area.bottom;
    cairo_matrix_transform_point(&m, &left, &top);
    cairo_matrix_transform_point(&m, &right, &bottom);
    const double scale = pixelsPerWindowUnit();
    SDL_Rect rect{static_cast<int>(std::floor(left / scale)), static_cast<int>(std::floor(top / scale)),
                  static_cast<int>(std::ceil((right - left) / scale)),
                  static_cast<int>(std::ceil((bottom - top) / scale))};
    SDL_SetTextInputRect(&rect);
}

// --- The window's own pixels ------------------------------------------------------

bool SdlBackend::windowPixelsCurrent() {
    // Call it only with windowPixels_ set. Asking for the surface is what makes SDL replace an
    // outdated one, so after a false answer the old wrapper must not be read. A new surface may
    // land at the old address, so the pixels, size and pitch are compared too.
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    return surface && surface == windowSurface_ && surface->pixels == cairo_image_surface_get_data(windowPixels_) &&
           surface->w == cairo_image_surface_get_width(windowPixels_) &&
           surface->h == cairo_image_surface_get_height(windowPixels_) &&
           surface->pitch == cairo_image_surface_get_stride(windowPixels_);
}

bool SdlBackend::wrapWindowPixels() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    // Pixels that need locking have no steady address that cairo could keep drawing to.
    if (!surface || SDL_MUSTLOCK(surface)) return false;
    // Both are native-endian 0x??RRGGBB words; the display ignores the top byte of RGB888.
    cairo_format_t format = CAIRO_FORMAT_INVALID;
    if (surface->format->format == SDL_PIXELFORMAT_RGB888) format = CAIRO_FORMAT_RGB24;
    else if (surface->format->format == SDL_PIXELFORMAT_ARGB8888) format = CAIRO_FORMAT_ARGB32;
    // Any other pixel format is left unwrapped; frameTarget then returns null and frames go
    // through the texture.
    if (format == CAIRO_FORMAT_INVALID) return false;
    cairo_surface_t* pixels = cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                                                                  format, surface->w, surface->h, surface->pitch);
    // Cairo reports failure, such as a pitch it cannot use, through an error surface and not
    // through null. The pixels are not copied, so the wrapper is good only while SDL keeps them.
    if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pixels);
        return false;
    }
    windowSurface_ = surface;
    windowPixels_ = pixels;
    return true;
}

// Destroys only the cairo wrapper; the pixels belong to SDL. Clearing shownFromWindowPixels_ keeps
// a later expose from sending window pixels that no longer hold the frame.
void SdlBackend::releaseWindowPixels() {
    if (windowPixels_) cairo_surface_destroy(windowPixels_);
    windowPixels_ = nullptr;
    windowSurface_ = nullptr;
    shownFromWindowPixels_ = false;
}

cairo_surface_t* SdlBackend::frameTarget(int width, int height) {
    if (!drawsOnWindowPixels_) return nullptr;
    // No forgetFrame is needed here: the loop is asking for a new target, which ends the life of
    // the one it got before.
    if (windowPixels_ && !windowPixelsCurrent()) releaseWindowPixels();
    if (!windowPixels_ && !wrapWindowPixels()) return nullptr;
    // Until the window's new size has reached the stage, the texture serves.
    if (cairo_image_surface_get_width(windowPixels_) != width ||
        cairo_image_surface_get_height(windowPixels_) != height)
        return nullptr;
    return windowPixels_;
}

// --- Frames and time --------------------------------------------------------------

double SdlBackend::now() { return milliseconds(); }

void SdlBackend::present(cairo_surface_t* frame) {
    // A missing or failed frame leaves the window showing what it had.
    if (!frame || cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS) return;
    // Finishes cairo's pending drawing, so the memory holds the whole frame before SDL reads it.
    cairo_surface_flush(frame);
    // The loop composites only frames that changed, so each one is sent.
    shownFromWindowPixels_ = frame == windowPixels_;
    if (shownFromWindowPixels_ || uploadToTexture(frame)) showFrame();
}

// Only the changed rectangles go to the screen: the window's own pixels
// through a partial update of the window surface, a texture through
// partial uploads (a texture made anew gets the whole frame).
void SdlBackend::presentChanged(cairo_surface_t* frame, const std::vector<PixelRect>& changed) {
    if (!frame || cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS || changed.empty()) return;
    cairo_surface_flush(frame);
    shownFromWindowPixels_ = frame == windowPixels_;
    if (shownFromWindowPixels_) {
        sentRects_.clear();
        for (const PixelRect& r : changed) sentRects_.push_back(SDL_Rect{r.x, r.y, r.width, r.height});
        SDL_UpdateWindowSurfaceRects(window_.get(), sentRects_.data(), static_cast<int>(sentRects_.size()));
        return;
    }
    if (uploadToTexture(frame, &changed)) showFrame();
}

bool SdlBackend::uploadToTexture(cairo_surface_t* frame, const std::vector<PixelRect>* changed) {
    const int width = cairo_image_surface_get_width(frame), height = cairo_image_surface_get_height(frame);
    const bool made = !texture_ || width != textureWidth_ || height != textureHeight_;
    if (!ensureTexture(width, height)) return false;
    const unsigned char* data = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    if (made || !changed) return SDL_UpdateTexture(texture_.get(), nullptr, data, stride) == 0;
    for (const PixelRect& r : *changed) {
        const SDL_Rect rect{r.x, r.y, r.width, r.height};
        if (SDL_UpdateTexture(texture_.get(), &rect, data + size_t(r.y) * size_t(stride) + size_t(r.x) * 4, stride) != 0)
            return false;
    }
    return true;
}

bool SdlBackend::ensureTexture(int width, int height) {
    // The texture is kept until the frame size changes. After a failed creation it is null, so the
    // next frame tries again.
    if (texture_ && width == textureWidth_ && height == textureHeight_) return true;
    // Cairo's ARGB32 is SDL's ARGB8888: both are native-endian 0xAARRGGBB words.
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width,
                                     height));
    if (!texture_) {
        textureWidth_ = textureHeight_ = 0;
        SDL_Log("kaldora: no %dx%d texture: %s", width, height, SDL_GetError());
        return false;
    }
    // The composite is opaque: copy it, do not blend it.
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
    textureWidth_ = width, textureHeight_ = height;
    return true;
}

void SdlBackend::showFrame() {
    if (shownFromWindowPixels_) {
        SDL_UpdateWindowSurface(window_.get());
        return;
    }
    if (!texture_) return;
    const SDL_Rect shown{0, 0, shownWidth_, shownHeight_};
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, shownWidth_ > 0 ? &shown : nullptr);
    SDL_RenderPresent(renderer_.get());
}

void SdlBackend::wait(double ms) {
    // Written this way round so that NaN returns as well as zero and negative times.
    if (!(ms > 0)) return;
    // Rounded up: waking a little early would only spin until the frame is due.
    const double rounded = std::ceil(std::min(ms, double(INT_MAX)));
    // With a null event SDL leaves the one that woke it in the queue, where pumpEvents finds it.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(rounded));
}

}  // namespace platform
