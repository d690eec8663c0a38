/*
 * Turns a text of one command per line into a list of commands and plays that list on a main loop.
 * Parsing finishes before playing starts, so a bad line throws an InputScriptError before any
 * input is sent. The tables of commands and key names drive the parser, which also checks how many
 * numbers a command has and their ranges, and the player relies on those checks when it indexes
 * and converts them. Playing goes through the commands in order, moves the loop's time where they
 * ask for it, and ends early at a quit command or an exit request.
 */
#include "platform/backends/InputScript.hpp"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Value.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/display/Stage.hpp"

namespace platform {

namespace {

using Kind = InputCommand::Kind;

struct CommandSpec {
    std::string_view name;
    Kind kind;
    // The key commands have 0 here although they need an argument: parseArguments() handles them
    // before it counts numbers.
    int numbers;  // required numbers; -1: takes the rest of the line as text
    int optional;  // further numbers it may take
};

// Names are in lower case because parseLine() lowers the word before the search. The array's size
// must equal the number of entries: a spare one would have an empty name and match a line that has
// a time but no command.
constexpr std::array<CommandSpec, 17> COMMANDS{{
    {"wait", Kind::Wait, 1, 0},       {"move", Kind::Move, 2, 0},          {"down", Kind::Down, 2, 0},
    {"up", Kind::Up, 2, 0},           {"click", Kind::Click, 2, 0},        {"drag", Kind::Drag, 4, 1},
    {"wheel", Kind::Wheel, 3, 0},     {"tap", Kind::Tap, 2, 0},            {"key", Kind::Key, 0, 0},
    {"keydown", Kind::KeyDown, 0, 0}, {"keyup", Kind::KeyUp, 0, 0},        {"type", Kind::Type, -1, 0},
    {"compose", Kind::Compose, -1, 0}, {"clipboard", Kind::Clipboard, -1, 0}, {"frame", Kind::Frame, 0, 1},
    {"screenshot", Kind::Screenshot, -1, 0}, {"quit", Kind::Quit, 0, 0},
}};

// Several names may share a code, such as "esc" and "escape". They must be in lower case, as
// keyCodeForName() compares them with the lowered name.
constexpr std::array<std::pair<std::string_view, uint32_t>, 26> KEY_NAMES{{
    {"backspace", Keyboard::BACKSPACE}, {"tab", Keyboard::TAB},         {"enter", Keyboard::ENTER},
    {"return", Keyboard::ENTER},        {"shift", Keyboard::SHIFT},     {"control", Keyboard::CONTROL},
    {"ctrl", Keyboard::CONTROL},        {"alt", Keyboard::ALTERNATE},   {"escape", Keyboard::ESCAPE},
    {"esc", Keyboard::ESCAPE},          {"space", Keyboard::SPACE},     {"pageup", Keyboard::PAGE_UP},
    {"pagedown", Keyboard::PAGE_DOWN},  {"end", Keyboard::END},         {"home", Keyboard::HOME},
    {"left", Keyboard::LEFT},           {"up", Keyboard::UP},           {"right", Keyboard::RIGHT},
    {"down", Keyboard::DOWN},           {"insert", Keyboard::INSERT},   {"delete", Keyboard::DELETE},
    {"del", Keyboard::DELETE},          {"back", Keyboard::BACK},       {"capslock", Keyboard::CAPS_LOCK},
    {"command", Keyboard::COMMAND},     {"cmd", Keyboard::COMMAND},
}};

std::string lower(std::string_view s) {
    std::string out(s);
    // Through unsigned char, because tolower() is undefined for negative values, which bytes above
    // 127 can be as plain char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<double> number(std::string_view word) {
    double v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    // The whole word must be the number, so "12px" is refused. from_chars also reads "inf" and
    // "nan", which would slip through or confuse the range checks, hence isfinite().
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The first word and what follows it (one separating space taken off).
std::pair<std::string_view, std::string_view> firstWord(std::string_view s) {
    size_t end = 0;
    while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    std::string_view rest = s.substr(end);
    if (!rest.empty()) rest.remove_prefix(1);
    return {s.substr(0, end), rest};
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    // firstWord() takes off a single space, so trimming again each round is what swallows runs of
    // spaces and keeps empty words out of the result.
    for (s = trimmed(s); !s.empty(); s = trimmed(s)) {
        auto [w, rest] = firstWord(s);
        out.push_back(w);
        s = rest;
    }
    return out;
}

// "ctrl+shift+A": the modifiers and the key.
void parseKey(std::string_view spec, InputCommand& cmd) {
    // Cuts one modifier off the front per round: "ctrl+shift+A" sets control, then shift, and
    // leaves "A" as the key. A plus sign at the very end is not a separator, so the key is not
    // left empty by it.
    for (size_t plus; (plus = spec.find('+')) != std::string_view::npos && plus + 1 < spec.size();) {
        std::string mod = lower(spec.substr(0, plus));
        if (mod == "ctrl" || mod == "control") cmd.modifiers.control = true;
        else if (mod == "shift") cmd.modifiers.shift = true;
        else if (mod == "alt") cmd.modifiers.alt = true;
        else if (mod == "cmd" || mod == "command") cmd.modifiers.command = true;
        else throw InputScriptError(cmd.line, "unknown modifier \"" + mod + "\"");
        spec.remove_prefix(plus + 1);
    }
    auto code = keyCodeForName(spec);
    if (!code) throw InputScriptError(cmd.line, "unknown key \"" + std::string(spec) + "\"");
    cmd.keyCode = *code;
}

// What a number may be, by what it stands for: a stage coordinate, a time
// in milliseconds (the virtual clock must reach it), a count of wheel lines
// or of frames. Beyond these the player would convert a number it cannot
// hold, or wait without end.
struct Range {
    double low, high;
};
constexpr Range COORDINATE{-1e6, 1e6};
constexpr Range MILLISECONDS{0, 86'400'000};  // a day of virtual time
constexpr Range WHEEL_LINES{-1e6, 1e6};
constexpr Range FRAMES{0, 1e6};

// The index is the number's position in the command, from 0: the fifth number of a drag is its
// duration and the third of a wheel its lines, while the ones before them are coordinates.
Range rangeOf(Kind kind, size_t index) {
    switch (kind) {
        case Kind::Wait: return MILLISECONDS;
        case Kind::Frame: return FRAMES;
        case Kind::Drag: return index == 4 ? MILLISECONDS : COORDINATE;
        case Kind::Wheel: return index == 2 ? WHEEL_LINES : COORDINATE;
        default: return COORDINATE;
    }
}

double checked(double v, Range range, std::string_view word, int line) {
    // Both bounds are allowed. The message quotes the word as it was written, not the parsed
    // value.
    if (v < range.low || v > range.high)
        throw InputScriptError(line, "\"" + std::string(word) + "\" is out of range (" + numberToText(range.low) +
                                         " to " + numberToText(range.high) + ")");
    return v;
}

void parseArguments(const CommandSpec& spec, std::string_view rest, InputCommand& cmd) {
    if (spec.numbers < 0) {
        // Text is kept as it stands, further spaces included: "type", two spaces and "hi" types a
        // space and "hi". A file name is trimmed instead, and must not be empty.
        cmd.text = std::string(rest);
        if ((cmd.kind == Kind::Screenshot) && trimmed(rest).empty())
            throw InputScriptError(cmd.line, "screenshot needs a file name");
        if (cmd.kind == Kind::Screenshot) cmd.text = std::string(trimmed(rest));
        return;
    }
    auto args = words(rest);
    // Has to come before the count below, which would refuse "key enter" because the table gives
    // the key commands no numbers.
    if (cmd.kind == Kind::Key || cmd.kind == Kind::KeyDown || cmd.kind == Kind::KeyUp) {
        if (args.size() != 1) throw InputScriptError(cmd.line, std::string(spec.name) + " needs one key");
        parseKey(args[0], cmd);
        return;
    }
    // A drag passes with 4 or 5 arguments, a frame with 0 or 1, and a quit with none. The player
    // reads numbers by index without looking at the count again, except for the optional ones.
    if (args.size() < size_t(spec.numbers) || args.size() > size_t(spec.numbers + spec.optional))
        throw InputScriptError(cmd.line, std::string(spec.name) + " takes " + std::to_string(spec.numbers) +
                                             (spec.optional ? " or " + std::to_string(spec.numbers + spec.optional)
                                                            : std::string()) +
                                             " numbers");
    for (auto w : args) {
        auto v = number(w);
        if (!v) throw InputScriptError(cmd.line, "\"" + std::string(w) + "\" is not a number");
        // The size before the push is the index of the number being added.
        cmd.numbers.push_back(checked(*v, rangeOf(cmd.kind, cmd.numbers.size()), w, cmd.line));
    }
}

InputCommand parseLine(std::string_view line, int lineNo) {
    InputCommand cmd;
    cmd.line = lineNo;
    std::string_view s = line;
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    auto [word, rest] = firstWord(s);
    // An optional time in front, as in "@250 click 10 20", with no space after the @. Once it is
    // read, the next word becomes the command.
    if (!word.empty() && word.front() == '@') {
        auto at = number(word.substr(1));
        if (!at || *at < 0) throw InputScriptError(lineNo, "bad time \"" + std::string(word) + "\"");
        cmd.at = checked(*at, MILLISECONDS, word, lineNo);
        std::tie(word, rest) = firstWord(trimmed(rest));
    }
    std::string name = lower(word);
    auto spec = std::find_if(COMMANDS.begin(), COMMANDS.end(), [&](const CommandSpec& c) { return c.name == name; });
    if (spec == COMMANDS.end()) throw InputScriptError(lineNo, "unknown command \"" + std::string(word) + "\"");
    cmd.kind = spec->kind;
    parseArguments(*spec, rest, cmd);
    return cmd;
}

// The character a key types, for the key event's charCode.
uint32_t charCodeOf(uint32_t keyCode, const KeyModifiers& mods) {
    // Letter codes are those of the capitals, so without shift 65 becomes 97, "a". Caps lock and
    // the other modifiers have no say, digits ignore shift, and keys not handled here give 0.
    if (keyCode >= Keyboard::A && keyCode <= Keyboard::Z) return mods.shift ? keyCode : keyCode + 32;
    if (keyCode >= Keyboard::NUMBER_0 && keyCode <= Keyboard::NUMBER_9) return keyCode;
    switch (keyCode) {
        case Keyboard::SPACE: case Keyboard::ENTER: case Keyboard::BACKSPACE: case Keyboard::TAB:
        case Keyboard::ESCAPE: return keyCode;
        case Keyboard::DELETE: return 127;
        default: return 0;
    }
}

}  // namespace

// Line 0 is the file as a whole (it could not be read): there is no line to name.
InputScriptError::InputScriptError(int line, const std::string& message)
    : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message), line_(line) {}

// The order of the attempts decides what a name means. A single character is a letter or digit
// key, so "5" is the key 5 with code 53, not code 5. Longer names are looked up in the table, then
// tried as "f1" to "f12", and at last as a plain key code such as "13".
std::optional<uint32_t> keyCodeForName(std::string_view name) {
    if (name.size() == 1) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<uint32_t>(c);
        return std::nullopt;
    }
    std::string n = lower(name);
    for (const auto& [key, code] : KEY_NAMES)
        if (key == n) return code;
    if (n.size() >= 2 && n[0] == 'f') {
        auto f = number(std::string_view(n).substr(1));
        // The floor test refuses fractions; "f5" gives F1 + 4. A name like "f13" falls through to
        // the number test, fails there too and yields nothing.
        if (f && *f >= 1 && *f <= 12 && *f == std::floor(*f)) return Keyboard::F1 + static_cast<uint32_t>(*f) - 1;
    }
    auto code = number(n);
    if (code && *code >= 0 && *code <= 0xFFFFFFFF && *code == std::floor(*code)) return static_cast<uint32_t>(*code);
    return std::nullopt;
}

