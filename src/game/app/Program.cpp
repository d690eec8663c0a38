/*
 * Runs the game from its arguments to an exit status. runProgram reads the options, deals with the
 * cases that need no game (--help, --check, bad usage), tries the transcript file, starts the
 * local leaderboard if one is needed and hands over to runHeadless or runWindow. Both of these
 * make a MainLoop first, then call startInLoop, then Main::start: settings and transcript live in
 * the loop's runtime and must be there before the game's root starts. The status is EXIT_USAGE for
 * bad flags or an input script error, and 1 when a transcript, screenshot, window or script step
 * fails.
 */
#include "game/app/Program.hpp"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>

#include "game/Main.hpp"
#include "game/app/LocalLeaderboard.hpp"
#include "game/app/Options.hpp"
#include "game/app/Transcript.hpp"
#include "game/manager/GameManager.hpp"
#include "game/model/LeaderboardClient.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "platform/backends/SdlBackend.hpp"
#include "platform/display/RenderCache.hpp"
#include "platform/display/Stage.hpp"
#include "platform/backends/InputScript.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/net/HttpClient.hpp"

namespace app {

namespace {

// Text only: nothing here reads a variable, so the list has to be kept in step by hand with
// addGameOptions and the places that call getenv.
const char* const ENVIRONMENT_HELP =
    "\n"
    "Environment (flags win over these):\n"
    "  KALDORA_LEADERBOARD_HOST  as --server\n"
    "  KALDORA_OFFLINE=1         as --offline\n"
    "  KALDORA_SEED              as --seed\n"
    "  KALDORA_TRANSCRIPT        as --transcript\n"
    "  KALDORA_MORE_GAMES_URL, KALDORA_WEIBO_URL\n"
    "                            as --more-games-url, --weibo-url\n"
    "  KALDORA_DATA_DIR          folder of the local store (the stored name and\n"
    "                            the player identifier)\n"
    "  KALDORA_WORD_LIST         a JSON array of words to keep out of names,\n"
    "                            instead of the built-in list\n"
    "  KALDORA_DEBUG=1           debug output on standard error\n";

const char* environment(const char* name) { return std::getenv(name); }

bool writeScreenshot(const platform::HeadlessBackend& backend, const std::string& path) {
    if (backend.writePng(path)) return true;
    std::cerr << "kaldora: could not write the screenshot " << path << '\n';
    return false;
}

// The virtual clock does not wait for the network: after the script, the
// requests still out (the result's post, mostly) get real time to be
// answered, at most as long as the game waits for a request.
void settleRequests(platform::MainLoop& loop) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int64_t>(model::LeaderboardClient::FETCH_TIME_OUT));
    // Each round sleeps 2 ms of real time for the network and then advances the virtual clock by
    // 1, so that the loop gets to handle what has arrived. With nothing pending the rounds are
    // skipped and only the last advance runs.
    while (platform::HttpClient::instance().pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        loop.advance(1);
    }
    loop.advance(100);  // what an answer sets off (the transcript, a redraw)
}

bool openTranscript(const Options& o) {
    // An empty path means no transcript was asked for and counts as success.
    if (o.transcript.empty() || Transcript::open(o.transcript)) return true;
    std::cerr << "kaldora: cannot write the transcript " << o.transcript << '\n';
    return false;
}

// The settings, the seed and the transcript, in the runtime of the loop
// just made.
bool startInLoop(const Options& o) {
    applyOptions(o);
    return openTranscript(o);
}

