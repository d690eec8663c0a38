/*
 * Starts a program with fork and exec, and owns that child until it has been collected. The
 * constructor returns only once the exec has succeeded or failed: the child sends its errno
 * through a close-on-exec pipe, and an end of file without data means success. From then on pid_
 * is the whole state, with -1 meaning there is no child left to signal or wait for. running and
 * stop keep it so by clearing pid_ as soon as reap reports the end.
 */
#include "game/app/ServiceProcess.hpp"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace app {

namespace {

// Descriptor closed when the scope ends.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() {
        if (fd_ >= 0) close(fd_);
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// In the new process: only async-signal-safe calls until exec.
[[noreturn]] void execChild(const char* program, char* const* argv, int log, int report, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Compares with the pid taken before the fork: if the game died before prctl took effect, no
    // signal would ever come.
    if (getppid() != parent) _exit(127);  // the game died before the line above
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    // The copies made by dup2 do not inherit close-on-exec, so the output stays open in the new
    // program while the log descriptor itself closes.
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    execv(program, argv);
    // Saved at once, because write may change errno.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(report, &error, sizeof error);
    _exit(127);
}

// The exec's errno, or 0 once the exec has closed the pipe.
int readExecError(int report) {
    int error = 0;
    ssize_t n;
    while ((n = read(report, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

ServiceProcess::ServiceProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& log) {
    std::vector<std::string> strings = {program.string()};
    strings.insert(strings.end(), args.begin(), args.end());
    // Built before the fork because allocating memory is not allowed in the child. The pointers
    // lead into strings, which must not change from here on.
    std::vector<char*> argv;
    for (auto& s : strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const OwnedFd logFd(open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (logFd.get() < 0) throw std::runtime_error("cannot write " + log.string() + ": " + std::strerror(errno));
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error(std::string("no pipe: ") + std::strerror(errno));
    const OwnedFd reader(report[0]);
    const pid_t parent = getpid();
    {
        // The scope closes the parent's write end before the read below; left open, it would keep
        // the read waiting forever after a successful exec.
        const OwnedFd writer(report[1]);
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
        if (pid_ == 0) execChild(strings[0].c_str(), argv.data(), logFd.get(), writer.get(), parent);
    }
    if (const int error = readExecError(reader.get())) {
        // Collects the failed child here, since no destructor runs when a constructor throws.
        reap(0);
        pid_ = -1;
        throw std::runtime_error("cannot run " + program.string() + ": " + std::strerror(error));
    }
}

ServiceProcess::~ServiceProcess() { stop(); }

// True when the child is gone, including ECHILD, where there is nothing left to collect. With
// WNOHANG a child still running gives 0 and so false. pid_ must be a real pid: waitpid with -1
// would collect any child.
bool ServiceProcess::reap(int options) {
    int status = 0;
    pid_t result;
    while ((result = waitpid(pid_, &status, options)) < 0 && errno == EINTR) {
    }
    return result == pid_ || (result < 0 && errno == ECHILD);
}

bool ServiceProcess::running() {
    if (pid_ < 0) return false;
    if (reap(WNOHANG)) pid_ = -1;
    return pid_ >= 0;
}

void ServiceProcess::stop(std::chrono::milliseconds grace) {
    // Makes a second stop, such as the destructor's after an explicit one, do nothing.
    if (!running()) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (reap(WNOHANG)) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The pid cannot have passed to another process, as the child has not been collected yet.
    kill(pid_, SIGKILL);
    reap(0);
    pid_ = -1;
}

}  // namespace app
