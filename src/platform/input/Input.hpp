#pragma once
// Input: what a backend feeds into a stage, and what it reads back.
//
// How a backend feeds it
//   - Get the stage's input with Input::of(loop) (or Input::of(stage)); it
//     is made on first use and lives as long as the stage.
//   - In pumpEvents, translate each window event into one call below, in the
//     order the events happened. Positions are in stage coordinates: turn
//     window pixels into them with stagePointFromWindow(). Every call
//     dispatches its events at once, on the loop's thread.
//   - Pointer: pointerMove / pointerDown / pointerUp / pointerWheel with the
//     button; pointerLeft() when the pointer leaves the window.
//   - Touch: touchBegin / touchMove / touchEnd with the device's finger id.
//     Pass primary = true for the first finger down while no other is down;
//     the primary touch point also drives the pointer events (the game takes
//     touch as single touch points). A backend whose platform already turns
//     touches into synthetic mouse events must drop those, or the pointer
//     sees every touch twice.
//   - Keys: keyDown / keyUp with the runtime key code (Keyboard below, not the
//     platform's scancode) and the modifiers. Committed text goes through
//     textInput (SDL_TEXTINPUT), never through keyDown, so a key that types
//     a character sends both a keyDown and a textInput. compositionText
//     (SDL_TEXTEDITING) shows the input method's text under way; an empty
//     text ends it.
//   - focusLost() when the window loses keyboard focus: held keys and
//     buttons are let go without events of their own.
//   - Modifiers: pass them with every key event; setModifiers() keeps the
//     pointer's shift/ctrl flags right between key events.
//   - setClipboard() once, with the system clipboard; without one the input
//     keeps an in-memory clipboard (the headless backend).
// What it reads back, after each batch of events
//   - handCursor(): show a hand cursor instead of the arrow.
//   - textInputWanted() / textInputArea(): start or stop the platform's text
//     input and place the input method's candidate window.
//   - takeExitRequest(): the Back key's default action ran (nobody called
//     preventDefault on its keyDown); leave the application.
//   - takeLeaveFullScreenRequest(): Escape was pressed; leave full screen
//     if the window is in it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Box.hpp"
#include "platform/input/KeyModifiers.hpp"

namespace platform {

class InputFocus;
class InputRouter;
class InteractiveObject;
class Stage;

// The runtime's key codes. Letters are their upper-case ASCII codes and
// digits their ASCII codes, whatever the keyboard layout produces.
struct Keyboard {
    static constexpr uint32_t BACKSPACE = 8;
    static constexpr uint32_t TAB = 9;
    static constexpr uint32_t ENTER = 13;
    static constexpr uint32_t SHIFT = 16;
    static constexpr uint32_t CONTROL = 17;
    static constexpr uint32_t ALTERNATE = 18;
    static constexpr uint32_t CAPS_LOCK = 20;
    static constexpr uint32_t ESCAPE = 27;
    static constexpr uint32_t SPACE = 32;
    static constexpr uint32_t PAGE_UP = 33;
    static constexpr uint32_t PAGE_DOWN = 34;
    static constexpr uint32_t END = 35;
    static constexpr uint32_t HOME = 36;
    static constexpr uint32_t LEFT = 37;
    static constexpr uint32_t UP = 38;
    static constexpr uint32_t RIGHT = 39;
    static constexpr uint32_t DOWN = 40;
    static constexpr uint32_t INSERT = 45;
    static constexpr uint32_t DELETE = 46;
    static constexpr uint32_t NUMBER_0 = 48;  // to NUMBER_9 = 57
    static constexpr uint32_t NUMBER_9 = 57;
    static constexpr uint32_t A = 65;  // to Z = 90
    static constexpr uint32_t C = 67;
    static constexpr uint32_t S = 83;
    static constexpr uint32_t Q = 81;
    static constexpr uint32_t V = 86;
    static constexpr uint32_t W = 87;
    static constexpr uint32_t X = 88;
    static constexpr uint32_t Z = 90;
    static constexpr uint32_t COMMAND = 15;  // the platform's command key (Super)
    static constexpr uint32_t F1 = 112;      // to F12 = 123
    static constexpr uint32_t F11 = 122;
    static constexpr uint32_t F12 = 123;
    // The device's Back key (Android's back button, a mouse's back button).
    static constexpr uint32_t BACK = 0x01000016;  // 16777238

    static constexpr uint32_t letter(char upper) { return static_cast<uint32_t>(upper); }
    static constexpr uint32_t digit(int d) { return NUMBER_0 + static_cast<uint32_t>(d); }
};

enum class PointerButton : uint8_t { Primary, Middle, Secondary };

// The system clipboard, as the backend provides it.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // UTF-8; empty when it holds no text.
    virtual std::string text() const = 0;
    virtual void setText(const std::string& utf8) = 0;
};

