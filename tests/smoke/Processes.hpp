#pragma once
// Child processes for the smoke test: programs started with an environment
// of their own, their standard output read line by line with a deadline.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace smoke {

using Clock = std::chrono::steady_clock;

// The process environment with some variables replaced or added.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes);

class Child {
public:
    // Starts argv[0] (looked up on PATH) with its standard output on a pipe;
    // extraFd, when >= 0, is also passed down as file descriptor 3.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int extraFd = -1);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The next line of output, none once the deadline passed or the output ended.
    std::optional<std::string> readLine(Clock::time_point deadline);
    // Reads lines until one equals `line`; what was read is kept in transcript().
    bool waitForLine(const std::string& line, Clock::time_point deadline);
    const std::vector<std::string>& transcript() const { return transcript_; }
    // Waits for the exit; the status as waitpid gives it, none on timeout.
    std::optional<int> waitForExit(Clock::time_point deadline);
    void terminate();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::vector<std::string> transcript_;
    bool exited_ = false;
};

// Runs a program to its end; its standard output, none when it failed.
std::optional<std::string> run(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

Clock::time_point in(std::chrono::milliseconds delay);

}  // namespace smoke
