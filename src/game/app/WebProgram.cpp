#include "game/app/WebProgram.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "game/Main.hpp"
#include "game/app/Options.hpp"
#include "game/app/Program.hpp"
#include "game/app/Transcript.hpp"
#include "platform/backends/WebBackend.hpp"
#include "platform/loop/MainLoop.hpp"

namespace app {

int runWebProgram(const std::vector<std::string>& args) {
    Options o;
    try {
        o = readOptions(args, [](const char* name) -> const char* { return std::getenv(name); });
    } catch (const UsageError& e) {
        std::cerr << "kaldora: " << e.what() << '\n';
        return EXIT_USAGE;
    }
    for (const auto& warning : o.window.warnings) std::cerr << "kaldora: " << warning << '\n';
    auto loop = std::make_unique<platform::MainLoop>(std::make_unique<platform::WebBackend>(), o.window.width,
                                                     o.window.height);
    // Into the loop's runtime.
    applyOptions(o);
    if (!o.transcript.empty() && !Transcript::open(o.transcript))
        std::cerr << "kaldora: cannot write the transcript " << o.transcript << '\n';
    // The root lives as long as the page, as the loop does.
    static std::shared_ptr<Main> root = Main::start(loop->stage());
    // The page learns when the name screen is on the canvas (its time since
    // the navigation began).
    auto* shown = loop.get();
    auto poller = std::make_shared<uint64_t>(0);
    *poller = shown->addPoller([shown, poller] {
        if (!root->initialized() || !shown->frameSurface()) return;
        EM_ASM({ Module.kaldoraNameScreenAt = performance.now(); });
        shown->removePoller(*poller);
    });
    platform::WebBackend::run(std::move(loop));
    return 0;
}

}  // namespace app
