#pragma once
// kaldora-leaderboard run by the tests: started with its log appended to a
// file and ready once it says "listening on HOST:PORT", so `--listen
// 127.0.0.1:0` gives it a free port; signalled, stopped or killed by the
// test, and killed when the object goes.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.hpp"

namespace test_support {

class LeaderboardProcess {
public:
    // Starts `binary` with `args` and some settings replaced; raises
    // std::runtime_error with the log when it ends or does not listen within
    // a minute.
    LeaderboardProcess(const std::string& binary, std::vector<std::string> args,
                       const std::map<std::string, std::string>& settings, const std::filesystem::path& log)
        : child_(withProgram(binary, std::move(args)), environmentWith(settings), ChildOptions{.log = log, .extraFd = -1}) {
        const std::regex listening(R"(listening on \S+:(\d+))");
        const auto deadline = in(std::chrono::seconds(60));
        while (const auto line = child_.readLine(deadline)) {
            std::smatch m;
            if (std::regex_search(*line, m, listening)) {
                port_ = std::stoi(m[1]);
                return;
            }
        }
        if (!child_.running()) throw std::runtime_error("the service ended at start:\n" + this->log());
        kill();
        throw std::runtime_error("the service did not start listening:\n" + this->log());
    }
    ~LeaderboardProcess() {
        if (child_.running()) kill();
    }
    LeaderboardProcess(const LeaderboardProcess&) = delete;
    LeaderboardProcess& operator=(const LeaderboardProcess&) = delete;

    int port() const { return port_; }
    // The peak resident memory so far, in bytes.
    size_t peakMemory() const { return child_.peakMemory(); }
    // What this process wrote; a restart on the same file starts its own.
    std::string log() { return child_.output(); }

    // Sends a signal without waiting.
    void signal(int sig) { child_.signal(sig); }
    // Waits for the end; the exit code, -1 when ended by a signal or still
    // running after a minute.
    int wait() {
        const auto status = child_.waitForExit(in(std::chrono::seconds(60)));
        return status ? exitCode(*status) : -1;
    }
    // SIGTERM and wait.
    int stop() {
        signal(SIGTERM);
        return wait();
    }
    // SIGKILL and wait.
    void kill() {
        signal(SIGKILL);
        wait();
    }
    // Waits until the log holds `text`; false if the process ends first or a
    // minute passes.
    bool waitForLog(const std::string& text) {
        return log().find(text) != std::string::npos ||
               child_.waitForLineWith(text, in(std::chrono::seconds(60))).has_value();
    }

private:
    static std::vector<std::string> withProgram(const std::string& binary, std::vector<std::string> args) {
        args.insert(args.begin(), binary);
        return args;
    }

    Child child_;
    int port_ = 0;
};

}  // namespace test_support
