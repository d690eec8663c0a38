// The name entry screen on the headless backend: the stored name, typing
// with its limit, the word filter repeated until nothing changes, and the
// start button; and the application root that puts the screen up a second
// after start-up.

#include "game/view/InputScene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "GameScreen.hpp"
#include "game/Main.hpp"
#include "game/app/Settings.hpp"
#include "game/manager/Singletons.hpp"
#include "game/view/GameView.hpp"
#include "platform/store/LocalStore.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/TextInput.hpp"
#include "vornUI2/components/Label.hpp"

namespace {

using view::InputScene;

class InputSceneTest : public screen_testing::GameScreen {
protected:
    std::shared_ptr<InputScene> openScene() {
        auto scene = platform::make<InputScene>();
        stage().addChild(scene);
        frame();
        return scene;
    }
    // Focuses the name input and types into it.
    void typeName(const InputScene& scene, const std::string& text) {
        clickOn(scene.textInput);
        type(text);
    }
};

TEST_F(InputSceneTest, ShowsTheStoredNameAndStartsAGameWithTheNameTyped) {
    auto scene = openScene();
    EXPECT_EQ(scene->textInput->text(), "小明");
    clickOn(scene->textInput);
    // The click may put the caret anywhere in the name. END moves it behind 小明, so the two
    // backspaces remove exactly its two characters.
    press(platform::Keyboard::END);
    press(platform::Keyboard::BACKSPACE);
    press(platform::Keyboard::BACKSPACE);
    type("阿土");
    clickOn(scene->btn);
    EXPECT_EQ(manager::GameManager::playerName(), "阿土");
    auto game = manager::GameManager::gameView.lock();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->parent(), scene->parent()) << "switched in beside the name screen";
    // Until the slide ends both screens are on the stage; after it the name screen has to be gone.
    wait(600);
    EXPECT_EQ(scene->parent(), nullptr);
    EXPECT_EQ(game->game().hero()->playerName(), "阿土");
}

TEST_F(InputSceneTest, TheNameInputHasTheKeyboardAtOnceAndEnterStarts) {
    manager::GameManager::setPlayerName("");
    auto scene = openScene();
    // gameView is static and may still point to a game from before. After the reset, a null
    // pointer means that this test has started none.
    manager::GameManager::gameView.reset();
    press(platform::Keyboard::ENTER);
    EXPECT_EQ(manager::GameManager::gameView.lock(), nullptr) << "no name, no game";
    type("阿土");  // no click first
    EXPECT_EQ(scene->textInput->text(), "阿土");
    press(platform::Keyboard::ENTER);
    EXPECT_EQ(manager::GameManager::playerName(), "阿土");
    EXPECT_NE(manager::GameManager::gameView.lock(), nullptr) << "Enter started the game";
    // Lets the switch to the game finish before another name screen is opened on the same stage.
    wait(600);

    // A stored name: the caret after it.
    auto again = openScene();
    type("二");
    EXPECT_EQ(again->textInput->text(), "阿土二");
}

