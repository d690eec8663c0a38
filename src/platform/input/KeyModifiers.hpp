#pragma once
// The modifier keys held: what a backend reports with each input, what
// pointer and key events carry (their base), and the events' four
// reflected properties.

#include "platform/core/Reflection.hpp"

namespace platform {

struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool command = false;  // Super / Cmd

    // The modifier that runs shortcuts (select all, copy, cut, paste).
    bool shortcut() const { return control || command; }

    // The events' property names.
    bool ctrlKey() const { return control; }
    void setCtrlKey(bool v) { control = v; }
    bool altKey() const { return alt; }
    void setAltKey(bool v) { alt = v; }
    bool shiftKey() const { return shift; }
    void setShiftKey(bool v) { shift = v; }
    bool commandKey() const { return command; }
    void setCommandKey(bool v) { command = v; }

    // Adds ctrlKey, altKey, shiftKey and commandKey to a class record.
    template <class T>
    static ClassBuilder<T>& reflect(ClassBuilder<T>& builder) {
        return builder.property("ctrlKey", &KeyModifiers::ctrlKey, &KeyModifiers::setCtrlKey)
            .property("altKey", &KeyModifiers::altKey, &KeyModifiers::setAltKey)
            .property("shiftKey", &KeyModifiers::shiftKey, &KeyModifiers::setShiftKey)
            .property("commandKey", &KeyModifiers::commandKey, &KeyModifiers::setCommandKey);
    }
};

}  // namespace platform
