#pragma once
// A helper program run beside the game: started with its output appended to
// a log file, stopped with SIGTERM (and, if it will not go, SIGKILL) when
// the object goes. Should the game die first, the kernel sends the program
// SIGTERM (PR_SET_PDEATHSIG), so no helper outlives its game.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace app {

class ServiceProcess {
public:
    // Runs `program` with `args`; raises std::runtime_error when it cannot
    // be started (not there, not executable, the log not writable).
    ServiceProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& log);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // False once the program has ended.
    bool running();
    // SIGTERM, then SIGKILL after `grace`; waits for the end.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(10));

private:
    bool reap(int options);

    pid_t pid_ = -1;
};

}  // namespace app
