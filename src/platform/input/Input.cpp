/*
 * Gives each live stage one Input and passes the backend's calls on to two helpers: pointer and
 * touch calls go to the router, keys, text and focus to the focus helper. Input itself keeps what
 * both sides need, the modifiers and the clipboard. Key events store the modifiers, and later
 * pointer and touch calls carry them along.
 */
#include "platform/input/Input.hpp"

#include <algorithm>
#include <vector>

#include "platform/core/Runtime.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/input/InputFocus.hpp"
#include "platform/input/InputRouter.hpp"
#include "platform/display/Stage.hpp"

namespace platform {

// The stage is held weakly, so an entry does not keep its stage alive.
struct StageInputs::Entry {
    std::weak_ptr<Stage> stage;
    std::unique_ptr<Input> input;
};

// Defined here because the vector's element type is complete only in this file.
StageInputs::StageInputs() = default;
StageInputs::~StageInputs() = default;

// Dead stages are swept first, so a new stage at a freed one's address gets a fresh Input. The
// returned reference survives growth of the vector, since each Input is allocated on its own.
Input& StageInputs::of(Stage& stage) {
    std::erase_if(entries_, [](const Entry& e) { return e.stage.expired(); });
    for (auto& e : entries_)
        if (e.stage.lock().get() == &stage) return *e.input;
    entries_.push_back(Entry{stage.self<Stage>(), std::make_unique<Input>(stage)});
    return *entries_.back().input;
}

Input& Input::of(Stage& stage) { return Runtime::current().service<StageInputs>().of(stage); }


// The router keeps to the focus helper made just before it, so focus_ must stay declared ahead of
// router_; destruction then also takes the router first.
Input::Input(Stage& stage)
    : focus_(std::make_unique<InputFocus>(stage)), router_(std::make_unique<InputRouter>(stage, *focus_)) {}

Input::~Input() = default;

// --- Pointer and touch -------------------------------------------------------------

void Input::pointerMove(double stageX, double stageY) { router_->move(stageX, stageY, modifiers_); }

void Input::pointerDown(double stageX, double stageY, PointerButton button) {
    router_->down(stageX, stageY, button, modifiers_);
}

void Input::pointerUp(double stageX, double stageY, PointerButton button) {
    router_->up(stageX, stageY, button, modifiers_);
}

void Input::pointerWheel(double stageX, double stageY, int delta) {
    router_->wheel(stageX, stageY, delta, modifiers_);
}

void Input::pointerLeft() { router_->leave(modifiers_); }

// The touchDrivesPointer_ setting is handed over only when a touch begins, not with its moves or
// its end.
void Input::touchBegin(int64_t id, double stageX, double stageY, bool primary) {
    router_->touchBegin(id, stageX, stageY, primary, touchDrivesPointer_, modifiers_);
}

void Input::touchMove(int64_t id, double stageX, double stageY) { router_->touchMove(id, stageX, stageY, modifiers_); }

void Input::touchEnd(int64_t id, double stageX, double stageY) { router_->touchEnd(id, stageX, stageY, modifiers_); }

// --- Keys and text --------------------------------------------------------------------

void Input::keyDown(uint32_t keyCode, KeyModifiers modifiers, uint32_t charCode) {
    // Stored before the dispatch, so a pointer call made by a listener already carries the new
    // modifiers.
    modifiers_ = modifiers;
    focus_->keyDown(keyCode, modifiers, charCode, clipboard());
}

void Input::keyUp(uint32_t keyCode, KeyModifiers modifiers, uint32_t charCode) {
    modifiers_ = modifiers;
    focus_->keyUp(keyCode, modifiers, charCode);
}

void Input::textInput(const std::string& utf8) { focus_->textInput(utf8, clipboard()); }

void Input::compositionText(const std::string& utf8, int cursor) { focus_->compositionText(utf8, cursor); }

// Clears the modifiers too, or a Shift held when the window lost focus would still mark later
// pointer events.
void Input::focusLost() {
    modifiers_ = {};
    router_->reset();
}

// --- Clipboard and what the backend reads ----------------------------------------------

void Input::setClipboard(Clipboard* clipboard) { clipboard_ = clipboard; }

// Looked up anew for each key or text call, so a changed clipboard takes effect with the next one.
Clipboard& Input::clipboard() { return clipboard_ ? *clipboard_ : memoryClipboard_; }

bool Input::handCursor() const { return router_->handCursor(); }
bool Input::textInputWanted() const { return focus_->textInputWanted(); }
Box Input::textInputArea() const { return focus_->textInputArea(); }
bool Input::takeExitRequest() { return focus_->takeExitRequest(); }
bool Input::exitRequested() const { return focus_->exitRequested(); }
bool Input::takeLeaveFullScreenRequest() { return focus_->takeLeaveFullScreenRequest(); }

// The results start as the window position and stay so when the stage is gone or its matrix cannot
// be inverted, such as at zero scale. With a matrix that doubles and shifts by 100, window x 300
// becomes stage x 100.
void Input::stagePointFromWindow(double windowX, double windowY, double& stageX, double& stageY) const {
    stageX = windowX, stageY = windowY;
    auto stage = focus_->stage();
    if (!stage) return;
    cairo_matrix_t m = stage->renderMatrix();
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;
    cairo_matrix_transform_point(&m, &stageX, &stageY);
}

// --- For code ----------------------------------------------------------------------------

std::shared_ptr<InteractiveObject> Input::focus() const { return focus_->focus(); }
void Input::setFocus(const std::shared_ptr<InteractiveObject>& object) { focus_->setFocus(object); }
double Input::pointerX() const { return router_->x(); }
double Input::pointerY() const { return router_->y(); }
bool Input::pointerInside() const { return router_->inside(); }
std::shared_ptr<InteractiveObject> Input::pointerTarget() const { return router_->over(); }

}  // namespace platform
