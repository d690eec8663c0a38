/*
 * Starts child programs and watches them through a log file and their exit status. Both runCommand
 * and ServiceProcess go through spawn, which sends the child's output to a file that the parent
 * reads again whenever it needs the text, so there is no pipe to drain. A ServiceProcess polls
 * that file for the port and is usable once its constructor returns. Its state hangs on pid_,
 * which is positive while the child is uncollected and -1 afterwards; signal, wait, waitForLog and
 * the destructor all check it.
 */
#include "Processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace leaderboard::testing {

namespace {

// A file that does not exist reads as empty text, which the ServiceProcess constructor relies on
// when it measures a log not yet created.
std::string readAll(const std::string& path, std::streamoff from = 0) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(from);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Inherited entries named in `extra` are dropped, not just followed by the new ones, because with
// a name listed twice it would be unclear which value the child sees. With A=0 inherited and {"A",
// "1"} given, only A=1 remains.
std::vector<std::string> environmentWith(const EnvironmentList& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [key, value] : extra) replaced = replaced || key == name;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [key, value] : extra) env.push_back(key + "=" + value);
    return env;
}

// The pointers borrow the strings' own buffers, so `strings` must outlive the result and stay
// unchanged. The null at the end is how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts argv[0] (searched in PATH) with stdout and stderr appended to
// `outputPath`. The child gets SIGKILL if the test process dies first, so a
// crashed test leaves no service behind.
pid_t spawn(std::vector<std::string> argv, const std::string& outputPath, const EnvironmentList& extraEnv) {
    // Everything that allocates is done before the fork: in the child, a heap lock held by another
    // thread at that moment would never be released.
    std::vector<std::string> env = environmentWith(extraEnv);
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(env);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would ever come. The
        // changed parent id reveals that, and the child ends itself.
        if (getppid() != parent) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execvpe(args[0], args.data(), envp.data());
        // Reached only when exec failed. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    return pid;
}

int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

// spawn appends, so an outputPath used before brings its older text into the result as well.
Finished runCommand(const std::vector<std::string>& argv, const std::string& outputPath,
                    const EnvironmentList& extraEnv) {
    const pid_t pid = spawn(argv, outputPath, extraEnv);
    int status = 0;
    waitpid(pid, &status, 0);
    return {exitCodeOf(status), readAll(outputPath)};
}

std::string serviceBinary() { return KALDORA_LEADERBOARD_BINARY; }

// The log's size is taken before the spawn, so log() skips what earlier runs wrote and the search
// below cannot pick up an old port. logPath_ is declared before logStart_ and is therefore already
// set when the size is read.
ServiceProcess::ServiceProcess(std::vector<std::string> args, const EnvironmentList& env, std::string logPath)
    : logPath_(std::move(logPath)), logStart_(static_cast<std::streamoff>(readAll(logPath_).size())) {
    args.insert(args.begin(), serviceBinary());
    pid_ = spawn(args, logPath_, env);
    const std::regex listening(R"(listening on \S+:(\d+))");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::smatch m;
        const std::string text = log();
        if (std::regex_search(text, m, listening)) {
            port_ = std::stoi(m[1]);
            return;
        }
        int status = 0;
        // This waitpid has collected the child, so pid_ is cleared: the kernel may give the number
        // to another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the service ended at start:\n" + log());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The destructor does not run when a constructor throws, so the child has to be ended here.
    kill();
    throw std::runtime_error("the service did not start listening:\n" + log());
}

ServiceProcess::~ServiceProcess() {
    if (pid_ > 0) kill();
}

// A line "VmHWM: 2048 kB" gives 2048 * 1024 = 2097152, as stoul skips the blanks and stops before
// the unit. Without such a line the result is 0.
size_t ServiceProcess::peakMemory() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;  // given in kB
    }
    return 0;
}

std::string ServiceProcess::log() const { return readAll(logPath_, logStart_); }

void ServiceProcess::signal(int sig) const {
    // The check matters because kill with 0 or -1 addresses a whole group of processes, the test
    // itself included.
    if (pid_ > 0) ::kill(pid_, sig);
}

int ServiceProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return exitCodeOf(status);
}

int ServiceProcess::stop() {
    signal(SIGTERM);
    return wait();
}

void ServiceProcess::kill() {
    signal(SIGKILL);
    wait();
}

bool ServiceProcess::waitForLog(const std::string& text) const {
    while (log().find(text) == std::string::npos) {
        if (pid_ <= 0) return false;
        // WNOWAIT leaves an ended child for wait() to collect.
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        // The child may have written the text between the search above and its end, so the log is
        // read once more. si_pid stays 0 while the child is still running.
        if (info.si_pid != 0) return log().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace leaderboard::testing
