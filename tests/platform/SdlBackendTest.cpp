// The sdl backend on SDL's "dummy" video driver: a real window, renderer
// and event queue without a display, so these run anywhere. Events are
// pushed into SDL's queue as the platform would deliver them; what the
// window really shows under X is the smoke test's part.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/backends/SdlBackend.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "platform/text/TextField.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/input/TouchEvent.hpp"

namespace {

using namespace platform;

// Runs a main loop over an SdlBackend with a window of 320 × 200. Input tests push SDL events,
// call deliver() and look at what reached the stage; drawing tests call runFrame() and read pixels
// back from the window's renderer.
class SdlBackendTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 320, HEIGHT = 200;

    void SetUp() override {
        // SDL chooses its video driver when video starts, so the hint has to be set before the
        // backend is created.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SdlBackend::Options options;
        options.window.width = WIDTH;
        options.window.height = HEIGHT;
        auto backend = std::make_unique<SdlBackend>(options);
        // The loop takes ownership of the backend on the next line, so the plain pointer is stored
        // first. It is the tests' way to the window and the renderer, and is valid only while
        // loop_ lives.
        backend_ = backend.get();
        loop_ = std::make_unique<MainLoop>(std::move(backend), WIDTH, HEIGHT);
        // Without scaling and aligned to the top left, stage coordinates equal window pixels, so
        // tests can use one set of numbers for both.
        stage().setScaleMode(Stage::NO_SCALE);
        stage().setAlign("TL");
    }
    void TearDown() override { loop_.reset(); }

    Stage& stage() { return *loop_->stage(); }
    Input& input() { return Input::of(*loop_); }
    // One turn of the loop: the pushed events are delivered.
    void deliver() { loop_->advance(0); }

    std::shared_ptr<Sprite> addSquare(uint32_t color, double x, double y, double side) {
        auto square = make<Sprite>();
        square->graphics()->beginFill(color);
        square->graphics()->drawRect(0, 0, side, side);
        square->graphics()->endFill();
        square->setX(x);
        square->setY(y);
        stage().addChild(square);
        return square;
    }

    // 0xRRGGBB of what the renderer shows at a window pixel.
    uint32_t shownPixel(int x, int y) {
        uint32_t pixel = 0;
        SDL_Rect one{x, y, 1, 1};
        // One ARGB8888 pixel is four bytes, hence the row length of 4; the mask below then removes
        // the alpha.
        EXPECT_EQ(SDL_RenderReadPixels(backend_->renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0)
            << SDL_GetError();
        return pixel & 0xFFFFFF;
    }

    // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
    // number on an error, so only 1 will do. A failed ASSERT leaves this function only, and the
    // test goes on.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void pushKey(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        // Zeroing the event gives the fields not set here a defined value.
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
    }
    // The argument which names the mouse the event comes from. SDL_TOUCH_MOUSEID in it marks an
    // event that SDL made from a touch.
    static void pushButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    static void pushMotion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, so x = 0.1 means pixel 32
    // of 320 and y = 0.1 means pixel 20 of 200.
    static void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    static void pushText(Uint32 type, const char* utf8) {
        SDL_Event e{};
        e.type = type;
        // Both text arrays have a fixed size. Copying one byte less than that into a zeroed event
        // leaves a terminating zero even when the text is cut.
        if (type == SDL_TEXTINPUT) std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        else std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
        push(e);
    }

    // Counts the events of a type that reach a node.
    static std::shared_ptr<int> count(const std::shared_ptr<EventDispatcher>& node, const std::string& type) {
        // The listener shares ownership of the counter, so it can still count after the caller has
        // let go of its pointer.
        auto n = std::make_shared<int>(0);
        node->addEventListener(type, Callback::lambda([n] { ++*n; }));
        return n;
    }
    // Records the key codes of the stage's key-down events.
    std::shared_ptr<std::vector<uint32_t>> recordKeyDowns() {
        // The listener holds the vector too, because it stays on the stage for as long as the
        // stage lives.
        auto codes = std::make_shared<std::vector<uint32_t>>();
        stage().addEventListener(KeyboardEvent::KEY_DOWN, Callback::lambda([codes](const std::shared_ptr<Event>& e) {
            codes->push_back(std::static_pointer_cast<KeyboardEvent>(e)->keyCode());
        }));
        return codes;
    }

    SdlBackend* backend_ = nullptr;
    std::unique_ptr<MainLoop> loop_;
};