// The store in a folder of its own, as a test of what its file holds.
class InputSceneStoreTest : public InputSceneTest {
protected:
    // The folder and the variable have to be in place before the base SetUp, which starts the run
    // that uses the store. The process id in the folder name keeps test processes running side by
    // side apart.
    void SetUp() override {
        if (const char* v = std::getenv("KALDORA_DATA_DIR")) saved_ = v;
        dir_ = std::filesystem::temp_directory_path() / ("kaldora-scene-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        setenv("KALDORA_DATA_DIR", dir_.c_str(), 1);
        InputSceneTest::SetUp();
    }
    // The screen closes first, while its folder still exists. The variable then gets its former
    // value back, or is unset if it had none, which is why the saved value is an optional and not
    // a plain string.
    void TearDown() override {
        InputSceneTest::TearDown();
        std::filesystem::remove_all(dir_);
        if (saved_) setenv("KALDORA_DATA_DIR", saved_->c_str(), 1);
        else unsetenv("KALDORA_DATA_DIR");
    }
    // A new run on whatever the file now is.
    void restartOn(const std::function<void(const std::filesystem::path&)>& makeFile) {
        // remove_all and not remove, since a case may have made a folder with content under this
        // name.
        std::filesystem::remove_all(dir_ / "default.json");
        makeFile(dir_ / "default.json");
        // Calls start and not open, because open would also set a player name, and the case is
        // about what the file holds by itself.
        start(1136, 640);
    }
    std::filesystem::path dir_;
    std::optional<std::string> saved_;
};

TEST_F(InputSceneStoreTest, TheNameScreenSaysWhatTheStoreCouldNotDo) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> makeFile;
        const char* line;  // none: hidden
    };
    // A null line means that the notice stays hidden. A missing file counts as a normal first run,
    // while a folder in the file's place counts as unreadable.
    const Case cases[] = {
        {"a store that reads", [](const auto& f) { std::ofstream(f) << R"({"playerName":"小明"})"; }, nullptr},
        {"no store yet", [](const auto&) {}, nullptr},
        {"an unreadable store", [](const auto& f) { std::filesystem::create_directories(f); }, InputScene::STORE_UNREADABLE},
        {"a corrupt store", [](const auto& f) { std::ofstream(f) << "{not json"; }, InputScene::STORE_CORRUPT},
        {"a folder that takes no files",
         [](const auto& f) {
             // With a plain file where the folder should be, default.json cannot be created there,
             // whatever rights the user running the test has.
             std::filesystem::remove_all(f.parent_path());
             std::ofstream(f.parent_path()) << "a file where the folder belongs";
         },
         InputScene::STORE_UNWRITABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an empty folder again, whatever the case before left at this path, even a
        // plain file.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        restartOn(c.makeFile);
        ::testing::internal::CaptureStderr();
        auto scene = openScene();
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(scene->notice->visible(), c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(scene->notice->text(), c.line);
        }
        // Takes the screen off, so the next case does not open its own on top of it.
        scene->parent()->removeChild(scene);
    }
    std::filesystem::remove_all(dir_);
}

TEST_F(InputSceneTest, ALinkThatCannotOpenSaysSoForAWhile) {
    const char* path = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may no longer be valid after the setenv
    // below.
    const std::string savedPath = path ? path : "";
    setenv("PATH", "/nonexistent", 1);  // no opener anywhere
    auto scene = openScene();
    EXPECT_FALSE(scene->notice->visible());
    ::testing::internal::CaptureStderr();
    clickOn(scene->weiboBtn);
    ::testing::internal::GetCapturedStderr();
    // Put back right after the click, so the rest of the process has its normal search path again.
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_TRUE(scene->notice->visible());
    EXPECT_EQ(scene->notice->text(), std::string(InputScene::LINK_FAILED) + app::Settings::current().weiboUrl);
    // Just past the time a passing notice is shown, so the check does not sit on the exact moment
    // it goes.
    wait(InputScene::TRANSIENT_MS + 100);
    EXPECT_FALSE(scene->notice->visible()) << "gone again";
}

TEST_F(InputSceneTest, PressingStartTwiceStartsOneGame) {
    auto scene = openScene();
    clickOn(scene->btn);
    // Only a frame has passed since the first click, so the name screen is still sliding out and
    // its button can be hit again.
    clickOn(scene->btn);
    wait(600);
    int games = 0;
    for (int i = 0; i < stage().numChildren(); ++i)
        if (std::dynamic_pointer_cast<view::GameView>(stage().getChildAt(i))) ++games;
    EXPECT_EQ(games, 1);
    // One child in total also rules out a name screen that stayed behind.
    EXPECT_EQ(stage().numChildren(), 1);
}

TEST_F(InputSceneTest, AnEmptyNameStartsNothingAndSpacesAreAName) {
    manager::GameManager::setPlayerName("");
    auto scene = openScene();
    EXPECT_EQ(scene->textInput->text(), "");
    manager::GameManager::gameView.reset();
    clickOn(scene->btn);
    // As long as a switch takes elsewhere in these tests, so a game started by mistake would have
    // replaced the screen by now.
    wait(600);
    EXPECT_EQ(manager::GameManager::gameView.lock(), nullptr);
    EXPECT_NE(scene->parent(), nullptr);

    typeName(*scene, "  ");
    clickOn(scene->btn);
    EXPECT_NE(manager::GameManager::gameView.lock(), nullptr);
    // The two spaces are stored as typed: the name is not trimmed, and just an empty one is
    // refused.
    EXPECT_EQ(manager::GameManager::playerName(), "  ");
}