InputScript InputScript::parse(std::string_view text) {
    InputScript script;
    int lineNo = 0;
    // Empty text still makes one pass, which skips its blank line and leaves the script without
    // commands. A newline at the end of the text does not start another line.
    while (!text.empty() || lineNo == 0) {
        ++lineNo;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Takes off what a Windows line ending leaves, or it would end up in typed text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view content = trimmed(line);
        // A # starts a comment only as the first character of a line that is not a space. After a
        // command it is an argument, so "click 1 2 # here" is refused. Skipped lines still count,
        // which keeps the numbers in error messages right.
        if (content.empty() || content.front() == '#') continue;
        script.commands_.push_back(parseLine(line, lineNo));
    }
    return script;
}

InputScript InputScript::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputScriptError(0, "cannot read " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    // The string lives only until this statement ends, which is enough: the views into it serve
    // the parser, and a command's text is copied.
    return parse(text.str());
}

// --- Playing --------------------------------------------------------------------------

namespace {

// Plays one script. Times given with @ count from the moment this object is made, and headless_ is
// null when the loop runs on another kind of backend.
class Player {
public:
    explicit Player(MainLoop& loop)
        : loop_(loop), input_(Input::of(loop)), headless_(dynamic_cast<HeadlessBackend*>(&loop.backend())),
          start_(loop.backend().now()) {}

