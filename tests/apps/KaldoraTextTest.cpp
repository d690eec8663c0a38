// kaldora-text as a player's script meets it: the real binary, fed through
// a pipe, each run with its own data folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/RawHttpServer.hpp"
#include "RunProgram.hpp"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using apps_testing::ProgramRun;
using apps_testing::TempDir;

// These tests drive the built text game as a child process and judge it by exit code and printed
// text alone. Arguments, environment settings and the complete input go through runKaldoraText,
// which returns once the run's result is known. Tests that need a finished game share one long key
// script, while tests about the leaderboard start a stub server in this process, pass its address
// to the game and read afterwards what it received. A fresh data folder keeps a stored name from
// leaking between runs, except where one run is meant to follow another.
ProgramRun runKaldoraText(const std::vector<std::string>& args, const std::map<std::string, std::string>& settings,
                          const std::string& input) {
    return apps_testing::runProgram(KALDORA_TEXT_BINARY, args, settings, input);
}

// A name, a refused daytime hiding, then rounds of: hunt by day, hunt at
// night, Enter. Each night hunt adds 0.15 to the hero's death chance, so he
// is dead by the seventh night whatever the draws; from then on the keys do
// nothing and each Enter plays one half-day. 28 rounds always reach the end.
std::string wholeGameInput() {
    // The refused Q must not use up the half-day, since the A that follows it is still meant as
    // the day hunt of the first round.
    std::string input = "小明\nQ\n";
    // Seven night hunts bring the death chance to 7 × 0.15 = 1.05, so seven rounds settle the
    // hero's fate and the other 21 supply the Enters that finish the winter. Too few rounds would
    // not show in the exit code, which is 0 at the end of input too, but the closing text would be
    // missing.
    for (int i = 0; i < 28; ++i) input += "A\nA\n\n";
    return input;
}

TEST(KaldoraText, ASeededWholeGameReplaysTheSame) {
    // Two folders are needed: the first run stores the name, so a second run in the same folder
    // would open with a different prompt and the outputs could not be equal.
    TempDir first, second;
    ProgramRun a = runKaldoraText({"--offline"}, {{"KALDORA_SEED", "20240611"}, {"KALDORA_DATA_DIR", first.path}}, wholeGameInput());
    ProgramRun b = runKaldoraText({"--offline"}, {{"KALDORA_SEED", "20240611"}, {"KALDORA_DATA_DIR", second.path}}, wholeGameInput());

    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(b.exitCode, 0);
    // Comparing the whole output means that anything printed from a source other than the seed,
    // such as a clock or the folder's path, would fail here.
    EXPECT_EQ(a.output, b.output);
    EXPECT_THAT(a.output, StartsWith("这位原始人你叫什么名字:"));
    EXPECT_THAT(a.output, HasSubstr("寒冬已至，吃的越来越少，柴火也越来越难找。。。"));
    EXPECT_THAT(a.output, HasSubstr("\n不能在白天藏。\n"));
    EXPECT_THAT(a.output, HasSubstr("\n小明取得食物10。\n"));
    // One night hunt gives exactly this figure: 1 × 0.15, shown as 15%.
    EXPECT_THAT(a.output, HasSubstr("\n你的死亡率：15%"));
    // A pipe echoes nothing, so the line break after the prompt has to come from the program
    // itself.
    EXPECT_THAT(a.output, HasSubstr("你已经死了，回车看下一个半天 > \n"));
    EXPECT_THAT(a.output, HasSubstr("\n--------游戏结束--------\n"));
    EXPECT_THAT(a.output, EndsWith("\n再见\n"));

    // The name was stored: the next game offers it, and Enter takes it.
    ProgramRun again = runKaldoraText({"--offline"}, {{"KALDORA_DATA_DIR", first.path}}, "\nS\n");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_THAT(again.output, StartsWith("这位原始人你叫什么名字:（直接回车：小明）"));
    // The name was not typed in this run, so its appearance in a result line shows that Enter took
    // the stored one.
    EXPECT_THAT(again.output, HasSubstr("\n小明取得柴火1。\n"));
}

