// The windowed game end to end: the real kaldora binary on the headless
// backend, played by an input script of clicks and keys, checked against
// the terminal edition played with the same seed and the same choices.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>

#include "../support/RawHttpServer.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "RunProgram.hpp"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using apps_testing::ProgramRun;
using apps_testing::TempDir;

// Where the controls are on the default 1136 × 640 stage (UI scale 640 ÷ 768).
constexpr const char* NAME_INPUT = "568 420";
constexpr const char* START_BUTTON = "568 487";
constexpr const char* CONTINUE_BUTTON = "568 596";
constexpr const char* ACTION_BUTTON = "568 320";

// A choice for each half-day turn, day first: hunting, collecting by night,
// a refused hiding by day, hiding and resting.
const std::vector<char> CHOICES = {'A', 'S', 'Q', 'Q', 'A', 'W', 'S', 'A', 'W', 'Q', 'A', 'S', 'A', 'W', 'S',
                                   'Q', 'A', 'A', 'W', 'S', 'A', 'Q', 'S', 'W', 'A', 'S', 'W', 'Q', 'A', 'W'};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Name typed, start clicked, then for every choice its key and a click on
// the continue button (which closes the panel, or plays on once the hero
// is dead); the waits let the service answer and the screens slide.
std::string gameScript(const std::string& name) {
    std::string script = "wait 1100\nclick " + std::string(NAME_INPUT) + "\ntype " + name + "\nclick " + START_BUTTON +
                         "\nwait 900\nclick " + CONTINUE_BUTTON + "\n";
    for (char choice : CHOICES)
        script += std::string("key ") + choice + "\nwait 100\nclick " + CONTINUE_BUTTON + "\nwait 100\n";
    return script + "wait 1000\n";
}

// The same choices as lines for the terminal edition: each key, then an
// empty line (its continue).
std::string terminalInput() {
    std::string input;
    for (char choice : CHOICES) input += std::string(1, choice) + "\n\n";
    return input;
}

bool isPrompt(const std::string& line) { return line.starts_with("第") && line.find(" · ") != std::string::npos; }

// The story panels the terminal edition printed, in the transcript's form:
// each panel's text and an empty line. Prompts, the refusal to hide by day
// and the farewell are not panels; the loading text is one, printed right
// before the opening story, and what the service's answer added to the last
// panel (from its first "保存" line on) counts as a panel of its own.
std::string panelsOf(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string panels, current;
    bool any = false;
    auto flush = [&] {
        if (any) panels += current + "\n";
        current.clear();
        any = false;
    };
    for (const std::string& line : lines) {
        if (isPrompt(line)) {
            flush();
            continue;
        }
        if (line == "不能在白天藏。" || line == "再见") continue;
        if ((line.starts_with("保存成功") || line.starts_with("保存失败")) && current.ends_with("正在保存分数...\n"))
            flush();
        current += line + "\n";
        any = true;
        if (line == "正在加载...") flush();
    }
    flush();
    return panels;
}

// A stand-in service: two stored players, and fixed statistics for a result.
class StubService {
public:
    std::string host() const {
        const std::string url = server.url("");
        return url.substr(std::string("http://").size());
    }
    size_t requests() const { return server.received().size(); }

private:
    test_support::RawHttpServer server{[](const test_support::RawRequest& r) -> test_support::RawResponse {
        if (r.method == "GET" && r.target.starts_with("/game/kaldora/v1.1/getPlayers.php"))
            return {200, {},
                    R"({"result":[{"UserGUID":"g1","Username":"远古","Actions":"bdbd"},)"
                    R"({"UserGUID":"g2","Username":"石头","Actions":"adae"}]})",
                    true};
        if (r.method == "POST" && r.target == "/game/kaldora/v1.1/submitPlayer.php")
            return {200, {},
                    R"j({"status":"success","data":{"COUNT(Players)":8,"COUNT(Survive)":2,"AVG(LiveDays)":6.25,"COUNT(Chief)":1}})j",
                    true};
        return {404, {}, "", true};
    }};
};

struct Played {
    ProgramRun run;
    std::string transcript;
};