    InputScriptResult play(const InputScript& script) {
        for (const InputCommand& cmd : script.commands()) {
            // The wait comes before the look at the command, so a timed quit also lets its time
            // pass.
            if (cmd.at) waitUntil(*cmd.at);
            if (cmd.kind == Kind::Quit) {
                result_.quit = true;
                break;
            }
            run(cmd);
            // A quit is not counted, but a command that led to an exit request is, since the
            // request is looked for after it ran.
            ++result_.commandsRun;
            if (input_.takeExitRequest()) {
                result_.exitRequested = true;
                break;
            }
        }
        return result_;
    }

private:
    void waitUntil(double at) {
        // With a start at 1000, "@500" and a clock at 1200, this waits 300 ms. Where the moment
        // has already passed the result is negative and the command runs at once, so times out of
        // order do not fail.
        double wait = start_ + at - loop_.backend().now();
        if (wait > 0) loop_.advance(wait);
    }

    // Delivers input as the backend would: at the loop's next event delivery.
    void deliver(std::function<void(Input&)> action) {
        // Other backends have no post(), so there the input is handed over directly.
        if (!headless_) {
            action(input_);
            return;
        }
        Input* input = &input_;
        headless_->post([input, action = std::move(action)](MainLoop&) { action(*input); });
        // Advancing by 0 ms is meant to deliver the posted action before the next command without
        // moving the virtual clock.
        loop_.advance(0);
    }