TEST(KaldoraText, EndOfInputEndsTheGameCleanly) {
    // An empty input ends at the very first read, the name prompt. The second case gives the name
    // as a flag, so its two lines are a day's and a night's action and the input ends between
    // turns.
    struct {
        const char* what;
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {"at the name", {"--offline"}, ""},
        {"in the middle of a game", {"--offline", "--name", "小明"}, "S\nW\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        ProgramRun run = runKaldoraText(c.args, {{"KALDORA_DATA_DIR", data.path}}, c.input);
        EXPECT_EQ(run.exitCode, 0);
        // The farewell belongs to a game played to its end. Its absence shows that the program
        // stopped with its input instead of playing on by itself.
        EXPECT_THAT(run.output, Not(HasSubstr("再见")));
    }
}

// The order matters. The first ten characters are 坏A坏BCDEFGH, and filtering leaves ABCDEFGH;
// filtering first would have given ABCDEFGHIJ. The cut counts characters, not bytes: ten bytes of
// UTF-8 would end after D, as each 坏 takes three.
TEST(KaldoraText, TheNameIsCutToTenCharactersThenFiltered) {
    TempDir data;
    // The temporary stream is closed at the end of this statement, so the list is completely on
    // disk before the program starts.
    std::ofstream(data.path / "words.json") << R"(["坏"])";
    ProgramRun run = runKaldoraText({"--offline", "--name", "坏A坏BCDEFGHIJKL"},
                             {{"KALDORA_DATA_DIR", data.path}, {"KALDORA_WORD_LIST", data.path / "words.json"}},
                             "S\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("\nABCDEFGH取得柴火1。\n"));
}

TEST(KaldoraText, HelpAndBadArguments) {
    TempDir data;
    ProgramRun help = runKaldoraText({"--help"}, {{"KALDORA_DATA_DIR", data.path}}, "");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* topic : {"--name", "--seed", "KALDORA_SEED", "KALDORA_DATA_DIR", "藏食", "leaderboard"})
        EXPECT_THAT(help.output, HasSubstr(topic));

    // Only the first entry spells out its type, because a nested brace list has none to deduce and
    // takes it from there. The last entry is a name that the word list filters away to nothing,
    // which is refused like a malformed flag.
    for (std::vector<std::string> args : {std::vector<std::string>{"--bogus"}, {"--seed", "x"}, {"--name"},
                                          {"--name", "坏"}}) {
        std::ofstream(data.path / "words.json") << R"(["坏"])";
        ProgramRun bad = runKaldoraText(args, {{"KALDORA_DATA_DIR", data.path}, {"KALDORA_WORD_LIST", data.path / "words.json"}},
                                 "");
        EXPECT_EQ(bad.exitCode, 2) << args[0];
        // Status 2 with empty output tells a refused command line apart from --help, which prints
        // and ends with 0.
        EXPECT_EQ(bad.output, "") << args[0];
    }
}

// Checked without asking for a name (nothing on its input) or starting a game.
TEST(KaldoraText, CheckReadsTheFlagsAndPlaysNothing) {
    TempDir data;
    std::ofstream(data.path / "words.json") << R"(["坏"])";
    // The data folder is a path the test never creates, while the word list lies beside it. That
    // lets the last check tell whether the program made the folder.
    const std::map<std::string, std::string> env = {{"KALDORA_DATA_DIR", data.path / "data"},
                                                    {"KALDORA_WORD_LIST", data.path / "words.json"}};
    EXPECT_EQ(runKaldoraText({"--check"}, env, "").exitCode, 0);
    EXPECT_EQ(runKaldoraText({"--check"}, env, "").output, "");
    EXPECT_EQ(runKaldoraText({"--check", "--name", "Ugg", "--seed", "3"}, env, "").exitCode, 0);
    // The refusal depends on the word list, so --check has to read that file as well as parse the
    // flags.
    EXPECT_EQ(runKaldoraText({"--check", "--name", "坏"}, env, "").exitCode, 2);
    EXPECT_EQ(runKaldoraText({"--check", "--bogus"}, env, "").exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(data.path / "data"));
}

// --- The leaderboard service ------------------------------------------------------

// A stand-in for the service: one stored player, and a success with fixed
// statistics for every result posted.
class StubLeaderboard {
public:
    std::string host() const {
        // The URL starts with a scheme, but --server and the host setting take a bare HOST:PORT.
        const std::string url = server.url("");
        return url.substr(std::string("http://").size());
    }
    std::vector<test_support::RawRequest> received() const { return server.received(); }

private:
    test_support::RawHttpServer server{[](const test_support::RawRequest& r) -> test_support::RawResponse {
        // The load request carries a query string, so only the start of its target is compared;
        // the submit target has none and must match exactly.
        if (r.method == "GET" && r.target.starts_with("/game/kaldora/v1.1/getPlayers.php"))
            return {200, {}, R"({"result":[{"UserGUID":"g1","Username":"远古","Actions":"bdbd"}]})", true};
        // The raw string below needs its own delimiter j, because the body contains )" after
        // COUNT(Players) and a plain raw string would end there.
        if (r.method == "POST" && r.target == "/game/kaldora/v1.1/submitPlayer.php")
            return {200, {},
                    R"j({"status":"success","data":{"COUNT(Players)":3,"COUNT(Survive)":1,"AVG(LiveDays)":5.5,"COUNT(Chief)":0}})j",
                    true};
        // A request with a wrong method or path gets no usable answer, so it cannot pass for a
        // success.
        return {404, {}, "", true};
    }};
};

// A loopback port that was free a moment ago: nothing listens there.
int closedPort() {
    // The server is a local object, so its port is given up when the function returns.
    test_support::RawHttpServer closed([](const test_support::RawRequest&) { return test_support::RawResponse{}; });
    const std::string url = closed.url("");
    // The last colon is the one before the port; the first belongs to http:.
    return std::stoi(url.substr(url.rfind(':') + 1));
}

TEST(KaldoraText, TheServerGivesGhostsAtTheStartAndSavesTheResultAtTheEnd) {
    StubLeaderboard service;
    TempDir data;
    ProgramRun run = runKaldoraText({"--server", service.host()}, {{"KALDORA_SEED", "7"}, {"KALDORA_DATA_DIR", data.path}},
                                    wholeGameInput());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("正在加载...\n寒冬已至"));
    EXPECT_THAT(run.output, HasSubstr("\n远古取得食物10。\n")) << "the stored player plays in the tribe";
    // The figures come from the stub's fixed reply: 3 players and 1 survivor give 33%, 0 of 3
    // gives 0.0%, and the average of 5.5 days is shown as it came.
    EXPECT_THAT(run.output, EndsWith("\n----------------\n正在保存分数...\n保存成功...\n--------------------------"
                                     "\n这个冬天一共有3个原始人在求生。\n存活人数1。存活率33%"
                                     "\n0.0%的原始人藏起了食物。平均生存时长：5.5天。\n再见\n"));
    auto received = service.received();
    // This must stop the test on failure, because the lines below index both requests.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_THAT(received[0].target, HasSubstr("startIndex=0"));
    // The name travels as its UTF-8 bytes, percent-encoded: 小 is E5 B0 8F and 明 is E6 98 8E.
    EXPECT_THAT(received[1].body, HasSubstr("username=%E5%B0%8F%E6%98%8E"));
}