Played playWindowed(const std::vector<std::string>& extraArgs, const std::string& script) {
    TempDir dir;
    const auto scriptPath = dir.path / "game.script";
    std::ofstream(scriptPath) << script;
    const auto transcriptPath = dir.path / "transcript.txt";
    std::vector<std::string> args = {"--headless", "--script", scriptPath.string(), "--transcript",
                                     transcriptPath.string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    Played played;
    played.run = apps_testing::runProgram(KALDORA_BINARY, args, {{"KALDORA_DATA_DIR", (dir.path / "data").string()}}, "");
    played.transcript = readFile(transcriptPath);
    return played;
}

ProgramRun playTerminal(const std::vector<std::string>& extraArgs) {
    TempDir dir;
    std::vector<std::string> args = {"--name", "小明"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return apps_testing::runProgram(KALDORA_TEXT_BINARY, args, {{"KALDORA_DATA_DIR", dir.path.string()}},
                                    terminalInput());
}

TEST(KaldoraGame, ASeededGameByClicksAndKeysTellsTheTerminalEditionsStory) {
    for (const char* seed : {"3", "11"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        const Played windowed = playWindowed({"--offline", "--seed", seed}, gameScript("小明"));
        ASSERT_EQ(windowed.run.exitCode, 0) << windowed.run.output;
        const ProgramRun terminal = playTerminal({"--offline", "--seed", seed});
        ASSERT_EQ(terminal.exitCode, 0);
        EXPECT_THAT(windowed.transcript, StartsWith("寒冬已至"));
        EXPECT_THAT(windowed.transcript, HasSubstr("--------游戏结束--------")) << "played to the end";
        EXPECT_EQ(windowed.transcript, panelsOf(terminal.output));
    }
}

TEST(KaldoraGame, OfflineTheEndSaysTheScoreIsNotSavedAndTheFarewellLeadsToASecondGame) {
    // To the end, the panel closed, "再见", the stored name started again,
    // and the second game's first day hunted.
    const std::string script = gameScript("小明") + "click " + CONTINUE_BUTTON + "\nclick " + ACTION_BUTTON +
                               "\nwait 700\nclick " + START_BUTTON + "\nwait 900\nkey A\nwait 100\n";
    const Played windowed = playWindowed({"--offline", "--seed", "3"}, script);
    ASSERT_EQ(windowed.run.exitCode, 0) << windowed.run.output;
    const std::string& t = windowed.transcript;
    const size_t end = t.find("--------游戏结束--------");
    ASSERT_NE(end, std::string::npos);
    const size_t notSaved = t.find("\n----------------\n保存失败（网络问题）\n\n", end);
    EXPECT_NE(notSaved, std::string::npos) << "the end's panel ends with the line";
    const size_t second = t.find("寒冬已至", end);
    ASSERT_NE(second, std::string::npos) << "a second game opened";
    EXPECT_GT(second, notSaved);
    EXPECT_THAT(t.substr(second), HasSubstr("\n小明取得食物10。")) << "and plays";
}

TEST(KaldoraGame, WithTheServiceTheGhostsPlayAndTheStatisticsEndTheTranscript) {
    StubService service;
    const Played windowed = playWindowed({"--server", service.host(), "--seed", "5"}, gameScript("小明"));
    ASSERT_EQ(windowed.run.exitCode, 0) << windowed.run.output;
    EXPECT_EQ(service.requests(), 2u) << "the fetch of players and the result";
    EXPECT_THAT(windowed.transcript, StartsWith("正在加载...\n\n寒冬已至"));
    EXPECT_THAT(windowed.transcript, HasSubstr("远古"));
    EXPECT_THAT(windowed.transcript,
                EndsWith("正在保存分数...\n\n保存成功...\n--------------------------\n这个冬天一共有8个原始人在求生。"
                         "\n存活人数2。存活率25%\n13%的原始人藏起了食物。平均生存时长：6.3天。\n\n"));

    const ProgramRun terminal = playTerminal({"--server", service.host(), "--seed", "5"});
    EXPECT_EQ(windowed.transcript, panelsOf(terminal.output));
}

TEST(KaldoraGame, WithoutAServiceTheBuiltInTribePlaysAndTheStorySaysSo) {
    // A port where nothing listens: the fetch fails at once.
    int port = 0;
    {
        test_support::RawHttpServer closed([](const test_support::RawRequest&) { return test_support::RawResponse{}; });
        const std::string url = closed.url("");
        port = std::stoi(url.substr(url.rfind(':') + 1));
    }
    const Played windowed =
        playWindowed({"--server", "127.0.0.1:" + std::to_string(port), "--seed", "2"}, gameScript("小明"));
    ASSERT_EQ(windowed.run.exitCode, 0);
    EXPECT_THAT(windowed.transcript, StartsWith("正在加载...\n\n寒冬已至"));
    EXPECT_THAT(windowed.transcript, EndsWith("保存失败（网络问题）\n\n"));
}

TEST(KaldoraGame, EndingRightAfterAScreenSwitchExitsCleanly) {
    // With a service, whose requests are out while the screens slide: the
    // script ends, or the Back key leaves, 0.1 s after "开始求生" or "再见".
    const std::string toStart = "wait 1100\nclick " + std::string(NAME_INPUT) + "\ntype 小明\nclick " + START_BUTTON + "\n";
    const std::string toFarewell =
        gameScript("小明") + "click " + CONTINUE_BUTTON + "\nclick " + ACTION_BUTTON + "\n";
    for (const auto& [what, script] : std::map<std::string, std::string>{{"start", toStart}, {"farewell", toFarewell}}) {
        for (const char* ending : {"", "key Back\n"}) {
            SCOPED_TRACE(what + (*ending ? " and Back" : " and the script's end"));
            StubService service;
            const Played played = playWindowed({"--server", service.host(), "--seed", "3"}, script + "wait 100\n" + ending);
            EXPECT_EQ(played.run.exitCode, 0) << played.run.output;
            if (what == "farewell") {
                EXPECT_THAT(played.transcript, HasSubstr("保存成功")) << "the end was reached";
            }
        }
    }
}

TEST(KaldoraGame, AScreenshotWithoutAScriptShowsTheNameScreen) {
    TempDir dir;
    const auto shot = dir.path / "name.png";
    const ProgramRun run = apps_testing::runProgram(
        KALDORA_BINARY, {"--headless", "--offline", "--screenshot", shot.string()},
        {{"KALDORA_DATA_DIR", (dir.path / "data").string()}}, "");
    ASSERT_EQ(run.exitCode, 0);
    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 1136);
    EXPECT_EQ(cairo_image_surface_get_height(image), 640);
    // The title picture's sky in the top-left corner, not an empty stage.
    const uint32_t sky = platform::surfacePixel(image, 20, 20);
    EXPECT_GT(sky & 0xFF, ((sky >> 16) & 0xFF) + 40) << std::hex << sky;
    cairo_surface_destroy(image);
}

TEST(KaldoraGame, HelpNamesTheSettings) {
    const ProgramRun run = apps_testing::runProgram(KALDORA_BINARY, {"--help"}, {}, "");
    EXPECT_EQ(run.exitCode, 0);
    for (const char* topic : {"--server", "--offline", "--seed", "--transcript", "--headless", "--screenshot",
                              "KALDORA_LEADERBOARD_HOST", "KALDORA_DATA_DIR", "KALDORA_WEIBO_URL", "--fullscreen"})
        EXPECT_THAT(run.output, HasSubstr(topic));
    // The window settings stand under one header.
    const size_t windowHeader = run.output.find("\nWindow");
    EXPECT_NE(windowHeader, std::string::npos);
    EXPECT_EQ(windowHeader, run.output.rfind("\nWindow")) << run.output;
    EXPECT_EQ(apps_testing::runProgram(KALDORA_BINARY, {"--seed", "x"}, {}, "").exitCode, 2);
}

// With no display SDL would settle on its offscreen driver: a window
// nobody sees, a game nothing can end. Both window programs say so instead.
TEST(KaldoraGame, WithoutADisplayTheWindowProgramsSaySoAndEnd) {
    for (const std::vector<std::string>& command : {std::vector<std::string>{KALDORA_BINARY, "--offline"},
                                                     {KALDORA_DEMO_BINARY}}) {
        SCOPED_TRACE(command[0]);
        apps_testing::TempDir dir;
        test_support::Child child(command,
                                  apps_testing::environmentWith({{"KALDORA_DATA_DIR", (dir.path / "data").string()},
                                                                 {"DISPLAY", ""},
                                                                 {"WAYLAND_DISPLAY", ""},
                                                                 {"SDL_VIDEODRIVER", ""}}),
                                  test_support::ChildOptions{.log = dir.path / "log", .extraFd = -1});
        const auto status = child.waitForExit(test_support::in(std::chrono::seconds(30)));
        ASSERT_TRUE(status.has_value()) << "it ran on with no window to show";
        EXPECT_EQ(test_support::exitCode(*status), 1);
        EXPECT_THAT(child.output(), HasSubstr("no display to show it on"));
    }
}

// run.sh asks this before it starts the service: with no display to open a
// window on, 0 means no window was tried; nothing is written either.
TEST(KaldoraGame, CheckReadsTheFlagsAndStartsNothing) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"--check"}, 0},
        {{"--check", "--seed", "3", "--size", "800x600"}, 0},
        {{"--seed", "3", "--check"}, 0},
        {{"--check", "--bogus"}, 2},
        {{"--check", "--size", "12"}, 2},
        {{"--check", "--server", "a:1", "--offline"}, 2},
    };
    for (const auto& c : cases) {
        apps_testing::TempDir dir;
        const auto data = dir.path / "data";
        const ProgramRun run = apps_testing::runProgram(
            KALDORA_BINARY, c.args, {{"KALDORA_DATA_DIR", data.string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
        EXPECT_EQ(run.output, "") << c.args.back();
        EXPECT_FALSE(std::filesystem::exists(data)) << c.args.back();
    }
}

}  // namespace
