/*
 * Assembles a page from three groups of controls: makeControlsPage sets the background, then three
 * helpers fill the page with labels, text controls and buttons. Positions and sizes come from
 * ControlsLayout in design units; place scales the positions, while sizes are multiplied by
 * VornUI::scale() where they are set. The scale is read only while the page is being built. User
 * actions reach the log through lambdas that capture it by reference.
 */
#include "ControlsPage.hpp"

#include "GalleryParts.hpp"

#include <array>
#include <memory>
#include <string>

#include "platform/core/Callback.hpp"
#include "platform/pixels/Geometry.hpp"
#include "platform/display/Shape.hpp"
#include "vornui/VornUI.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Label.hpp"
#include "vornui/components/TextArea.hpp"
#include "vornui/components/TextInput.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace demo {

namespace {

using platform::Callback;
using platform::make;
using platform::Value;
using vornui::VornUI;
using vornui::components::Button;
using vornui::components::Label;
using vornui::components::Page;
using vornui::components::TextArea;
using vornui::components::TextInput;
using L = ControlsLayout;

// Both arrays run row by row through a 3 × 3 grid and are paired by index, so an entry moved in
// one must move in the other.
const std::array<const char*, 9> ALIGNMENTS = {"TL", "T", "TR", "L", "C", "R", "BL", "B", "BR"};
const std::array<const char*, 9> ALIGNMENT_NAMES = {"左上", "上", "右上", "左", "中", "右", "左下", "下", "右下"};

// A flat background the page's resize stretches to the page.
std::shared_ptr<platform::Shape> background() {
    auto shape = flatSkin(L::BACKGROUND);
    // The grid covers 10 to 90 of flatSkin's 100 × 100 rectangle, leaving a 10-unit margin on each
    // side.
    shape->setScale9Grid(make<platform::Rectangle>(10, 10, 80, 80));
    return shape;
}

// Applies the scale itself, so callers must pass design units; a number already scaled would be
// multiplied twice.
void place(vornui::components::Container& c, double left, double top) {
    const double s = VornUI::scale();
    c.setLeft(left * s);
    c.setTop(top * s);
}

void addAlignedLabels(Page& page) {
    const double s = VornUI::scale();
    for (size_t i = 0; i < ALIGNMENTS.size(); ++i) {
        auto label = make<Label>(std::string(ALIGNMENT_NAMES[i]) + " " + ALIGNMENTS[i]);
        label->setSize(L::LABEL_WIDTH * s, L::LABEL_HEIGHT * s);
        label->setAlign(ALIGNMENTS[i]);
        // The box shows as white so the alignment can be seen in it.
        label->bgSkin()->setVisible(true);
        // For i = 5 ("R") this gives column 2, row 1: left 40 + 2 × 212 = 464 and top 30 + 1 × 102
        // = 132, in design units.
        const double col = static_cast<double>(i % 3), row = static_cast<double>(i / 3);
        place(*label, L::LABEL_LEFT + col * (L::LABEL_WIDTH + L::LABEL_GAP),
              L::LABEL_TOP + row * (L::LABEL_HEIGHT + L::LABEL_GAP));
        page.addElement(label);
    }
}

void addTextControls(Page& page, std::ostream& log) {
    const double s = VornUI::scale();
    auto caption = make<Label>("名字（最多10个字）");
    caption->setAutoSize(true);
    place(*caption, L::INPUT_LEFT, L::CAPTION_TOP);
    page.addElement(caption);

    auto input = make<TextInput>("");
    input->setWidth(L::INPUT_WIDTH * s);
    input->textField->setMaxChars(L::MAX_NAME_CHARS);
    place(*input, L::INPUT_LEFT, L::INPUT_TOP);
    std::weak_ptr<TextInput> weak = input;
    input->addEventListener("change", Callback::lambda([&log, weak](const std::shared_ptr<platform::Event>& e) {
                                // The text travels in the event's data; an event of another type,
                                // or one with null data, writes no line.
                                auto ui = std::dynamic_pointer_cast<vornui::events::VornUIEvent>(e);
                                if (ui && !ui->data.isNullish()) log << "controls change " << ui->data.toString() << std::endl;
                            }));
    page.addElement(input);

    auto area = make<TextArea>(
        "冬天有十四天。白天和夜里各做一件事：打猎、捡柴火、休息，或者在夜里把食物藏进自己的房子。"
        "Lines wrap at the width of the field and scroll inside it.");
    area->setSize(L::AREA_WIDTH * s, L::AREA_HEIGHT * s);
    area->setFontSize(22 * s);
    place(*area, L::AREA_LEFT, L::AREA_TOP);
    page.addElement(area);
}

// Column 2 starts at 40 + 2 × 230 = 500 design units and ends at 700. The button comes back
// already on the page, so callers only attach its behaviour.
std::shared_ptr<Button> buttonAt(Page& page, const char* text, int column) {
    const double s = VornUI::scale();
    auto button = make<Button>(text);
    button->setSize(L::BUTTON_WIDTH * s, L::BUTTON_HEIGHT * s);
    place(*button, L::BUTTON_LEFT + column * L::BUTTON_GAP, L::BUTTON_TOP);
    page.addElement(button);
    return button;
}

void addButtons(Page& page, std::ostream& log) {
    // The count is shared with the handler because it must outlive this function; it is
    // incremented before printing, so the first click logs 1.
    auto clicks = std::make_shared<int>(0);
    buttonAt(page, "开始求生", 0)->clickHandler =
        Callback::lambda([&log, clicks]() { log << "controls click " << ++*clicks << std::endl; });

    auto toggle = buttonAt(page, "切换 Toggle", 1);
    toggle->setToggle(true);
    // A shared pointer captured here would let the button's own listener keep the button alive, so
    // the lambda holds a weak one and locks it per event.
    std::weak_ptr<Button> weak = toggle;
    toggle->addEventListener(vornui::events::VornUIEvent::CHANGE, Callback::lambda([&log, weak]() {
                                 if (auto b = weak.lock()) log << "controls toggle " << (b->selected() ? "on" : "off") << std::endl;
                             }));

    auto disabled = buttonAt(page, "禁用", 2);
    // A line from this handler would show that a click got past setDisabled.
    disabled->clickHandler = Callback::lambda([&log]() { log << "controls click on a disabled button" << std::endl; });
    disabled->setDisabled(true);
}

}  // namespace

std::shared_ptr<Page> makeControlsPage(std::ostream& log) {
    auto page = make<Page>();
    page->setBgSkin(background());
    addAlignedLabels(*page);
    addTextControls(*page, log);
    addButtons(*page, log);
    return page;
}

}  // namespace demo