TEST_F(SdlBackendTest, ThePresentedFrameIsTheCompositeInItsColours) {
    stage().setColor(0x336699);
    auto square = addSquare(0xFF8000, 10, 20, 40);
    loop_->runFrame();
    // The square covers 10 to 50 across and 20 to 60 down, so this pixel is inside it, and (200,
    // 150) shows the stage colour.
    EXPECT_EQ(shownPixel(30, 40), 0xFF8000u);
    EXPECT_EQ(shownPixel(200, 150), 0x336699u);

    // A frame that differs is shown, after frames that did not.
    loop_->runFrame();
    // The square now covers 100 to 140 across: its old place must go back to the stage colour, and
    // the new one must show it.
    square->setX(100);
    loop_->runFrame();
    EXPECT_EQ(shownPixel(30, 40), 0x336699u);
    EXPECT_EQ(shownPixel(120, 40), 0xFF8000u);
}

TEST_F(SdlBackendTest, TheStageFollowsTheWindowSize) {
    auto resizes = count(loop_->stage(), Event::RESIZE);
    SDL_SetWindowSize(backend_->window(), 500, 300);
    deliver();
    EXPECT_EQ(stage().stageWidth(), 500);
    EXPECT_EQ(stage().stageHeight(), 300);
    // One change of the window's size must give one event, even if SDL reports it in more than one
    // way.
    EXPECT_EQ(*resizes, 1);
    // The next composite fills the new size.
    stage().setColor(0x00FF00);
    loop_->runFrame();
    // This is the last pixel of the 500 × 300 window, which a frame of the former size would not
    // reach.
    EXPECT_EQ(shownPixel(499, 299), 0x00FF00u);
}

// SDL's software renderer draws the window: frames are composited straight
// into the window's pixels, and the loop never holds pixels SDL has freed.
TEST_F(SdlBackendTest, FramesAreCompositedIntoTheWindowsOwnPixels) {
    // The surface is asked for on every call because SDL replaces it when the window changes size;
    // a stored pointer would be out of date.
    auto windowPixels = [this] { return SDL_GetWindowSurface(backend_->window())->pixels; };
    stage().setColor(0x336699);
    loop_->runFrame();
    ASSERT_NE(loop_->frameSurface(), nullptr);
    EXPECT_EQ(cairo_image_surface_get_data(loop_->frameSurface()), windowPixels());

    SDL_SetWindowSize(backend_->window(), 500, 300);
    // Until the next composite the loop may hold no frame at all, which is accepted here, but not
    // one that points to the former pixels.
    deliver();
    // Whatever the loop holds now is the window's current pixels.
    if (loop_->frameSurface()) {
        EXPECT_EQ(cairo_image_surface_get_data(loop_->frameSurface()), windowPixels());
    }
    stage().setColor(0x00FF00);
    loop_->runFrame();
    EXPECT_EQ(cairo_image_surface_get_data(loop_->frameSurface()), windowPixels());
    EXPECT_EQ(cairo_image_surface_get_width(loop_->frameSurface()), 500);
    EXPECT_EQ(shownPixel(499, 299), 0x00FF00u);
}

// A frame whose size the window's pixels do not have (the window's new size
// has not reached the stage) goes through the texture, scaled to the window.
TEST_F(SdlBackendTest, AFrameOfAnotherSizeIsShownThroughTheTexture) {
    stage().setColor(0x336699);
    loop_->runFrame();
    // The stage becomes 160 × 100 while the window stays at 320 × 200, so the frame cannot be
    // drawn straight into the window's pixels.
    stage().setWindowSize(WIDTH / 2, HEIGHT / 2);
    stage().setColor(0xFF8000);
    loop_->runFrame();
    EXPECT_NE(cairo_image_surface_get_data(loop_->frameSurface()), SDL_GetWindowSurface(backend_->window())->pixels);
    // The last window pixel lies outside a frame of 160 × 100 and has the new colour only if the
    // frame was scaled up.
    EXPECT_EQ(shownPixel(WIDTH - 1, HEIGHT - 1), 0xFF8000u);
    // Back at the window's size, frames go into its pixels again.
    stage().setWindowSize(WIDTH, HEIGHT);
    stage().setColor(0x00FF00);
    loop_->runFrame();
    EXPECT_EQ(cairo_image_surface_get_data(loop_->frameSurface()), SDL_GetWindowSurface(backend_->window())->pixels);
    EXPECT_EQ(shownPixel(WIDTH - 1, HEIGHT - 1), 0x00FF00u);
}

TEST_F(SdlBackendTest, F11TogglesFullScreenAndEscapeLeavesIt) {
    auto keys = recordKeyDowns();
    pushKey(SDL_KEYDOWN, SDLK_F11);
    deliver();
    EXPECT_TRUE(backend_->fullscreen());
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    // Going full screen during the first turn can queue the change of size behind the key event,
    // so another turn is given for it to reach the stage.
    deliver();
    EXPECT_EQ(stage().stageWidth(), desktop.w);

    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    deliver();
    // Escape ends full screen within the same turn that delivers the key.
    EXPECT_FALSE(backend_->fullscreen());
    // Both keys still reach the stage.
    EXPECT_EQ(*keys, (std::vector<uint32_t>{Keyboard::F11, Keyboard::ESCAPE}));
}

