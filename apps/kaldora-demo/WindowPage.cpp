#include "DemoScene.hpp"

#include "platform/core/Event.hpp"
#include "platform/input/KeyboardEvent.hpp"
#include "platform/input/MouseEvent.hpp"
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

}  // namespace

DemoScene::DemoScene(Stage& stage, std::ostream& log) : log_(log) {
    stage.setScaleMode(Stage::NO_SCALE);
    stage.setAlign("TL");
    stage.setColor(DemoLayout::BACKGROUND);
    buildButton(stage);
    buildField(stage);
    listen(stage);
}

void DemoScene::buildButton(Stage& stage) {
    button_ = make<Sprite>();
    button_->setButtonMode(true);
    button_->setX(DemoLayout::BUTTON_X);
    button_->setY(DemoLayout::BUTTON_Y);
    paintButton(DemoLayout::BUTTON_IDLE);
    buttonLabel_ = make<TextField>();
    buttonLabel_->setDefaultTextFormat(format(28, 0xFFFFFF));
    buttonLabel_->setText("Click me");
    buttonLabel_->setAutoSize("left");
    buttonLabel_->setSelectable(false);
    // The label is the button's face; the click belongs to the button.
    buttonLabel_->setMouseEnabled(false);
    buttonLabel_->setX(24);
    buttonLabel_->setY(20);
    button_->addChild(buttonLabel_);
    button_->addEventListener(MouseEvent::CLICK, Callback::lambda([this] {
        ++clicks_;
        paintButton(DemoLayout::BUTTON_CLICKED);
        buttonLabel_->setText("Clicked " + std::to_string(clicks_));
        log_ << "click " << clicks_ << std::endl;
    }));
    stage.addChild(button_);
}

void DemoScene::paintButton(uint32_t color) {
    auto& g = *button_->graphics();
    g.clear();
    g.beginFill(color);
    g.drawRoundRect(0, 0, DemoLayout::BUTTON_WIDTH, DemoLayout::BUTTON_HEIGHT, 16, 16);
    g.endFill();
}

void DemoScene::buildField(Stage& stage) {
    field_ = make<TextField>();
    field_->setType(TextField::INPUT);
    field_->setDefaultTextFormat(format(28, 0x000000));
    field_->setBackground(true);
    field_->setBorder(true);
    field_->setMaxChars(24);
    field_->setX(DemoLayout::FIELD_X);
    field_->setY(DemoLayout::FIELD_Y);
    field_->setWidth(DemoLayout::FIELD_WIDTH);
    field_->setHeight(DemoLayout::FIELD_HEIGHT);
    field_->addEventListener(Event::CHANGE, Callback::lambda([this] { log_ << "change " << field_->text() << std::endl; }));
    stage.addChild(field_);
}

void DemoScene::listen(Stage& stage) {
    stage.addEventListener(KeyboardEvent::KEY_DOWN, Callback::lambda([this](const std::shared_ptr<Event>& e) {
        if (auto key = std::dynamic_pointer_cast<KeyboardEvent>(e)) log_ << "key " << key->keyCode() << std::endl;
    }));
    auto* s = &stage;
    stage.addEventListener(Event::RESIZE, Callback::lambda([this, s] {
        log_ << "resize " << s->stageWidth() << ' ' << s->stageHeight() << std::endl;
    }));
}

}  // namespace demo
