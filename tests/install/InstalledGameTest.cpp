// The game as installed: `cmake --install` into a scratch prefix, then the
// installed kaldora played headless to the end with no service running. It
// must start the kaldora-leaderboard installed beside it, save there, find
// the stored game as a ghost in the next game, and leave nothing running.
// The game runs in a network namespace of its own (unshare), so the default
// address 127.0.0.1:8080 is free whatever else runs on this machine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.hpp"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using test_support::TempDir;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The build's `component` installed under `prefix`; the install's output.
test_support::ProgramRun install(const fs::path& prefix, const std::string& component) {
    return test_support::runLogged({CMAKE_COMMAND, "--install", KALDORA_BUILD_DIR, "--prefix", prefix.string(),
                                    "--component", component},
                                   prefix.parent_path() / (component + "-install.log"));
}

bool canIsolateNetwork() {
    TempDir dir;
    return test_support::runLogged({"unshare", "--user", "--map-root-user", "--net", "true"}, dir.path / "log").exitCode == 0;
}

// argv run with a loopback interface of its own.
std::vector<std::string> inOwnNetwork(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"unshare", "--user", "--map-root-user", "--net", "sh", "-c",
                               "ip link set lo up && exec \"$0\" \"$@\""});
    return argv;
}

// Processes running `program`, by the executable of each.
int processesRunning(const fs::path& program) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path() / "exe", ignored) == program) ++count;
    }
    return count;
}

// The name typed and the game started, then a rest ("W") and a click on the
// continue button for every half day; the waits let the service answer and
// the screens slide. Positions on the default 1136 × 640 stage.
std::string restingGame(const std::string& name) {
    std::string script = "wait 1100\nclick 568 420\ntype " + name + "\nclick 568 487\nwait 900\nclick 568 596\n";
    for (int half = 0; half < 28; ++half) script += "key W\nwait 100\nclick 568 596\nwait 100\n";
    return script + "wait 1000\n";
}

class InstalledGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!canIsolateNetwork()) GTEST_SKIP() << "unshare cannot make a network namespace here";
        const auto run = install(prefix(), "game");
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    fs::path prefix() const { return dir_.path / "usr"; }
    fs::path games() const { return prefix() / "games"; }
    fs::path data() const { return dir_.path / "data"; }

    // One game by `name`: the transcript, after checking that it ran well.
    std::string play(const std::string& name) {
        const fs::path script = dir_.path / (name + ".script");
        const fs::path transcript = dir_.path / (name + ".txt");
        std::ofstream(script) << restingGame(name);
        const auto run = test_support::runLogged(
            inOwnNetwork({(games() / "kaldora").string(), "--headless", "--script", script.string(), "--transcript",
                          transcript.string()}),
            dir_.path / (name + ".log"),
            {{"KALDORA_DATA_DIR", data().string()}, {"KALDORA_LEADERBOARD_HOST", ""}, {"KALDORA_OFFLINE", ""}});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(processesRunning(games() / "kaldora-leaderboard"), 0) << "the service ended with the game";
        return readFile(transcript);
    }

private:
    TempDir dir_;
};

TEST_F(InstalledGame, StartsItsServiceOnDemandSavesThereAndTheNextGameMeetsTheGhost) {
    const std::string first = play("阿土");
    EXPECT_THAT(first, HasSubstr("--------游戏结束--------")) << "played to the end";
    EXPECT_THAT(first, HasSubstr("保存成功"));
    EXPECT_THAT(first, Not(HasSubstr("保存失败")));
    EXPECT_THAT(readFile(data() / "leaderboard.log"), HasSubstr("stopped")) << "stopped cleanly, on SIGTERM";

    // Another player on this machine: a store of their own, the same service.
    ASSERT_TRUE(fs::remove(data() / "default.json"));
    const std::string second = play("阿石");
    EXPECT_THAT(second, HasSubstr("\n阿土")) << "the first game, stored in the data folder, plays as a ghost";
    EXPECT_THAT(second, HasSubstr("\n阿石"));
    EXPECT_THAT(second, HasSubstr("保存成功"));
}

TEST_F(InstalledGame, TheTerminalEditionStartsTheServiceToo) {
    std::string restEveryHalfDay;
    for (int half = 0; half < 28; ++half) restEveryHalfDay += "W\n\n";
    const auto run = test_support::runProgram(
        "unshare", {"--user", "--map-root-user", "--net", "sh", "-c", "ip link set lo up && exec \"$0\" \"$@\"",
                    (games() / "kaldora-text").string(), "--name", "阿火"},
        {{"KALDORA_DATA_DIR", data().string()}, {"KALDORA_LEADERBOARD_HOST", ""}, {"KALDORA_OFFLINE", ""}},
        restEveryHalfDay);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("保存成功"));
    EXPECT_EQ(processesRunning(games() / "kaldora-leaderboard"), 0);
}

}  // namespace
