#pragma once
// Child processes for the end-to-end tests: commands run to their end, and
// the service itself, started on a free port and stopped or killed.

#include <sys/types.h>

#include <ios>
#include <string>
#include <utility>
#include <vector>

namespace leaderboard::testing {

using EnvironmentList = std::vector<std::pair<std::string, std::string>>;

struct Finished {
    int exitCode = -1;  // -1 when ended by a signal
    std::string output;  // stdout and stderr together
};

// Runs a command to its end with stdout and stderr into `outputPath`.
Finished runCommand(const std::vector<std::string>& argv, const std::string& outputPath,
                    const EnvironmentList& extraEnv = {});

// The path of the service executable under test.
std::string serviceBinary();

class ServiceProcess {
public:
    // Starts the service with its log in `logPath` and waits until it
    // listens; raises std::runtime_error with the log if it does not.
    ServiceProcess(std::vector<std::string> args, const EnvironmentList& env, std::string logPath);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    int port() const { return port_; }
    // The peak resident memory so far (VmHWM), in bytes.
    size_t peakMemory() const;
    // What this process wrote: a restart appends to the same file.
    std::string log() const;

    // Sends a signal without waiting.
    void signal(int sig) const;
    // Waits for the end; the exit code, or -1 when ended by a signal.
    int wait();
    // SIGTERM and wait.
    int stop();
    // SIGKILL and wait.
    void kill();
    // Waits until the log holds `text`; false if the process ends first.
    bool waitForLog(const std::string& text) const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string logPath_;
    std::streamoff logStart_;
};

}  // namespace leaderboard::testing
