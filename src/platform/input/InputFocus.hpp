#pragma once
// Keyboard focus on a stage, and what goes to the focused object: key
// events, typed and composed text, and the pointer's presses and drags in a
// text field.
//
// Key events go to the focused object (the stage when nothing is focused)
// and bubble to the stage, so a listener on the stage hears every key.
// keyDown is cancelable; unless a listener prevents it, the key's default
// action runs after the dispatch: the Back key asks to leave the
// application, an editing key edits the focused text field. Escape asks to
// leave full screen whatever listeners do.
//
// A press on a selectable or editable text field focuses it and places the
// caret (Shift extends the selection, a drag selects); a press anywhere else
// clears the focus. A focused object that left the stage no longer counts.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Box.hpp"
#include "platform/input/Input.hpp"

namespace platform {

class InteractiveObject;
class Stage;
class TextField;

class InputFocus {
public:
    explicit InputFocus(Stage& stage);

    std::shared_ptr<InteractiveObject> focus() const;
    void setFocus(const std::shared_ptr<InteractiveObject>& object);

    void keyDown(uint32_t keyCode, const KeyModifiers& mods, uint32_t charCode, Clipboard& clipboard);
    void keyUp(uint32_t keyCode, const KeyModifiers& mods, uint32_t charCode);
    void textInput(const std::string& utf8, Clipboard& clipboard);
    void compositionText(const std::string& utf8, int cursor);

    void pointerPressed(const std::shared_ptr<InteractiveObject>& target, double x, double y, bool shift);
    void pointerDragged(double x, double y);
    void pointerReleased();

    bool textInputWanted() const;
    Box textInputArea() const;

    bool takeExitRequest();
    bool exitRequested() const { return exitRequested_; }
    bool takeLeaveFullScreenRequest();

    std::shared_ptr<Stage> stage() const { return stage_.lock(); }

private:
    // The focused field when it takes text, or null.
    std::shared_ptr<TextField> focusedField() const;
    // A focused object that left the stage loses the focus (no events: it is gone).
    void dropStaleFocus();

    std::weak_ptr<Stage> stage_;
    std::weak_ptr<InteractiveObject> focus_;
    std::weak_ptr<TextField> dragging_;
    bool exitRequested_ = false;
    bool leaveFullScreenRequested_ = false;
};

}  // namespace platform
