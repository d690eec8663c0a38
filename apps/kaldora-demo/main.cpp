// kaldora-demo: a window on the sdl backend with one button and one text
// field, for trying the window and input by hand and for the Xvfb smoke
// test. It reports what happens as lines on standard output:
//   ready W H RENDERER   the first frame is on screen (window pixels)
//   click N              the button was clicked, N times so far
//   change TEXT          the field's text after a user edit
//   key CODE             a key went down (the runtime key code)
//   resize W H           the stage took a new size
//   bye                  the loop ended (window closed, Back key)
// With --headless --script FILE it runs without a window on the virtual
// clock and takes its input from the script (docs/input-script.md).

#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DemoScene.hpp"
#include "platform/backends/Backend.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/backends/SdlBackend.hpp"
#include "platform/display/RenderCache.hpp"
#include "platform/display/Stage.hpp"
#include "platform/backends/WindowOptions.hpp"

namespace {

constexpr int EXIT_USAGE = 2;

const char* const USAGE =
    "Usage: kaldora-demo [--size WxH] [--fullscreen] [--headless --script FILE] [--help]\n"
    "\n"
    "A window with a button and a text field. Click the button, type into\n"
    "the field; each change is printed as a line. The mouse's back button\n"
    "(or the device's Back key) and closing the window end it.\n"
    "\n"
    "  --headless --script FILE  no window: replay the input script FILE on\n"
    "                            the virtual clock (see docs/input-script.md)\n"
    "\n";

// Replays a script on the headless backend; the scene reports as usual.
int runScript(const std::string& path, const platform::WindowOptions& window) {
    platform::InputScript script = platform::InputScript::load(path);
    platform::MainLoop loop(std::make_unique<platform::HeadlessBackend>(), window.width, window.height);
    demo::DemoScene scene(*loop.stage(), std::cout);
    platform::InputScriptResult result = platform::playInputScript(loop, script);
    for (const auto& error : result.errors) std::cerr << "kaldora-demo: " << error << '\n';
    std::cout << "bye" << std::endl;
    return result.errors.empty() ? 0 : 1;
}

int run(std::vector<std::string> args) {
    platform::SdlBackend::Options options;
    options.title = "Kaldora demo";
    try {
        options.window = platform::readWindowOptions(args);
    } catch (const std::invalid_argument& e) {
        std::cerr << "kaldora-demo: " << e.what() << " (see --help)\n";
        return EXIT_USAGE;
    }
    for (const auto& warning : options.window.warnings) std::cerr << "kaldora-demo: " << warning << '\n';
    bool headless = false;
    std::string scriptPath;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--headless") {
            headless = true;
            continue;
        }
        if (arg == "--script" && i + 1 < args.size()) {
            scriptPath = args[++i];
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::cout << USAGE << platform::WINDOW_OPTIONS_HELP << platform::RENDERER_OPTION_HELP
                      << platform::RENDER_CACHE_HELP;
            return 0;
        }
        std::cerr << "kaldora-demo: unknown argument \"" << arg << "\" (see --help)\n";
        return EXIT_USAGE;
    }

    if (headless != !scriptPath.empty()) {
        std::cerr << "kaldora-demo: --headless and --script FILE go together (see --help)\n";
        return EXIT_USAGE;
    }
    if (headless) return runScript(scriptPath, options.window);

    auto backend = std::make_unique<platform::SdlBackend>(options);
    const std::string rendererName = backend->rendererName();
    platform::MainLoop loop(std::move(backend), options.window.width, options.window.height);
    demo::DemoScene scene(*loop.stage(), std::cout);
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