TEST_F(SdlBackendTest, ClicksArriveAtStageCoordinatesOfAScaledStage) {
    // In stage coordinates the square covers 10 to 50 both ways, so (30, 30) hits it and (60, 60)
    // does not.
    auto button = addSquare(0xFF0000, 10, 10, 40);
    auto clicks = count(button, MouseEvent::CLICK);
    double stageX = 0;
    button->addEventListener(MouseEvent::CLICK, Callback::lambda([&stageX](const std::shared_ptr<Event>& e) {
        stageX = std::static_pointer_cast<MouseEvent>(e)->stageX();
    }));
    // The design size shown twice as large: window (60, 60) is stage (30, 30).
    stage().setScaleMode(Stage::SHOW_ALL);
    // A window of 640 × 400 for a design size of 320 × 200 gives a scale of 2 without borders, so
    // window positions are simply halved.
    SDL_SetWindowSize(backend_->window(), 2 * WIDTH, 2 * HEIGHT);
    deliver();
    pushMotion(60, 60);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 60, 60);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 60, 60);
    // (120, 120) is stage (60, 60): outside the button.
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 120, 120);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 120);
    deliver();
    EXPECT_EQ(*clicks, 1);
    // The event carries the stage position, 60 / 2 = 30, and not the position in the window.
    EXPECT_DOUBLE_EQ(stageX, 30);
}

TEST_F(SdlBackendTest, ATouchClicksOnceThoughSdlAlsoSendsItsMouseCopy) {
    auto button = addSquare(0xFF0000, 0, 0, 100);
    auto clicks = count(button, MouseEvent::CLICK);
    // The finger at (0.1, 0.1) and its mouse copy at (32, 20) are the same point. The copies come
    // in between the finger events, and if they were acted on too the button would count a second
    // click.
    pushFinger(SDL_FINGERDOWN, 7, 0.1f, 0.1f);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 32, 20, SDL_TOUCH_MOUSEID);
    pushFinger(SDL_FINGERUP, 7, 0.1f, 0.1f);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 32, 20, SDL_TOUCH_MOUSEID);
    deliver();
    EXPECT_EQ(*clicks, 1);
}

TEST_F(SdlBackendTest, OnlyTheFirstFingerDownIsThePrimaryTouchPoint) {
    auto primaries = std::make_shared<std::vector<bool>>();
    stage().addEventListener(TouchEvent::TOUCH_BEGIN, Callback::lambda([primaries](const std::shared_ptr<Event>& e) {
        primaries->push_back(std::static_pointer_cast<TouchEvent>(e)->isPrimaryTouchPoint());
    }));
    auto clicks = count(loop_->stage(), MouseEvent::CLICK);
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    // The second finger goes down and up while the first is still held, so it has a complete press
    // of its own that could be mistaken for a click.
    pushFinger(SDL_FINGERDOWN, 2, 0.6f, 0.6f);
    pushFinger(SDL_FINGERUP, 2, 0.6f, 0.6f);
    pushFinger(SDL_FINGERUP, 1, 0.5f, 0.5f);
    deliver();
    ASSERT_EQ(primaries->size(), 2u);
    EXPECT_TRUE((*primaries)[0]);
    EXPECT_FALSE((*primaries)[1]);
    // Only the primary finger drove the pointer: one click.
    EXPECT_EQ(*clicks, 1);
}

TEST_F(SdlBackendTest, TheMouseBackButtonIsTheBackKeyAndLeavesTheLoop) {
    auto keys = recordKeyDowns();
    bool guardFired = false;
    // Stops the loop should the Back key not (the test then fails).
    TimerQueue::instance().schedule(Callback::lambda([&] {
        guardFired = true;
        loop_->quit();
    }), {}, 5000, false);
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 5);
    // run() returns only when something ends the loop, here the Back key that no listener
    // cancelled. Without the timer a failure would hang the test instead of reporting it.
    loop_->run();
    EXPECT_FALSE(guardFired);
    EXPECT_EQ(*keys, (std::vector<uint32_t>{Keyboard::BACK}));
}

TEST_F(SdlBackendTest, ClosingTheWindowEndsTheLoop) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The event is queued before run() starts, so the loop finds it as soon as it reads the queue.
    push(quit);
    bool guardFired = false;
    // Ends the loop after five seconds should closing the window fail to do so, and records that
    // it had to.
    TimerQueue::instance().schedule(Callback::lambda([&] {
        guardFired = true;
        loop_->quit();
    }), {}, 5000, false);
    loop_->run();
    EXPECT_FALSE(guardFired);
}

