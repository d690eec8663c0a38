#include "leaderboard/StopSignals.hpp"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

namespace leaderboard {

namespace {

sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

StopSignals::StopSignals() {
    // A shell starts background jobs with SIGINT ignored, and an ignored
    // signal never becomes pending for sigtimedwait.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int StopSignals::wait() {
    const sigset_t set = stopSet();
    const timespec tick{0, 50'000'000};
    while (!released_) {
        const int sig = sigtimedwait(&set, nullptr, &tick);
        if (sig > 0) return sig;
    }
    return 0;
}

void StopSignals::release() { released_ = true; }

}  // namespace leaderboard