    void run(const InputCommand& c) {
        const auto& n = c.numbers;
        switch (c.kind) {
            case Kind::Wait: loop_.advance(n[0]); break;
            case Kind::Move: deliver([x = n[0], y = n[1]](Input& in) { in.pointerMove(x, y); }); break;
            case Kind::Down: deliver([x = n[0], y = n[1]](Input& in) { in.pointerDown(x, y); }); break;
            case Kind::Up: deliver([x = n[0], y = n[1]](Input& in) { in.pointerUp(x, y); }); break;
            case Kind::Click:
                // The pointer is moved there first, then pressed and released, all in one action,
                // so no frame falls between the three.
                deliver([x = n[0], y = n[1]](Input& in) {
                    in.pointerMove(x, y);
                    in.pointerDown(x, y);
                    in.pointerUp(x, y);
                });
                break;
            case Kind::Drag: drag(c); break;
            case Kind::Wheel:
                // The cast drops a fraction (1.5 lines become 1); the range checked while parsing
                // keeps the value within an int.
                deliver([x = n[0], y = n[1], d = static_cast<int>(n[2])](Input& in) { in.pointerWheel(x, y, d); });
                break;
            case Kind::Tap:
                deliver([x = n[0], y = n[1]](Input& in) {
                    in.touchBegin(TAP_ID, x, y, true);
                    in.touchEnd(TAP_ID, x, y);
                });
                break;
            case Kind::Key: key(c, true, true); break;
            case Kind::KeyDown: key(c, true, false); break;
            case Kind::KeyUp: key(c, false, true); break;
            case Kind::Type: deliver([t = c.text](Input& in) { in.textInput(t); }); break;
            case Kind::Compose: deliver([t = c.text](Input& in) { in.compositionText(t); }); break;
            // Sets the clipboard's text directly, since this is a state for later commands to find
            // and not an input event.
            case Kind::Clipboard: input_.clipboard().setText(c.text); break;
            case Kind::Frame:
                // Without a number one frame runs, and with 0 none.
                for (int i = 0, count = n.empty() ? 1 : static_cast<int>(n[0]); i < count; ++i) loop_.runFrame();
                break;
            case Kind::Screenshot: screenshot(c); break;
            // play() stops at a quit before it gets here; the case keeps the switch complete.
            case Kind::Quit: break;
        }
    }

