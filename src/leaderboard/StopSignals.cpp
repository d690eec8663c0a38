// Asio's scheduler, inlined at -O2, trips GCC's -Wnull-dereference on a
// pointer it has checked elsewhere; the warning is Asio's, not this file's.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "leaderboard/StopSignals.hpp"

#include <pthread.h>
#include <signal.h>

#include <boost/asio/post.hpp>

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

// The set's handlers replace SIG_IGN too, which a shell gives the SIGINT of
// a background job. A signal that comes before wait() stays pending.
StopSignals::StopSignals() : signals_(context_, SIGINT, SIGTERM) {
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int StopSignals::wait() {
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // this thread alone takes them
    int arrived = 0;
    signals_.async_wait([&arrived](const boost::system::error_code& error, int sig) {
        if (!error) arrived = sig;
    });
    context_.run();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return arrived;
}

void StopSignals::release() {
    boost::asio::post(context_, [this] { signals_.cancel(); });
}

}  // namespace leaderboard
