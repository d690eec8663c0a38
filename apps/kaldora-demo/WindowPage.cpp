/*
 * Builds a page with a button and an input field, each wired to write a line to the caller's
 * stream. makeWindowPage takes the finished controls from makeButton and makeField and adds them
 * to the page, with positions and colours read from DemoLayout. The listeners hold the log by
 * reference, so the stream must outlive the page. They hold the controls weakly: a control whose
 * own listener held it strongly would never be freed.
 */
#include "WindowPage.hpp"

#include <string>

#include "platform/core/Event.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/text/TextField.hpp"
#include "platform/text/TextFormat.hpp"

namespace demo {

using namespace platform;

namespace {

std::shared_ptr<TextFormat> format(double size, uint32_t color) {
    auto f = make<TextFormat>();
    f->size = size;
    f->color = color;
    return f;
}

// Clears the old shape first, so that the repaint on a click replaces the idle face instead of
// piling a second one on it.
void paintButton(Sprite& button, uint32_t color) {
    auto& g = *button.graphics();
    g.clear();
    g.beginFill(color);
    g.drawRoundRect(0, 0, DemoLayout::BUTTON_WIDTH, DemoLayout::BUTTON_HEIGHT, 16, 16);
    g.endFill();
}

std::shared_ptr<Sprite> makeButton(std::ostream& log) {
    auto button = make<Sprite>();
    button->setButtonMode(true);
    button->setX(DemoLayout::BUTTON_X);
    button->setY(DemoLayout::BUTTON_Y);
    paintButton(*button, DemoLayout::BUTTON_IDLE);
    auto label = make<TextField>();
    label->setDefaultTextFormat(format(28, 0xFFFFFF));
    label->setText("Click me");
    label->setAutoSize("left");
    label->setSelectable(false);
    // The label is the button's face; the click belongs to the button.
    label->setMouseEnabled(false);
    label->setX(24);
    label->setY(20);
    button->addChild(label);
    // Shared so that the lambda, whose own copies are const, can still count. It starts at 0 and
    // rises before use, so the first click logs "click 1".
    auto clicks = std::make_shared<int>(0);
    std::weak_ptr<Sprite> weakButton = button;
    std::weak_ptr<TextField> weakLabel = label;
    button->addEventListener(MouseEvent::CLICK, Callback::lambda([&log, clicks, weakButton, weakLabel] {
        auto b = weakButton.lock();
        auto l = weakLabel.lock();
        if (!b || !l) return;
        ++*clicks;
        paintButton(*b, DemoLayout::BUTTON_CLICKED);
        l->setText("Clicked " + std::to_string(*clicks));
        log << "click " << *clicks << std::endl;
    }));
    return button;
}

std::shared_ptr<TextField> makeField(std::ostream& log) {
    auto field = make<TextField>();
    field->setType(TextField::INPUT);
    field->setDefaultTextFormat(format(28, 0x000000));
    field->setBackground(true);
    field->setBorder(true);
    field->setMaxChars(24);
    field->setX(DemoLayout::FIELD_X);
    field->setY(DemoLayout::FIELD_Y);
    field->setWidth(DemoLayout::FIELD_WIDTH);
    field->setHeight(DemoLayout::FIELD_HEIGHT);
    std::weak_ptr<TextField> weak = field;
    field->addEventListener(Event::CHANGE, Callback::lambda([&log, weak] {
        if (auto f = weak.lock()) log << "change " << f->text() << std::endl;
    }));
    return field;
}

}  // namespace

std::shared_ptr<vornui::components::Page> makeWindowPage(std::ostream& log) {
    auto page = make<vornui::components::Page>();
    page->addChild(makeButton(log));
    page->addChild(makeField(log));
    return page;
}

}  // namespace demo
