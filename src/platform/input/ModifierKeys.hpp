#pragma once
// The modifier keys held during a pointer or key event, shared by both
// event classes, with their four reflected properties.

#include "platform/core/Reflection.hpp"

namespace platform {

class ModifierKeys {
public:
    ModifierKeys(bool ctrl, bool alt, bool shift, bool command)
        : ctrl_(ctrl), alt_(alt), shift_(shift), command_(command) {}

    bool ctrlKey() const { return ctrl_; }
    void setCtrlKey(bool v) { ctrl_ = v; }
    bool altKey() const { return alt_; }
    void setAltKey(bool v) { alt_ = v; }
    bool shiftKey() const { return shift_; }
    void setShiftKey(bool v) { shift_ = v; }
    bool commandKey() const { return command_; }
    void setCommandKey(bool v) { command_ = v; }

    // Adds ctrlKey, altKey, shiftKey and commandKey to a class record.
    template <class T>
    static ClassBuilder<T>& reflect(ClassBuilder<T>& builder) {
        return builder.property("ctrlKey", &ModifierKeys::ctrlKey, &ModifierKeys::setCtrlKey)
            .property("altKey", &ModifierKeys::altKey, &ModifierKeys::setAltKey)
            .property("shiftKey", &ModifierKeys::shiftKey, &ModifierKeys::setShiftKey)
            .property("commandKey", &ModifierKeys::commandKey, &ModifierKeys::setCommandKey);
    }

private:
    bool ctrl_, alt_, shift_, command_;
};

}  // namespace platform
