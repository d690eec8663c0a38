#pragma once
// Child processes for the tests: the environment with some settings
// replaced, a fresh folder per run, a program run to its end with its whole
// input written to it, and a started program whose output is read line by
// line against a deadline.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

using Clock = std::chrono::steady_clock;

inline Clock::time_point in(std::chrono::milliseconds delay) { return Clock::now() + delay; }

// The process environment with some variables replaced or added.
inline std::vector<std::string> environmentWith(const std::map<std::string, std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!settings.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [key, value] : settings) env.push_back(key + "=" + value);
    return env;
}

// A fresh folder, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kaldora-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

namespace child_detail {
// argv-style pointers into the strings, ending in null.
inline std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}
inline int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}
}  // namespace child_detail

// A running program with its standard output on a pipe; terminated (TERM,
// then KILL) when the object goes.
class Child {
public:
    // Starts argv[0] (looked up on PATH); extraFd, when >= 0, is also passed
    // down as file descriptor 3.
    Child(std::vector<std::string> argv, std::vector<std::string> environment, int extraFd = -1) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (extraFd >= 0) posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
        auto args = child_detail::pointers(argv);
        auto env = child_detail::pointers(environment);
        const int error = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (error != 0) {
            close(fds[0]);
            throw std::runtime_error("could not start " + argv[0] + " (scripts/install-deps.sh installs it)");
        }
        out_ = fds[0];
    }
    ~Child() {
        terminate();
        if (out_ >= 0) close(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The next line of output, none once the deadline passed or the output ended.
    std::optional<std::string> readLine(Clock::time_point deadline) {
        for (;;) {
            if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                transcript_.push_back(line);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, child_detail::remainingMs(deadline)) <= 0) return std::nullopt;
            char chunk[4096];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    // Reads lines until one equals `line`; what was read is kept in transcript().
    bool waitForLine(const std::string& line, Clock::time_point deadline) {
        while (auto next = readLine(deadline))
            if (*next == line) return true;
        return false;
    }
    const std::vector<std::string>& transcript() const { return transcript_; }
    // Waits for the exit; the status as waitpid gives it, none on timeout.
    std::optional<int> waitForExit(Clock::time_point deadline) {
        int status = 0;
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
    void terminate() {
        if (exited_ || pid_ <= 0) return;
        kill(pid_, SIGTERM);
        if (!waitForExit(in(std::chrono::seconds(10)))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exited_ = true;
        }
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::vector<std::string> transcript_;
    bool exited_ = false;
};

// Runs a program to its end within 30 s; its standard output, none when it
// failed or did not end.
inline std::optional<std::string> run(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& environment) {
    Child child(argv, environment);
    std::string out;
    const auto deadline = in(std::chrono::seconds(30));
    while (auto line = child.readLine(deadline)) out += *line + "\n";
    const auto status = child.waitForExit(deadline);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return std::nullopt;
    return out;
}

struct ProgramRun {
    std::string output;
    int exitCode = -1;
};

// Starts the binary with some settings replaced, writes the whole input into
// its standard input, and reads its standard output to the end.
inline ProgramRun runProgram(const std::string& binary, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& settings, const std::string& input) {
    std::vector<std::string> argStrings = {binary};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = environmentWith(settings);
    auto argv = child_detail::pointers(argStrings);
    auto envp = child_detail::pointers(envStrings);

    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[0]), close(toChild[1]), close(fromChild[0]), close(fromChild[1]);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    // The program may end before it has read all its input; that is no failure.
    std::signal(SIGPIPE, SIG_IGN);
    for (size_t done = 0; done < input.size();) {
        const ssize_t n = write(toChild[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(toChild[1]);
    ProgramRun result;
    char buffer[4096];
    for (ssize_t n; (n = read(fromChild[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, static_cast<size_t>(n));
    close(fromChild[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace test_support
