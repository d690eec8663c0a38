#pragma once
// Child processes for the tests: the environment with some settings
// replaced, a fresh folder per run, a program run to its end (with its whole
// input written to it, or with its output in a log file), and a started
// program whose output is read line by line against a deadline, from a pipe
// or from the log file it appends to. A program started here is killed when
// the test process dies, so a crashed test leaves nothing running.

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    ~TempDir() {
        std::error_code ignored;  // a destructor must not throw; what is left stays in /tmp
        std::filesystem::remove_all(path, ignored);
    }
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

// The descriptors a started program gets as its standard streams and as
// descriptor 3; -1 leaves that one as the test process has it.
struct Streams {
    int input = -1;
    int output = -1;
    int errors = -1;
    int extra = -1;
};

// In the new process, before exec: `from` becomes descriptor `to`.
inline void passDown(int from, int to) {
    if (from < 0) return;
    if (from == to) {
        fcntl(to, F_SETFD, 0);  // dup2 onto itself would leave close-on-exec set
    } else {
        dup2(from, to);
    }
}

// Starts argv[0] (looked up on PATH unless it holds a slash) and returns its
// process id; raises when it cannot be run.
inline pid_t spawn(std::vector<std::string> argv, std::vector<std::string> environment, const Streams& streams) {
    auto args = pointers(argv);
    auto env = pointers(environment);
    // The exec's error comes back through this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        passDown(streams.input, STDIN_FILENO);
        passDown(streams.output, STDOUT_FILENO);
        passDown(streams.errors, STDERR_FILENO);
        passDown(streams.extra, 3);
        execvpe(args[0], args.data(), env.data());
        const int error = errno;
        [[maybe_unused]] const ssize_t written = write(report[1], &error, sizeof error);
        _exit(127);
    }
    close(report[1]);
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof error)) {
        waitpid(pid, nullptr, 0);
        throw std::runtime_error("could not start " + argv[0] + " (scripts/install-deps.sh installs it)");
    }
    return pid;
}
}  // namespace child_detail

// The exit code in a status as waitpid gives it; -1 when a signal ended the program.
inline int exitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

struct ChildOptions {
    // When set, the standard output and error are appended to this file and
    // read back from it, and the standard input is empty; otherwise the
    // standard output comes through a pipe and the other two are inherited.
    std::optional<std::filesystem::path> log;
    // When >= 0, passed down as file descriptor 3.
    int extraFd = -1;
};

// A running program whose output is read line by line; terminated (TERM,
// then KILL) when the object goes.
class Child {
public:
    // Starts argv[0] (looked up on PATH) with its standard output on a pipe;
    // extraFd, when >= 0, is also passed down as file descriptor 3.
    Child(std::vector<std::string> argv, std::vector<std::string> environment, int extraFd = -1)
        : Child(std::move(argv), std::move(environment), ChildOptions{.log = std::nullopt, .extraFd = extraFd}) {}
    Child(std::vector<std::string> argv, std::vector<std::string> environment, const ChildOptions& options) {
        if (options.log) {
            startLogged(std::move(argv), std::move(environment), *options.log, options.extraFd);
        } else {
            startPiped(std::move(argv), std::move(environment), options.extraFd);
        }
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
            if (!readMore(deadline)) return std::nullopt;
        }
    }
    // Reads lines until one equals `line`; what was read is kept in transcript().
    bool waitForLine(const std::string& line, Clock::time_point deadline) {
        while (auto next = readLine(deadline))
            if (*next == line) return true;
        return false;
    }
    // Reads lines until one holds `text`; that line, none if the deadline
    // passed or the output ended first.
    std::optional<std::string> waitForLineWith(const std::string& text, Clock::time_point deadline) {
        while (auto next = readLine(deadline))
            if (next->find(text) != std::string::npos) return next;
        return std::nullopt;
    }
    const std::vector<std::string>& transcript() const { return transcript_; }
    // Everything the program has written so far, without waiting for more.
    std::string output() {
        while (readMore(Clock::now())) {
        }
        std::string text;
        for (const auto& line : transcript_) text += line + "\n";
        return text + buffer_;
    }
    // Waits for the exit; the status as waitpid gives it, none on timeout.
    std::optional<int> waitForExit(Clock::time_point deadline) {
        while (!exited()) {
            if (Clock::now() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }
    bool running() { return !exited(); }
    // Sends a signal without waiting; nothing once the program has ended.
    void signal(int sig) {
        if (!exited_ && pid_ > 0) ::kill(pid_, sig);
    }
    void terminate() {
        if (exited_ || pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!waitForExit(in(std::chrono::seconds(10)))) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            exited_ = true;
        }
    }
    // The peak resident memory so far (VmHWM), in bytes.
    size_t peakMemory() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;  // given in kB
        return 0;
    }

