// kaldora-demo: a gallery of the toolkit on the sdl backend, for trying the
// window, input and controls by hand and for the Xvfb smoke test. Its first
// page holds a plain button and a text field. It reports what happens as
// lines on standard output:
//   ready W H RENDERER   the first frame is on screen (window pixels)
//   page ID              a page of the gallery is shown
//   click N              the first page's button was clicked, N times so far
//   change TEXT          the first page's field after a user edit
//   key CODE             a key went down (the runtime key code)
//   resize W H           the stage took a new size
//   bye                  the loop ended (window closed, Back key)
// The other pages report lines of their own (see their headers).
// With --headless --script FILE it runs without a window on the virtual
// clock and takes its input from the script (docs/input-script.md).

#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Gallery.hpp"
#include "GalleryPages.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "platform/backends/InputScript.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/backends/SdlBackend.hpp"
#include "platform/display/RenderCache.hpp"
#include "platform/display/Stage.hpp"
#include "platform/backends/WindowOptions.hpp"
#include "platform/core/CommandLine.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/managers/BackManager.hpp"
#include "vornui/utils/ScaleMethod.hpp"

namespace {

constexpr int EXIT_USAGE = 2;

const char* const DESCRIPTION =
    "A gallery of the toolkit: choose a page with the tabs at the top right.\n"
    "The first page has a button and a text field; what happens on each page\n"
    "is printed as lines. The mouse's back button (or the device's Back key)\n"
    "and closing the window end it.\n";

// The ids of the gallery's pages, for --help and errors.
std::string pageIds() {
    std::string ids;
    for (const auto& page : demo::galleryPages()) ids += (ids.empty() ? "" : ", ") + page.id;
    return ids;
}

// The toolkit on the stage, scaled as the game is, and the gallery on it.
std::unique_ptr<demo::Gallery> openGallery(platform::MainLoop& loop, const std::string& pageId) {
    auto& stage = *loop.stage();
    stage.setScaleMode(platform::Stage::NO_SCALE);
    stage.setAlign("TL");
    vornui::VornUI::init(loop.stage(), std::make_shared<vornui::VornTheme>(vornui::utils::ScaleMethod::MIN_LENGTH));
    auto gallery = std::make_unique<demo::Gallery>(loop.stage(), std::cout);
    gallery->show(pageId);
    return gallery;
}

// Replays a script on the headless backend; the scene reports as usual.
int runScript(const std::string& path, const platform::WindowOptions& window, const std::string& pageId) {
    platform::InputScript script = platform::InputScript::load(path);
    platform::MainLoop loop(std::make_unique<platform::HeadlessBackend>(), window.width, window.height);
    auto gallery = openGallery(loop, pageId);
    platform::InputScriptResult result = platform::playInputScript(loop, script);
    for (const auto& error : result.errors) std::cerr << "kaldora-demo: " << error << '\n';
    gallery.reset();
    std::cout << "bye" << std::endl;
    return result.errors.empty() ? 0 : 1;
}

int run(const std::vector<std::string>& args) {
    platform::SdlBackend::Options options;
    options.title = "Kaldora demo";
    bool headless = false;
    std::string scriptPath;
    std::string pageId = demo::galleryPages().front().id;
    platform::CommandLine line("kaldora-demo", DESCRIPTION);
    platform::addWindowOptions(line, options.window);
    line.option("--page", "ID", "", "start on that page (default: the first one)",
                [&](const std::string& id) { pageId = id; });
    line.toggle("--headless", "", "no window: replay the script of --script on the virtual clock",
                [&](bool on) { headless = on; });
    line.option("--script", "FILE", "", "the input script for --headless (see docs/input-script.md)",
                [&](const std::string& path) { scriptPath = path; });
    line.footer(std::string("Pages: ") + pageIds() + "\n\n" + platform::RENDERER_OPTION_HELP + platform::RENDER_CACHE_HELP);
    try {
        if (!line.parse(args, platform::processEnvironment())) {
            std::cout << line.help();
            return 0;
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << "kaldora-demo: " << e.what() << " (see --help)\n";
        return EXIT_USAGE;
    }
    for (const auto& warning : options.window.warnings) std::cerr << "kaldora-demo: " << warning << '\n';

    if (headless != !scriptPath.empty()) {
        std::cerr << "kaldora-demo: --headless and --script FILE go together (see --help)\n";
        return EXIT_USAGE;
    }
    bool known = false;
    for (const auto& page : demo::galleryPages()) known = known || page.id == pageId;
    if (!known) {
        std::cerr << "kaldora-demo: no page \"" << pageId << "\" (pages: " << pageIds() << ")\n";
        return EXIT_USAGE;
    }
    if (headless) return runScript(scriptPath, options.window, pageId);

    auto backend = std::make_unique<platform::SdlBackend>(options);
    const std::string rendererName = backend->rendererName();
    platform::MainLoop loop(std::move(backend), options.window.width, options.window.height);
    auto gallery = openGallery(loop, pageId);
    // The toolkit takes the Back key; here it leaves, as the window's close.
    auto token = platform::makeLifetimeToken();
    vornui::managers::BackManager::regFun(platform::Callback::lambda(token, 1, [&loop] { loop.quit(); }));
    // Pollers run at the start of a turn: the first one after a frame
    // follows its presentation.
    uint64_t readyPoller = 0;
    readyPoller = loop.addPoller([&] {
        if (loop.frameCount() == 0) return;
        std::cout << "ready " << loop.stage()->windowWidth() << ' ' << loop.stage()->windowHeight() << ' '
                  << rendererName << std::endl;
        loop.removePoller(readyPoller);
    });
    loop.run();
    gallery.reset();
    std::cout << "bye" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "kaldora-demo: " << e.what() << '\n';
        return 1;
    }
}