// The service asked is the one the setting names, and --server wins over
// it; the other is never asked.
TEST(KaldoraText, TheServiceAskedIsTheHostSettingUnlessServerNamesAnother) {
    StubLeaderboard setting, flag;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const StubLeaderboard& asked;
        const StubLeaderboard& ignored;
    };
    const Case cases[] = {
        {"the setting alone", {}, setting, flag},
        {"--server over the setting", {"--server", flag.host()}, flag, setting},
    };
    size_t askedBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        // Both servers live through both cases and keep their requests, so counts are compared
        // with those before the run. In the second case the ignored server already holds the two
        // requests of the first and must stay at two.
        const size_t ignoredBefore = c.ignored.received().size();
        askedBefore = c.asked.received().size();
        ProgramRun run = runKaldoraText(c.args, {{"KALDORA_DATA_DIR", data.path}, {"KALDORA_LEADERBOARD_HOST", setting.host()}},
                                        wholeGameInput());
        EXPECT_EQ(run.exitCode, 0);
        const auto received = c.asked.received();
        // A whole game makes exactly two requests, one to load players and one to submit the
        // result.
        ASSERT_EQ(received.size(), askedBefore + 2);
        EXPECT_THAT(received[askedBefore].target, StartsWith("/game/kaldora/v1.1/getPlayers.php?"));
        EXPECT_EQ(received[askedBefore + 1].target, "/game/kaldora/v1.1/submitPlayer.php");
        EXPECT_EQ(c.ignored.received().size(), ignoredBefore);
    }
}

