#pragma once
// Scripted input for the headless backend: a line-based script that replays
// a session on the virtual clock (the game takes one with
// `--headless --script FILE`). docs/input-script.md has the full reference.
//
//   # a comment; blank lines are skipped
//   wait 1000              advance the clock 1000 ms
//   @2500 click 568 320    at 2500 ms after the start (waits until then)
//   move X Y | down X Y | up X Y | click X Y     the pointer, stage points
//   drag X1 Y1 X2 Y2 [MS]  press, move there over MS ms (200), release
//   wheel X Y DELTA        the wheel, DELTA lines (positive: away from you)
//   tap X Y                a primary touch point down and up
//   key NAME               a key press (down and up): Enter, Escape, Back,
//                          Backspace, Left, F11, Q, 7, 65 ... with modifiers
//                          as ctrl+A, shift+Left, cmd+V
//   keydown NAME | keyup NAME
//   type TEXT              the rest of the line, typed (UTF-8)
//   compose TEXT           input-method text under way; `compose` alone ends it
//   clipboard TEXT         puts the rest of the line on the clipboard
//   frame [N]              runs N frames now (1)
//   screenshot FILE        composites a frame and writes it as PNG
//   quit                   stops the script
//
// Times are milliseconds, decimals allowed; an @time already past runs at
// once. Each command is delivered as the backend's input at the next turn
// of the loop, so timers and frames due before it run first.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.hpp"

namespace platform {

class MainLoop;

// A script that does not parse: the message names the line.
class InputScriptError : public std::runtime_error {
public:
    InputScriptError(int line, const std::string& message);
    int line() const { return line_; }

private:
    int line_;
};

struct InputCommand {
    enum class Kind { Wait, Move, Down, Up, Click, Drag, Wheel, Tap, Key, KeyDown, KeyUp, Type, Compose, Clipboard,
                      Frame, Screenshot, Quit };
    Kind kind = Kind::Wait;
    int line = 0;
    std::optional<double> at;  // ms from the start, from an @time
    std::vector<double> numbers;
    std::string text;
    uint32_t keyCode = 0;
    KeyModifiers modifiers;
};

// A key name (as in scripts, case-insensitive) as a runtime key code.
std::optional<uint32_t> keyCodeForName(std::string_view name);

class InputScript {
public:
    // Raises InputScriptError for the first line that does not parse.
    static InputScript parse(std::string_view text);
    // Reads and parses a file; a file that cannot be read is an error of line 0.
    static InputScript load(const std::string& path);

    const std::vector<InputCommand>& commands() const { return commands_; }

private:
    std::vector<InputCommand> commands_;
};

// What playing a script did.
struct InputScriptResult {
    int commandsRun = 0;
    bool exitRequested = false;  // the Back key's default action ran: the script stopped
    bool quit = false;           // a quit command stopped it
    std::vector<std::string> errors;  // screenshots that could not be written
};

// Plays a script on the loop, from the loop's current time.
InputScriptResult playInputScript(MainLoop& loop, const InputScript& script);

}  // namespace platform
