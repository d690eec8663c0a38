#pragma once
// The story log: the text of the story panel, which the rules clear,
// replace whole and append to.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace model {

class StoryLog {
public:
    const std::string& text() const { return _text; }

    void clear() { set({}); }
    void set(std::string text) {
        _text = std::move(text);
        changed();
    }
    void append(std::string_view more) {
        _text += more;
        changed();
    }

    // Called after every change, so a panel can mirror the log even when a
    // later answer (the score upload) appends to it outside a turn.
    void setOnChange(std::function<void(const std::string&)> onChange) { _onChange = std::move(onChange); }

private:
    void changed() {
        if (_onChange) _onChange(_text);
    }

    std::string _text;
    std::function<void(const std::string&)> _onChange;
};

}  // namespace model