TEST(KaldoraText, OfflineItAsksNoService) {
    // By the flag or by KALDORA_OFFLINE; the end says the score was not saved.
    for (const char* offline : {"", "1"}) {
        SCOPED_TRACE(std::string("KALDORA_OFFLINE=") + offline);
        StubLeaderboard service;
        TempDir data;
        // The first pass relies on the flag and the second on the variable alone, so each way is
        // tested without help from the other.
        ProgramRun run = runKaldoraText(*offline ? std::vector<std::string>{} : std::vector<std::string>{"--offline"},
                                        {{"KALDORA_DATA_DIR", data.path},
                                         {"KALDORA_LEADERBOARD_HOST", service.host()},
                                         {"KALDORA_OFFLINE", offline}},
                                        wholeGameInput());
        EXPECT_EQ(run.exitCode, 0);
        // The host setting names a live server that would record a request, so an empty list means
        // that none was sent.
        EXPECT_TRUE(service.received().empty());
        EXPECT_THAT(run.output, Not(HasSubstr("正在加载...")));
        EXPECT_THAT(run.output, Not(HasSubstr("正在保存分数...")));
        EXPECT_THAT(run.output, EndsWith("\n----------------\n保存失败（网络问题）\n再见\n"));
    }
}

TEST(KaldoraText, WithTheServiceDownTheGameIsPlayedAndSavingFails) {
    TempDir data;
    ProgramRun run = runKaldoraText({"--server", "127.0.0.1:" + std::to_string(closedPort())},
                                    {{"KALDORA_DATA_DIR", data.path}}, wholeGameInput());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("寒冬已至"));
    // Unlike an offline game, this one prints the saving line before the failure, because the
    // attempt is really made.
    EXPECT_THAT(run.output, EndsWith("\n正在保存分数...\n保存失败（网络问题）\n再见\n"));
}

TEST(KaldoraText, ServiceFlagsThatDoNotFit) {
    TempDir data;
    // The hosts fail for a missing port, ports just outside 1 to 65535, and a slash or an @ that
    // would change the meaning of a URL built from them. The last two entries lack a value and
    // contradict themselves.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--server", "nohost"}, {"--server", "h:0"}, {"--server", "h:65536"},
          {"--server", "a/b:80"}, {"--server", "h@x:80"}, {"--server"}, {"--server", "h:80", "--offline"}}) {
        ProgramRun bad = runKaldoraText(args, {{"KALDORA_DATA_DIR", data.path}}, "");
        EXPECT_EQ(bad.exitCode, 2) << args.back();
        EXPECT_EQ(bad.output, "") << args.back();
    }
    ProgramRun help = runKaldoraText({"--help"}, {{"KALDORA_DATA_DIR", data.path}}, "");
    for (const char* topic : {"--server", "--offline", "KALDORA_LEADERBOARD_HOST"}) EXPECT_THAT(help.output, HasSubstr(topic));
}

}  // namespace