// A clipboard in memory, for the headless backend and tests.
class MemoryClipboard : public Clipboard {
public:
    std::string text() const override { return text_; }
    void setText(const std::string& utf8) override { text_ = utf8; }

private:
    std::string text_;
};

class Input {
public:
    // The stage's input, made on first use.
    static Input& of(Stage& stage);
    // The input of what holds a stage (a main loop, which lives above).
    template <class StageHolder>
        requires requires(StageHolder& holder) { *holder.stage(); }
    static Input& of(StageHolder& holder) {
        return of(*holder.stage());
    }

    explicit Input(Stage& stage);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // --- Pointer (stage coordinates) ------------------------------------------
    void pointerMove(double stageX, double stageY);
    void pointerDown(double stageX, double stageY, PointerButton button = PointerButton::Primary);
    void pointerUp(double stageX, double stageY, PointerButton button = PointerButton::Primary);
    // delta: lines to scroll, positive away from the user (up).
    void pointerWheel(double stageX, double stageY, int delta);
    // The pointer left the window: the node under it gets its roll out.
    void pointerLeft();

    // --- Touch (stage coordinates) --------------------------------------------
    void touchBegin(int64_t id, double stageX, double stageY, bool primary);
    void touchMove(int64_t id, double stageX, double stageY);
    void touchEnd(int64_t id, double stageX, double stageY);

    // --- Keys and text --------------------------------------------------------
    // charCode: the character the key types (0 for none), for listeners
    // only; the text itself comes through textInput.
    void keyDown(uint32_t keyCode, KeyModifiers modifiers = {}, uint32_t charCode = 0);
    void keyUp(uint32_t keyCode, KeyModifiers modifiers = {}, uint32_t charCode = 0);
    // Committed text (UTF-8) for the focused field.
    void textInput(const std::string& utf8);
    // The input method's text under way; cursor in characters (code points)
    // from its start. Empty text: the composition ended.
    void compositionText(const std::string& utf8, int cursor = -1);

    void focusLost();
    // The modifiers held now, for backends whose pointer events do not
    // carry them; key events set them too.
    void setModifiers(KeyModifiers modifiers) { modifiers_ = modifiers; }

    // --- Clipboard ------------------------------------------------------------
    // Not owned; null goes back to the in-memory one.
    void setClipboard(Clipboard* clipboard);
    Clipboard& clipboard();

    // --- What the backend shows and acts on -----------------------------------
    bool handCursor() const;
    bool textInputWanted() const;
    // Where the caret of the focused field is, in stage coordinates.
    Box textInputArea() const;
    bool takeExitRequest();
    bool exitRequested() const;
    bool takeLeaveFullScreenRequest();

    // From window pixels to stage coordinates (the inverse of the stage's
    // render matrix).
    void stagePointFromWindow(double windowX, double windowY, double& stageX, double& stageY) const;

    // --- For code -------------------------------------------------------------
    // The object that gets key and text input, or null (then the stage does).
    std::shared_ptr<InteractiveObject> focus() const;
    // Sends focusOut / focusIn; null clears the focus.
    void setFocus(const std::shared_ptr<InteractiveObject>& object);
    // The pointer's last stage position, and whether it is in the window.
    double pointerX() const;
    double pointerY() const;
    bool pointerInside() const;
    // The node the pointer is over (the stage over empty parts), or null
    // while it is outside the window.
    std::shared_ptr<InteractiveObject> pointerTarget() const;
    // Whether the primary touch point also drives the pointer events (on by
    // default). Off, touches send touch events only.
    bool touchDrivesPointer() const { return touchDrivesPointer_; }
    void setTouchDrivesPointer(bool v) { touchDrivesPointer_ = v; }

private:
    std::unique_ptr<InputFocus> focus_;
    std::unique_ptr<InputRouter> router_;
    MemoryClipboard memoryClipboard_;
    Clipboard* clipboard_ = nullptr;
    KeyModifiers modifiers_;
    bool touchDrivesPointer_ = true;
};

// The inputs of a runtime's stages (see Runtime), one per live stage.
class StageInputs {
public:
    StageInputs();
    ~StageInputs();
    StageInputs(const StageInputs&) = delete;
    StageInputs& operator=(const StageInputs&) = delete;

    // Entries of dead stages go at the next lookup.
    Input& of(Stage& stage);

private:
    struct Entry;
    std::vector<Entry> entries_;
};

}  // namespace platform