    void key(const InputCommand& c, bool press, bool release) {
        deliver([code = c.keyCode, mods = c.modifiers, press, release](Input& in) {
            uint32_t ch = charCodeOf(code, mods);
            if (press) in.keyDown(code, mods, ch);
            if (release) in.keyUp(code, mods, ch);
        });
    }

    void drag(const InputCommand& c) {
        const auto& n = c.numbers;
        double ms = n.size() > 4 ? std::max(0.0, n[4]) : 200;
        double frame = 1000 / loop_.stage()->frameRate();
        // Enough steps that none lasts longer than a frame. At 25 frames a second a frame is 40
        // ms, so the default 200 ms make 5 steps, and 100 ms make 3 of about 33 ms. A duration of
        // 0 still gets one step, which goes straight to the end point.
        int steps = std::max(1, static_cast<int>(std::ceil(ms / frame)));
        deliver([x = n[0], y = n[1]](Input& in) { in.pointerDown(x, y); });
        for (int i = 1; i <= steps; ++i) {
            loop_.advance(ms / steps);
            // Runs from 1/steps to 1: in 5 steps from x = 0 to 100 the moves go to 20, 40, 60, 80
            // and 100, so the pointer has arrived before it is released.
            double t = double(i) / steps;
            deliver([x = n[0] + (n[2] - n[0]) * t, y = n[1] + (n[3] - n[1]) * t](Input& in) { in.pointerMove(x, y); });
        }
        deliver([x = n[2], y = n[3]](Input& in) { in.pointerUp(x, y); });
    }

    void screenshot(const InputCommand& c) {
        // Runs a frame first, so that the picture shows what the commands before it changed. A
        // failed write is noted in the result and the script goes on.
        loop_.runFrame();
        cairo_surface_t* frame = loop_.frameSurface();
        if (!frame || cairo_surface_write_to_png(frame, c.text.c_str()) != CAIRO_STATUS_SUCCESS)
            result_.errors.push_back("line " + std::to_string(c.line) + ": cannot write " + c.text);
    }

    // The end of a touch must carry the id it began with. One id serves all taps, as each ends in
    // the same action that begins it.
    static constexpr int64_t TAP_ID = 1;

    MainLoop& loop_;
    Input& input_;
    HeadlessBackend* headless_;
    double start_;
    InputScriptResult result_;
};

}  // namespace

// A new player for each call, so the times of a second script count from its own start.
InputScriptResult playInputScript(MainLoop& loop, const InputScript& script) { return Player(loop).play(script); }

}  // namespace platform
