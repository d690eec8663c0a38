/*
 * Starts child processes and reads their output under deadlines. The constructor spawns the child
 * with its standard output on a pipe, readLine cuts that stream into lines, and waitForExit polls
 * until the process ends and reaps it. terminate asks with SIGTERM first and falls back on
 * SIGKILL; exited_ records the reaping, so a pid that may since belong to another process is not
 * signalled.
 */
#include "Processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace smoke {

Clock::time_point in(std::chrono::milliseconds delay) { return Clock::now() + delay; }

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        if (!changes.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) env.push_back(name + "=" + value);
    return env;
}

namespace {

// The result borrows the strings' memory, so they must outlive it unmodified. The closing null
// marks the end for the spawn call.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (const auto& s : strings) p.push_back(const_cast<char*>(s.c_str()));
    p.push_back(nullptr);
    return p;
}

// Clamped at 0 because a negative timeout makes poll wait forever.
int remainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int extraFd) {
    int pipeFds[2];
    // Close-on-exec keeps the original pipe ends out of the started program; the copy that dup2
    // puts on standard output doesn't carry the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    auto args = pointers(argv);
    auto env = pointers(environment);
    const int error = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never see end of file after the child
    // exits.
    close(pipeFds[1]);
    if (error != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("could not start " + argv[0] + " (scripts/install-deps.sh installs it)");
    }
    out_ = pipeFds[0];
}

Child::~Child() {
    terminate();
    if (out_ >= 0) close(out_);
}

std::optional<std::string> Child::readLine(Clock::time_point deadline) {
    for (;;) {
        // Buffered text is served first: if "a\nb\n" arrives in one chunk, the second call returns
        // b without polling, even past its deadline.
        if (size_t end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            transcript_.push_back(line);
            return line;
        }
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, remainingMs(deadline)) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

bool Child::waitForLine(const std::string& line, Clock::time_point deadline) {
    while (auto next = readLine(deadline))
        if (*next == line) return true;
    return false;
}

std::optional<int> Child::waitForExit(Clock::time_point deadline) {
    int status = 0;
    // The raw wait status is returned once, by the call that reaps the child; later calls give
    // nullopt.
    while (!exited_) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exited_ = true;
            return status;
        }
        if (done < 0 || Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

void Child::terminate() {
    if (exited_ || pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!waitForExit(in(std::chrono::seconds(10)))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        exited_ = true;
    }
}

std::optional<std::string> run(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    Child child(argv, environment);
    std::string out;
    const auto deadline = in(std::chrono::seconds(30));
    while (auto line = child.readLine(deadline)) out += *line + "\n";
    auto status = child.waitForExit(deadline);
    // A timeout, a death by signal and a non-zero exit code all give nullopt, so a caller can't
    // tell them apart.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
    return out;
}

}  // namespace smoke