private:
    void startPiped(std::vector<std::string> argv, std::vector<std::string> environment, int extraFd) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        try {
            pid_ = child_detail::spawn(std::move(argv), std::move(environment), {.input = -1, .output = fds[1], .errors = -1, .extra = extraFd});
        } catch (...) {
            close(fds[0]);
            close(fds[1]);
            throw;
        }
        close(fds[1]);
        out_ = fds[0];
    }
    void startLogged(std::vector<std::string> argv, std::vector<std::string> environment,
                     const std::filesystem::path& log, int extraFd) {
        const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int appended = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        out_ = open(log.c_str(), O_RDONLY | O_CLOEXEC);
        followsLog_ = true;
        // Read from the end: an earlier run's lines in the same file are not this one's.
        if (out_ >= 0) lseek(out_, 0, SEEK_END);
        const auto closeBoth = [&] {
            if (empty >= 0) close(empty);
            if (appended >= 0) close(appended);
        };
        if (empty < 0 || appended < 0 || out_ < 0) {
            closeBoth();
            throw std::runtime_error("cannot open " + log.string());
        }
        try {
            pid_ = child_detail::spawn(std::move(argv), std::move(environment),
                                       {.input = empty, .output = appended, .errors = appended, .extra = extraFd});
        } catch (...) {
            closeBoth();
            throw;
        }
        closeBoth();
    }
    // Reaps the program if it has ended.
    bool exited() {
        if (!exited_) {
            int status = 0;
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) status_ = status;
            exited_ = done != 0;
        }
        return exited_;
    }
    // Appends what the program wrote to the buffer; false once the deadline
    // passed or the output ended with nothing read.
    bool readMore(Clock::time_point deadline) {
        char chunk[4096];
        if (!followsLog_) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, child_detail::remainingMs(deadline)) <= 0) return false;
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
            return true;
        }
        // A file has no end to wait on: look again until the program has ended.
        for (;;) {
            const bool ended = exited();
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.append(chunk, static_cast<size_t>(n));
                return true;
            }
            if (ended || Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool followsLog_ = false;
    std::string buffer_;
    std::vector<std::string> transcript_;
    bool exited_ = false;
    std::optional<int> status_;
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
    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), args.begin(), args.end());
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid =
        child_detail::spawn(argv, environmentWith(settings), {.input = toChild[0], .output = fromChild[1], .errors = -1, .extra = -1});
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
    result.exitCode = exitCode(status);
    return result;
}

// Runs a program (looked up on PATH) to its end, with its standard output and
// error appended to `log` and an empty input; what this run wrote there. One
// still running after three minutes is stopped and counts as ended by a signal.
inline ProgramRun runLogged(std::vector<std::string> argv, const std::filesystem::path& log,
                            const std::map<std::string, std::string>& settings = {}) {
    Child child(std::move(argv), environmentWith(settings), ChildOptions{.log = log, .extraFd = -1});
    const auto status = child.waitForExit(in(std::chrono::minutes(3)));
    return {child.output(), status ? exitCode(*status) : -1};
}

}  // namespace test_support
