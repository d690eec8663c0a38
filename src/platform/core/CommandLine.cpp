/*
 * Wraps CLI11 so that options and switches can also be set from environment variables.
 * Registration through option and toggle stores callbacks; parse first lets CLI11 run those of the
 * flags it finds, then goes through the stored variables for flags that did not appear, so the
 * command line wins over the environment. CLI11's parse errors surface as CommandLineError, and a
 * help request makes parse return false.
 */
#include "platform/core/CommandLine.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace platform {

namespace {

// Case-sensitive, and "on" or "off" is not accepted; toggle turns none into an error.
std::optional<bool> switchValue(const std::string& text) {
    if (text == "1" || text == "true" || text == "yes") return true;
    if (text == "0" || text == "false" || text == "no") return false;
    return std::nullopt;
}

// CLI11 names the option first in its messages; ours say what was wrong
// the same way in every program.
std::string reworded(const CLI::ParseError& error) {
    const std::string text = error.what();
    // The name ends at the first colon or space, so "--size: ..." gives "--size".
    std::string name = text.substr(0, text.find_first_of(": "));
    if (!name.starts_with("-")) name = "--" + name;  // a switch is named without its dashes
    if (text.find("disallowed flag override") != std::string::npos) return name + " takes no value";
    if (text.find("required") != std::string::npos && text.find("missing") != std::string::npos)
        return name + " needs a value";
    return text;
}

}  // namespace

EnvironmentLookup processEnvironment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

struct CommandLine::State {
    State(std::string description, std::string program) : app(std::move(description), std::move(program)) {}
    CLI::App app;
    struct Variable {
        // Owned by app, which lives in the same State, so the pointer stays valid as long as this
        // entry.
        CLI::Option* option;
        std::string name;
        Apply apply;
    };
    std::vector<Variable> variables;
    BadEnvironment badEnvironment;
};

CommandLine::CommandLine(std::string program, std::string description)
    : state_(std::make_unique<State>(std::move(description), std::move(program))) {
    CLI::App& app = state_->app;
    app.set_help_flag("-h,--help", "print this help and exit")->disable_flag_override();
    app.allow_extras();
    app.get_formatter()->column_width(34);
}

// Defined here because destroying state_ needs the complete State.
CommandLine::~CommandLine() = default;

void CommandLine::option(const std::string& flag, const std::string& valueName, const std::string& env,
                         const std::string& about, Apply apply, const std::string& group) {
    const std::string shown = env.empty() ? about : about + " (" + env + ")";
    auto applied = [flag, apply](const std::string& value) {
        try {
            apply(value);
        } catch (const std::invalid_argument& e) {
            throw CommandLineError(flag + ": " + e.what());
        }
    };
    CLI::Option* option = state_->app.add_option_function<std::string>(flag, applied, shown);
    option->type_name(valueName)->group(group)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // the last wins
    // Stores the bare apply, not the wrapped one, so a bad environment value is reported under the
    // variable's name and not the flag's.
    if (!env.empty()) state_->variables.push_back({option, env, apply});
}

void CommandLine::toggle(const std::string& flag, const std::string& env, const std::string& about,
                         std::function<void(bool)> apply, const std::string& group) {
    const std::string shown = env.empty() ? about : about + " (" + env + "=1)";
    // The count CLI11 passes is ignored: the flag can only turn the switch on, while the variable
    // can also turn it off.
    CLI::Option* option =
        state_->app.add_flag_function(flag, [apply](std::int64_t) { apply(true); }, shown)->disable_flag_override();
    option->group(group);
    if (env.empty()) return;
    state_->variables.push_back({option, env, [apply](const std::string& value) {
                                     const auto on = switchValue(value);
                                     if (!on) throw std::invalid_argument("expected 1 or 0");
                                     apply(*on);
                                 }});
}

void CommandLine::footer(const std::string& text) { state_->app.footer(text); }

void CommandLine::onBadEnvironment(BadEnvironment handler) { state_->badEnvironment = std::move(handler); }

bool CommandLine::parse(const std::vector<std::string>& args, const EnvironmentLookup& environment) {
    CLI::App& app = state_->app;
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // as CLI11 takes them
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        return false;
    } catch (const CLI::ParseError& e) {
        throw CommandLineError(reworded(e));
    }
    // allow_extras makes CLI11 collect unknown arguments instead of throwing, so they are reported
    // here, after the callbacks of known flags have already run.
    if (const auto extras = app.remaining(); !extras.empty())
        throw CommandLineError("unknown option \"" + extras.front() + "\"");
    for (const State::Variable& variable : state_->variables) {
        // A flag given on the command line wins, and its variable is then neither looked up nor
        // checked.
        if (variable.option->count() > 0) continue;
        const char* value = environment(variable.name.c_str());
        // Unset and empty are the same here: neither calls apply.
        if (!value || !*value) continue;
        try {
            variable.apply(value);
        } catch (const std::invalid_argument& e) {
            // Without a handler a bad variable ends the parse; with one it is reported and the
            // loop goes on to the next.
            if (!state_->badEnvironment) throw CommandLineError(variable.name + ": " + e.what());
            state_->badEnvironment(variable.name, value, e.what());
        }
    }
    return true;
}

std::string CommandLine::help() const { return state_->app.help(); }

}  // namespace platform