TEST_F(InputSceneTest, AnEleventhCharacterCannotBeTyped) {
    manager::GameManager::setPlayerName("");
    auto scene = openScene();
    // Ten characters but thirty bytes in UTF-8, so the limit has to count characters. The eleventh
    // is dropped and the ten stay as they were.
    typeName(*scene, "一二三四五六七八九十");
    type("零");
    EXPECT_EQ(scene->textInput->text(), "一二三四五六七八九十");
}

TEST_F(InputSceneTest, TheFilterRunsUntilNothingChanges) {
    auto filter = manager::Singletons::sWordFilter();
    filter->regWord("坏蛋");
    filter->regWord("笨猪");
    manager::GameManager::setPlayerName("");
    struct Case {
        const char* typed;
        const char* left;
    };
    // Two words back to back go in one change; a word that only forms once
    // another is gone goes in the next pass.
    for (const Case& c : {Case{"阿坏蛋", "阿"}, Case{"坏蛋笨猪", ""}, Case{"坏笨猪蛋", ""}, Case{"小坏笨猪蛋明", "小明"}}) {
        SCOPED_TRACE(c.typed);
        auto scene = openScene();
        typeName(*scene, c.typed);
        // For 小坏笨猪蛋明 the first pass takes out 笨猪 and leaves 小坏蛋明; the second finds 坏蛋, which has
        // just formed, and leaves 小明. A single pass would stop at the text in between.
        EXPECT_EQ(scene->textInput->text(), c.left);
        scene->parent()->removeChild(scene);
    }
}

// The title picture is shown at its own size, so the camp drawn in it
// moves against the credits line from one window shape to the next: under
// the line's letters there must be nothing but snow. The letters are the
// pixels that change when the line is hidden.
TEST_F(InputSceneTest, TheCreditsLineLiesOnPlainSnowAtEveryWindowShape) {
    for (const auto& [width, height] : {std::pair{1136, 640}, {800, 600}, {1024, 768}, {1280, 1024}, {1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        open(width, height);
        auto scene = openScene();
        frame();
        const platform::Box line = scene->credits->boundsIn(&stage());
        // The box may reach past the stage, so it is cut to the window before pixels are read.
        const int left = std::max(0, static_cast<int>(line.left)), right = std::min(width, static_cast<int>(line.right));
        const int top = std::max(0, static_cast<int>(line.top)), bottom = std::min(height, static_cast<int>(line.bottom));
        std::vector<uint32_t> shown;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) shown.push_back(backend().pixel(x, y));
        scene->credits->setVisible(false);
        frame();
        int letters = 0, notSnow = 0;
        // The index i runs on across the rows in the order in which shown was filled, so the same
        // pixel is compared before and after hiding the line.
        for (int y = top, i = 0; y < bottom; ++y)
            for (int x = left; x < right; ++x, ++i) {
                const uint32_t under = backend().pixel(x, y);
                if (under == shown[static_cast<size_t>(i)]) continue;
                ++letters;
                const int darkest = std::min({(under >> 16) & 0xFF, (under >> 8) & 0xFF, under & 0xFF});
                // Snow is bright in all three channels, so the darkest one decides: a pixel with
                // 240, 232 and 208 counts as camp, because 208 is below 225.
                if (darkest < 225) ++notSnow;
            }
        // Without this check a line that was not drawn would pass, as no pixel would change and
        // notSnow would stay 0.
        EXPECT_GT(letters, 1000) << "the line was drawn";
        EXPECT_EQ(notSnow, 0) << "pixels of the camp under the credits' letters";
        scene->parent()->removeChild(scene);
    }
}

TEST_F(InputSceneTest, TheRootShowsTheNameScreenOneSecondAfterStartUp) {
    auto root = Main::start(loop().stage());
    EXPECT_EQ(stage().scaleMode(), platform::Stage::NO_SCALE);
    EXPECT_EQ(stage().align(), "TL");
    // The two waits lie on either side of the second: nothing at 900 ms, the name screen by 1100
    // ms.
    wait(900);
    EXPECT_EQ(stage().numChildren(), 0) << "the stage stays empty until then";
    wait(200);
    ASSERT_EQ(stage().numChildren(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<InputScene>(stage().getChildAt(0)), nullptr);
    // The shorter side sets the scale: 640 / 768 is about 0.833.
    EXPECT_GT(vornui::VornUI::scale(), 0.8);
    EXPECT_LT(vornui::VornUI::scale(), 0.9) << "640 of a 768 design height";
}

}  // namespace
