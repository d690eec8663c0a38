// kaldora-text as a player's script meets it: the real binary, fed through
// a pipe, each run with its own data folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

struct ProgramRun {
    std::string output;
    int exitCode = -1;
};

// A fresh folder, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kaldora-text-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!settings.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [key, value] : settings) env.push_back(key + "=" + value);
    return env;
}

// Starts the binary, writes the whole input into its standard input, and
// reads its standard output to the end.
ProgramRun runKaldoraText(const std::vector<std::string>& args, const std::map<std::string, std::string>& settings,
                   const std::string& input) {
    std::vector<std::string> argStrings = {KALDORA_TEXT_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = environmentWith(settings);
    std::vector<char*> argv, envp;
    for (auto& a : argStrings) argv.push_back(a.data());
    for (auto& e : envStrings) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[0]), close(toChild[1]), close(fromChild[0]), close(fromChild[1]);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    // The game may end before it has read every line; that is no failure.
    std::signal(SIGPIPE, SIG_IGN);
    for (size_t done = 0; done < input.size();) {
        ssize_t n = write(toChild[1], input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    close(toChild[1]);
    ProgramRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(fromChild[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
    close(fromChild[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A name, a refused daytime hiding, then rounds of: hunt by day, hunt at
// night, Enter. Each night hunt adds 0.15 to the hero's death chance, so he
// is dead by the seventh night whatever the draws; from then on the keys do
// nothing and each Enter plays one half-day. 28 rounds always reach the end.
std::string wholeGameInput() {
    std::string input = "小明\nQ\n";
    for (int i = 0; i < 28; ++i) input += "A\nA\n\n";
    return input;
}

TEST(KaldoraText, ASeededWholeGameReplaysTheSame) {
    TempDir first, second;
    ProgramRun a = runKaldoraText({}, {{"KALDORA_SEED", "20240611"}, {"KALDORA_DATA_DIR", first.path}}, wholeGameInput());
    ProgramRun b = runKaldoraText({}, {{"KALDORA_SEED", "20240611"}, {"KALDORA_DATA_DIR", second.path}}, wholeGameInput());

    EXPECT_EQ(a.exitCode, 0);
    EXPECT_EQ(b.exitCode, 0);
    EXPECT_EQ(a.output, b.output);
    EXPECT_THAT(a.output, StartsWith("这位原始人你叫什么名字:"));
    EXPECT_THAT(a.output, HasSubstr("寒冬已至，吃的越来越少，柴火也越来越难找。。。"));
    EXPECT_THAT(a.output, HasSubstr("\n不能在白天藏。\n"));
    EXPECT_THAT(a.output, HasSubstr("\n小明取得食物10。\n"));
    EXPECT_THAT(a.output, HasSubstr("\n你的死亡率：15%"));
    EXPECT_THAT(a.output, HasSubstr("你已经死了，回车看下一个半天 > \n"));
    EXPECT_THAT(a.output, HasSubstr("\n--------游戏结束--------\n"));
    EXPECT_THAT(a.output, EndsWith("\n再见\n"));

    // The name was stored: the next game offers it, and Enter takes it.
    ProgramRun again = runKaldoraText({}, {{"KALDORA_DATA_DIR", first.path}}, "\nS\n");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_THAT(again.output, StartsWith("这位原始人你叫什么名字:（直接回车：小明）"));
    EXPECT_THAT(again.output, HasSubstr("\n小明取得柴火1。\n"));
}

TEST(KaldoraText, EndOfInputEndsTheGameCleanly) {
    struct {
        const char* what;
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {"at the name", {}, ""},
        {"in the middle of a game", {"--name", "小明"}, "S\nW\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        ProgramRun run = runKaldoraText(c.args, {{"KALDORA_DATA_DIR", data.path}}, c.input);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_THAT(run.output, Not(HasSubstr("再见")));
    }
}

TEST(KaldoraText, TheNameIsCutToTenCharactersThenFiltered) {
    TempDir data;
    std::ofstream(data.path / "words.json") << R"(["坏"])";
    ProgramRun run = runKaldoraText({"--name", "坏A坏BCDEFGHIJKL"},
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

    for (std::vector<std::string> args : {std::vector<std::string>{"--bogus"}, {"--seed", "x"}, {"--name"},
                                          {"--name", "坏"}}) {
        std::ofstream(data.path / "words.json") << R"(["坏"])";
        ProgramRun bad = runKaldoraText(args, {{"KALDORA_DATA_DIR", data.path}, {"KALDORA_WORD_LIST", data.path / "words.json"}},
                                 "");
        EXPECT_EQ(bad.exitCode, 2) << args[0];
        EXPECT_EQ(bad.output, "") << args[0];
    }
}

}  // namespace
