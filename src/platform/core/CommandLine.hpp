#pragma once
// The command line of every program, on CLI11: "--flag VALUE" and
// "--flag=VALUE" alike, switches without values, one --help (and -h) laid
// out the same way everywhere, and each option also its KALDORA_…
// environment variable, read when the flag is not given (a flag wins).
//
// The variables are read through an injected lookup, not by CLI11 itself,
// so that tests hand in an environment of their own.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// Looks an environment variable up; null when unset.
using EnvironmentLookup = std::function<const char*(const char*)>;
EnvironmentLookup processEnvironment();

// A bad or unknown flag, or a missing value; the message names the flag.
class CommandLineError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class CommandLine {
public:
    // What an option does with its value; raises std::invalid_argument
    // with the reason for a value it refuses.
    using Apply = std::function<void(const std::string& value)>;
    // A refused environment value: the caller warns or fails.
    using BadEnvironment = std::function<void(const std::string& name, const std::string& value, const std::string& reason)>;

    CommandLine(std::string program, std::string description);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // env may be empty (no variable); group is the heading in --help.
    void option(const std::string& flag, const std::string& valueName, const std::string& env, const std::string& about,
                Apply apply, const std::string& group = "Options");
    // A switch: with its variable, "1", "true" or "yes" turn it on, "0",
    // "false" or "no" off; anything else is a refused value.
    void toggle(const std::string& flag, const std::string& env, const std::string& about, std::function<void(bool)> apply,
                const std::string& group = "Options");
    // Text after the options in --help.
    void footer(const std::string& text);
    // A bad variable raises CommandLineError naming it, unless this is set.
    void onBadEnvironment(BadEnvironment handler);

    // The flags (after the program name), then the variables of the options
    // not given. False when --help was asked for: nothing else is applied.
    bool parse(const std::vector<std::string>& args, const EnvironmentLookup& environment);
    std::string help() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
