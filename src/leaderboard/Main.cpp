// Asio's scheduler, inlined at -O2, trips GCC's -Wnull-dereference on a
// pointer it has checked elsewhere; the warning is Asio's, not this file's.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include "leaderboard/Main.hpp"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <span>
#include <thread>

#include "game/manager/SWordFilter.hpp"
#include "game/manager/WordList.hpp"
#include "leaderboard/http/HttpServer.hpp"
#include "leaderboard/metrics/MetricsServer.hpp"
#include "leaderboard/SecretMask.hpp"
#include "leaderboard/Service.hpp"
#include "leaderboard/StopSignals.hpp"
#include "leaderboard/Storage.hpp"

namespace leaderboard {

namespace {

// An IPv6 address has colons of its own, so it is bracketed to set the port apart: "::1" and 8080
// give "[::1]:8080".
std::string hostPort(const std::string& host, int port) {
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Waits for a stop signal and stops the server once it has started; returns
// when released after the server has ended on its own.
void stopOnSignal(StopSignals& signals, HttpServer& server, const std::atomic<bool>& ended, Log& log) {
    const int sig = signals.wait();
    // 0 stands for a release without a signal: run() has already returned and there is nothing to
    // stop.
    if (sig == 0) return;
    log.info(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ": finishing requests in flight");
    while (!server.running() && !ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!ended) server.stop();
}

// Declaration order matters here, since locals are destroyed in reverse: the service goes before
// the storage and filter it was given, and the metrics server before the HTTP server that a gauge
// reads.
int serve(const Settings& settings, StopSignals& signals, Log& log) {
    manager::SWordFilter filter;
    filter.regWords(manager::loadWordList());
    Metrics metrics;
    HttpServer server(settings, log, metrics);
    const int port = server.bind();  // a taken port ends the start before the storage is touched
    std::unique_ptr<MetricsServer> metricsServer;
    if (!settings.metricsHost.empty()) {
        metricsServer = std::make_unique<MetricsServer>(settings.metricsHost, settings.metricsPort, metrics);
        log.info("metrics on " + hostPort(settings.metricsHost, metricsServer->port()) + "/metrics");
    }
    metrics.setGauges({[&server] { return static_cast<uint64_t>(server.openConnections()); },
                       [&log] { return log.droppedLines(); }});
    log.info("storage: " + maskDatabaseUrl(settings.database));
    const std::unique_ptr<Storage> storage =
        openStorage(settings, [&log](const std::string& line) { log.info("storage: " + line); });
    Service service(*storage, filter, settings.limits, log, &metrics);
    log.info("listening on " + hostPort(settings.listenHost, port) + " with " + std::to_string(settings.threads) +
             " threads");

    std::atomic<bool> ended = false;
    // run() blocks this thread until the server ends, so the wait for a signal needs a thread of
    // its own.
    std::thread stopper([&] { stopOnSignal(signals, server, ended, log); });
    server.run(service);
    // Set before the release and the join: a stopper that got its signal but still waits for
    // running() leaves its loop only through this flag once the server is done. The join keeps the
    // locals it refers to alive until it has finished.
    ended = true;
    signals.release();
    stopper.join();
    return 0;
}

}  // namespace

int runMain(int argc, char** argv) {
    const Environment env = processEnvironment();
    Settings settings;
    try {
        // Skips the program name; with argc 0 the span is empty instead of having a negative
        // length.
        settings = parseSettings(std::span<const char* const>(argv + 1, static_cast<size_t>(argc > 0 ? argc - 1 : 0)), env);
    } catch (const SettingsError& e) {
        // Goes straight to stderr, as the log does not exist yet.
        std::fprintf(stderr, "kaldora-leaderboard: %s\n", e.what());
        return 2;
    }
    if (settings.help) {
        std::fputs(helpText(env).c_str(), stdout);
        return 0;
    }
    StopSignals signals;  // before any thread starts
    // Outside the try block, so the handler can still log after serve() has unwound; its
    // destructor writes the last lines before runMain() returns.
    Log log;
    try {
        const int status = serve(settings, signals, log);
        log.info("stopped");
        return status;
    } catch (const std::exception& e) {
        log.info(std::string("cannot run: ") + e.what());
        return 1;
    }
}

}  // namespace leaderboard