// Headless: the script on the virtual clock, or only the first frame of
// the name screen.
int runHeadless(const Options& o) {
    std::optional<platform::InputScript> script;
    // Loaded before the loop exists, so an unreadable script ends the run before any game state is
    // made; runProgram catches the InputScriptError.
    if (!o.script.empty()) script = platform::InputScript::load(o.script);
    auto backend = std::make_unique<platform::HeadlessBackend>();
    // The loop takes over the backend in the next line, so this reference is kept to reach
    // writePng later. It is valid only while the loop lives.
    platform::HeadlessBackend& shown = *backend;
    platform::MainLoop loop(std::move(backend), o.window.width, o.window.height);
    if (!startInLoop(o)) return 1;
    auto root = Main::start(loop.stage());
    int status = 0;
    if (script) {
        const platform::InputScriptResult result = platform::playInputScript(loop, *script);
        for (const auto& error : result.errors) std::cerr << "kaldora: " << error << '\n';
        // A script error sets the status but does not end the run: the requests are still settled
        // and the screenshot is still written.
        if (!result.errors.empty()) status = 1;
        settleRequests(loop);
    } else {
        // Without a script, time has to pass the root's start delay before there is a name screen
        // to draw.
        loop.advance(Main::INIT_DELAY_MS);
        loop.step(1);
    }
    if (!o.screenshot.empty()) {
        // Draws once more so that the picture shows the state after the last advance.
        loop.runFrame();
        if (!writeScreenshot(shown, o.screenshot)) status = 1;
    }
    return status;
}

// The frame on screen as PNG, once the name screen has been drawn.
void screenshotWhenReady(platform::MainLoop& loop, const std::shared_ptr<Main>& root, const std::string& path) {
    // The poller needs its own id to remove itself, but addPoller returns the id only after the
    // lambda has been made. Both therefore share this heap value, which is filled in afterwards. A
    // failed write also removes the poller, so there is one attempt, and the window stays open
    // either way.
    auto id = std::make_shared<uint64_t>(0);
    *id = loop.addPoller([&loop, root, path, id] {
        if (!root->initialized() || !loop.frameSurface()) return;
        if (cairo_surface_write_to_png(loop.frameSurface(), path.c_str()) != CAIRO_STATUS_SUCCESS)
            std::cerr << "kaldora: could not write the screenshot " << path << '\n';
        loop.removePoller(*id);
    });
}

int runWindow(const Options& o) {
    platform::SdlBackend::Options window;
    window.window = o.window;
    window.title = "Kaldora";
    std::unique_ptr<platform::SdlBackend> backend;
    // Only the opening of the window is guarded; a later exception is not reported as a window
    // failure.
    try {
        backend = std::make_unique<platform::SdlBackend>(window);
    } catch (const std::exception& e) {
        std::cerr << "kaldora: cannot open a window: " << e.what()
                  << "\n(kaldora-text plays the game in a terminal)\n";
        return 1;
    }
    platform::MainLoop loop(std::move(backend), o.window.width, o.window.height);
    if (!startInLoop(o)) return 1;
    auto root = Main::start(loop.stage());
    if (!o.screenshot.empty()) screenshotWhenReady(loop, root, o.screenshot);
    loop.run();
    return 0;
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
    Options o;
    try {
        o = readOptions(args, environment,
                        std::string(platform::RENDERER_OPTION_HELP) + platform::RENDER_CACHE_HELP + ENVIRONMENT_HELP +
                            LOCAL_LEADERBOARD_HELP);
    } catch (const UsageError& e) {
        std::cerr << "kaldora: " << e.what() << " (see --help)\n";
        return EXIT_USAGE;
    }
    if (o.help) {
        std::cout << o.usage;
        return 0;
    }
    for (const auto& warning : o.window.warnings) std::cerr << "kaldora: " << warning << '\n';
    // Bad flags have already returned EXIT_USAGE by now, so reaching this line means the settings
    // hold. Neither the transcript nor the service is touched.
    if (o.check) return 0;
    // Before a window opens; the loop's runtime opens it again for the game.
    if (!openTranscript(o)) return 1;
    // The trial open appends, so it leaves earlier text alone, though it does create a missing
    // file.
    Transcript::close();
    // Stopped when the game ends.
    const auto localLeaderboard = LocalLeaderboard::startForThisGame(o.settings.offline, "kaldora", std::cerr);
    try {
        return o.headless ? runHeadless(o) : runWindow(o);
    } catch (const platform::InputScriptError& e) {
        std::cerr << "kaldora: " << o.script << ": " << e.what() << '\n';
        return EXIT_USAGE;
    }
}

}  // namespace app
