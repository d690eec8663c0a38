// A small window on the first toolkit generation: a label, a text input, a
// button that adds the input's text to a list, and the list.
//
//   toolkit-window                          a window (SDL)
//   toolkit-window --screenshot FILE.png    no window: one frame as PNG

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "platform/backends/HeadlessBackend.hpp"
#include "platform/backends/SdlBackend.hpp"
#include "platform/core/Callback.hpp"
#include "platform/core/Containers.hpp"
#include "platform/display/Stage.hpp"
#include "platform/loop/MainLoop.hpp"
#include "vornui/VornTheme.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/List.hpp"
#include "vornui/components/TextInput.hpp"
#include "vornui/data/ListCollection.hpp"
#include "vornui/utils/ScaleMethod.hpp"

namespace {

using platform::make;
using vornui::VornUI;
using vornui::components::Button;
using vornui::components::Container;
using vornui::components::Label;
using vornui::components::List;
using vornui::components::TextInput;

constexpr int WIDTH = 800, HEIGHT = 600;
constexpr uint32_t BACKGROUND = 0xDDE3EA;  // the input's white box shows on it

// Places a control in design units (the theme scales them to the stage).
template <class C>
std::shared_ptr<C> at(std::shared_ptr<C> control, double left, double top, double width, double height) {
    // Position and size take the same factor: at a scale of 0.5 the title's 40, 30, 600, 60 become
    // 20, 15, 300, 30.
    const double s = VornUI::scale();
    control->setLeft(left * s);
    control->setTop(top * s);
    control->setSize(width * s, height * s);
    return control;
}

// The controls on a container that fills the stage; it keeps them.
std::shared_ptr<Container> buildWindow() {
    auto window = make<Container>();
    window->setLeft(0), window->setTop(0), window->setRight(0), window->setBottom(0);

    auto title = at(make<Label>("你的部落"), 40, 30, 600, 60);
    auto name = at(make<TextInput>("阿土"), 40, 110, 420, 70);
    auto add = at(make<Button>("加入"), 490, 110, 200, 70);
    auto members = platform::makeArray();
    for (const char* member : {"石头", "远古"}) members->push(platform::Value(member));
    auto list = at(make<List>(platform::Value(members)), 40, 210, 650, 440);
    // The cell size does not pass through at(), so its 70 design units are scaled here by hand.
    list->setCellSize(70 * VornUI::scale());

    // The button stores the handler, so strong pointers in it would keep the input and the list
    // alive as long as the button. With weak ones the container stays their keeper.
    std::weak_ptr<TextInput> weakName = name;
    std::weak_ptr<List> weakList = list;
    add->clickHandler = platform::Callback::lambda([weakName, weakList] {
        auto n = weakName.lock();
        auto l = weakList.lock();
        // An empty input adds nothing, and a click after either control is gone does nothing.
        // Repeated names are not looked for here.
        if (n && l && !n->text().empty()) l->items()->push(platform::Value(n->text()));
    });
    // The braces need one element type, so each control is converted to its Container base first.
    for (const auto& control : {std::shared_ptr<Container>(title), std::shared_ptr<Container>(name),
                                std::shared_ptr<Container>(add), std::shared_ptr<Container>(list)})
        window->addChild(control);
    return window;
}

std::shared_ptr<Container> start(platform::MainLoop& loop) {
    loop.stage()->setScaleMode(platform::Stage::NO_SCALE);
    loop.stage()->setAlign("TL");
    loop.stage()->setColor(BACKGROUND);
    // Must come before buildWindow(), which reads the theme's scale for each position and size.
    VornUI::init(loop.stage(), std::make_shared<vornui::VornTheme>(vornui::utils::ScaleMethod::MIN_LENGTH));
    auto window = buildWindow();
    loop.stage()->addChild(window);
    return window;
}

int screenshot(const std::string& path) {
    auto backend = std::make_unique<platform::HeadlessBackend>();
    // Taken before the move: moving the unique_ptr hands over ownership but leaves the backend
    // where it is, so the reference holds while `loop` lives.
    const platform::HeadlessBackend& shown = *backend;
    platform::MainLoop loop(std::move(backend), WIDTH, HEIGHT);
    // Not read again, but it holds the container until the function returns. Declared after
    // `loop`, it is released before it.
    auto window = start(loop);
    loop.step(1);
    loop.runFrame();
    if (!shown.writePng(path)) {
        std::cerr << "toolkit-window: cannot write " << path << '\n';
        return 1;
    }
    return 0;
}

int windowed() {
    platform::SdlBackend::Options options;
    options.title = "Toolkit window";
    options.window.width = WIDTH;
    options.window.height = HEIGHT;
    platform::MainLoop loop(std::make_unique<platform::SdlBackend>(options), WIDTH, HEIGHT);
    auto window = start(loop);
    loop.run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string flag = argc > 1 ? argv[1] : "";
    int status = 0;
    // Exit codes are 0 for success, 1 for a picture that could not be written and 2 for wrong
    // usage. `--screenshot` without a file gives argc 2, which is wrong usage too.
    if (argc == 3 && flag == "--screenshot") {
        status = screenshot(argv[2]);
    } else if (argc == 1) {
        status = windowed();
    } else {
        std::cerr << "usage: toolkit-window [--screenshot FILE.png]\n";
        return 2;
    }
    return status;
}
