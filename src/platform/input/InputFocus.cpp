/*
 * Keeps a weak reference to the focused display object and turns backend key, text and pointer
 * calls into dispatched events or text edits. The key and text calls first run dropStaleFocus,
 * then find their target through focus() or focusedField(), so an object that was destroyed or
 * taken off the stage receives nothing. Edits are left to TextEditor, built on the spot for keys
 * and typed text and used through its static calls for presses and drags. Exit and full-screen
 * requests wait in flags until they are taken.
 */
#include "platform/input/InputFocus.hpp"

#include "platform/display/DisplayObject.hpp"
#include "platform/input/FocusEvent.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "platform/display/Stage.hpp"
#include "platform/input/TextEditor.hpp"
#include "platform/text/TextField.hpp"

namespace platform {

namespace {

void fieldLocal(const TextField& field, double x, double y, double& lx, double& ly) {
    auto p = field.globalToLocal(Point(x, y));
    lx = p->x, ly = p->y;
}

}  // namespace

InputFocus::InputFocus(Stage& stage) : stage_(stage.self<Stage>()) {}

// Stage membership is tested on each call instead of being tracked, so focus_ may still hold an
// object that this reports as null.
std::shared_ptr<InteractiveObject> InputFocus::focus() const {
    auto f = focus_.lock();
    auto stage = stage_.lock();
    if (!f || !stage || f->stage() != stage) return nullptr;
    return f;
}

void InputFocus::dropStaleFocus() {
    auto f = focus_.lock();
    // Acts only when the object is alive but focus() rejects it; an expired pointer leaves no
    // field whose state needs undoing.
    if (!f || focus()) return;
    focus_.reset();
    if (auto field = std::dynamic_pointer_cast<TextField>(f)) {
        field->clearComposition();
        field->setHasFocus(false);
    }
}

void InputFocus::setFocus(const std::shared_ptr<InteractiveObject>& object) {
    dropStaleFocus();
    auto old = focus();
    if (old == object) return;
    // Replaced before any dispatch, so a FOCUS_OUT listener that asks for the focus no longer
    // finds the old object.
    focus_ = object;
    if (auto field = std::dynamic_pointer_cast<TextField>(old)) {
        field->clearComposition();
        field->setHasFocus(false);
    }
    if (auto field = std::dynamic_pointer_cast<TextField>(object)) field->setHasFocus(true);
    if (old) old->dispatchEvent(make<FocusEvent>(FocusEvent::FOCUS_OUT, true, false, object));
    if (object) object->dispatchEvent(make<FocusEvent>(FocusEvent::FOCUS_IN, true, false, old));
}

std::shared_ptr<TextField> InputFocus::focusedField() const {
    auto field = std::dynamic_pointer_cast<TextField>(focus());
    return field && (field->editable() || field->selectable()) ? field : nullptr;
}

// --- Keys and text ------------------------------------------------------------------

void InputFocus::keyDown(uint32_t keyCode, const KeyModifiers& mods, uint32_t charCode, Clipboard& clipboard) {
    dropStaleFocus();
    std::shared_ptr<EventDispatcher> target = focus();
    if (!target) target = stage_.lock();
    if (!target) return;
    if (keyCode == Keyboard::ESCAPE) leaveFullScreenRequested_ = true;
    auto e = make<KeyboardEvent>(KeyboardEvent::KEY_DOWN, true, true, charCode, keyCode, 0, mods.control, mods.alt,
                                 mods.shift, mods.command);
    if (!target->dispatchEvent(e)) return;
    if (keyCode == Keyboard::BACK) {
        exitRequested_ = true;
        return;
    }
    // The field is looked up again after the dispatch, because a key listener may have moved or
    // cleared the focus.
    if (auto field = focusedField()) TextEditor(*field, clipboard).key(keyCode, mods);
}

void InputFocus::keyUp(uint32_t keyCode, const KeyModifiers& mods, uint32_t charCode) {
    dropStaleFocus();
    std::shared_ptr<EventDispatcher> target = focus();
    if (!target) target = stage_.lock();
    if (!target) return;
    target->dispatchEvent(make<KeyboardEvent>(KeyboardEvent::KEY_UP, true, false, charCode, keyCode, 0,
                                              mods.control, mods.alt, mods.shift, mods.command));
}

void InputFocus::textInput(const std::string& utf8, Clipboard& clipboard) {
    dropStaleFocus();
    auto field = focusedField();
    if (!field) return;
    // The pending composition goes first, so the committed text is not added beside its own
    // preview.
    field->clearComposition();
    TextEditor(*field, clipboard).type(utf8);
}

void InputFocus::compositionText(const std::string& utf8, int cursor) {
    dropStaleFocus();
    auto field = focusedField();
    if (!field || !field->editable()) return;
    if (utf8.empty()) field->clearComposition();
    else field->setComposition(utf8, cursor);
}

// --- The pointer in text fields -------------------------------------------------------

void InputFocus::pointerPressed(const std::shared_ptr<InteractiveObject>& target, double x, double y, bool shift) {
    auto field = std::dynamic_pointer_cast<TextField>(target);
    if (!field || !(field->editable() || field->selectable())) {
        setFocus(nullptr);
        return;
    }
    // Focus moves before the caret is placed, so focus listeners have already run when the press
    // sets the selection.
    setFocus(field);
    double lx, ly;
    fieldLocal(*field, x, y, lx, ly);
    TextEditor::press(*field, lx, ly, shift);
    // Set only for a press that landed in a usable field, which makes later drags no-ops
    // otherwise. The weak pointer lets the field be destroyed in mid-drag.
    dragging_ = field;
}

void InputFocus::pointerDragged(double x, double y) {
    auto field = dragging_.lock();
    if (!field) return;
    double lx, ly;
    fieldLocal(*field, x, y, lx, ly);
    TextEditor::drag(*field, lx, ly);
}

void InputFocus::pointerReleased() { dragging_.reset(); }

// --- What the backend reads -------------------------------------------------------------

bool InputFocus::textInputWanted() const {
    auto field = focusedField();
    return field && field->editable();
}

Box InputFocus::textInputArea() const {
    auto field = focusedField();
    if (!field) return Box{};
    TextBox caret = field->caretBox(field->caretIndex());
    // A strip one unit wide at the caret, carried out of the field's own coordinates by its full
    // matrix. Without a usable field the default Box is returned.
    return Box::of(caret.x, caret.y, 1, caret.height).transformed(field->concatenatedMatrix());
}

// Reading clears the flag, so one request is reported once; exitRequested() looks without
// clearing.
bool InputFocus::takeExitRequest() { return std::exchange(exitRequested_, false); }

bool InputFocus::takeLeaveFullScreenRequest() { return std::exchange(leaveFullScreenRequested_, false); }

}  // namespace platform