TEST_F(SdlBackendTest, TextAndCompositionReachTheFocusedField) {
    auto field = make<TextField>();
    field->setType(TextField::INPUT);
    stage().addChild(field);
    deliver();
    // An input field that is on the stage but has no focus must not switch SDL's text input on.
    EXPECT_FALSE(SDL_IsTextInputActive());

    input().setFocus(field);
    // Focus is set on the Input directly; the backend follows it during the next turn, so the
    // state is checked after that.
    deliver();
    EXPECT_TRUE(SDL_IsTextInputActive());
    pushText(SDL_TEXTEDITING, "ni");
    deliver();
    EXPECT_EQ(field->compositionText(), "ni");
    // Text still being composed is kept apart from the field's text until it is committed.
    EXPECT_EQ(field->text(), "");
    // An empty composition clears "ni" before the finished character is entered. Both events
    // arrive in the same turn, so their order in the queue has to be kept.
    pushText(SDL_TEXTEDITING, "");
    pushText(SDL_TEXTINPUT, "你");
    deliver();
    EXPECT_EQ(field->text(), "你");

    input().setFocus(nullptr);
    deliver();
    // Losing the focus must switch text input off again.
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(SdlBackendTest, TheClipboardIsTheSystemOne) {
    input().clipboard().setText("from the game");
    char* text = SDL_GetClipboardText();
    EXPECT_STREQ(text, "from the game");
    // SDL hands over a copy of the text, which the caller must release with SDL_free.
    SDL_free(text);
    // The other direction: text set outside the runtime must be seen, so the clipboard cannot
    // answer from what it was last given.
    SDL_SetClipboardText("from elsewhere");
    EXPECT_EQ(input().clipboard().text(), "from elsewhere");
}

TEST(SdlKeyCodes, TranslateToTheRuntimeCodes) {
    // Each case pairs the key's meaning in the current layout with its place on the keyboard,
    // because the translation needs both. The place decides when the layout's symbol has no code
    // of its own, as in the Cyrillic row.
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        uint32_t code;
    };
    // The keypad digits have codes of their own, 96 for 0 and 96 + 7 = 103 for 7, apart from 48 to
    // 57 for the top row, while both Enter keys share 13. A key without a runtime code gives 0.
    const Case cases[] = {
        {SDLK_q, SDL_SCANCODE_Q, 81},
        {SDLK_w, SDL_SCANCODE_W, 87},
        {SDLK_a, SDL_SCANCODE_A, 65},
        {SDLK_s, SDL_SCANCODE_S, 83},
        {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 103},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F11, SDL_SCANCODE_F11, 122},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
        {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, 16777238},
        // A Cyrillic layout: the key in Q's place still gives Q.
        {0x439, SDL_SCANCODE_Q, 81},
        {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runtimeKeyCode(c.sym, c.scancode), c.code) << "SDL key 0x" << std::hex << c.sym;
}

TEST(SdlRenderer, TheSettingNamesOneOfThreeRenderers) {
    EXPECT_EQ(parseRendererChoice("software"), RendererChoice::Software);
    EXPECT_EQ(parseRendererChoice("accelerated"), RendererChoice::Accelerated);
    EXPECT_EQ(parseRendererChoice("auto"), RendererChoice::Auto);
    // The parser only reports an unknown name; choosing a fallback and warning about it is left to
    // rendererChoiceFrom.
    EXPECT_EQ(parseRendererChoice("opengl"), std::nullopt);
    auto lookup = [](const char* value) {
        return [value](const char* name) -> const char* {
            return std::strcmp(name, "KALDORA_RENDERER") == 0 ? value : nullptr;
        };
    };
    std::string warning;
    EXPECT_EQ(rendererChoiceFrom(lookup(nullptr), &warning), RendererChoice::Auto);
    EXPECT_EQ(rendererChoiceFrom(lookup("software"), &warning), RendererChoice::Software);
    // Neither an absent setting nor a valid one may leave a warning, so one check after both calls
    // is enough.
    EXPECT_EQ(warning, "");
    EXPECT_EQ(rendererChoiceFrom(lookup("gpu"), &warning), RendererChoice::Auto);
    // The warning must quote the rejected value, so that the user can see which setting was
    // ignored.
    EXPECT_NE(warning.find("\"gpu\""), std::string::npos) << warning;
}

TEST(SdlRenderer, SoftwareIsDrawnWithSdlsOwnRenderer) {
    // This test does not use the fixture, so it has to choose the dummy driver itself before
    // creating the backend.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SdlBackend::Options options;
    options.window.width = 64, options.window.height = 48;
    options.renderer = RendererChoice::Software;
    SdlBackend backend(options);
    EXPECT_EQ(backend.rendererName(), "software");
}

}  // namespace
