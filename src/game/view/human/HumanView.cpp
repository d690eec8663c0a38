/*
 * Presents one tribe member as a bobbing picture with a name above it and a speech line that hides
 * itself. The TribeMember holds the name and whether the member lives; the HumanModel holds the
 * position that moveTo animates. Each update advances the bob, or, once the member is dead, swaps
 * the picture for the grave and stops bobbing.
 */
#include "game/view/human/HumanView.hpp"

#include "game/model/RandomStreams.hpp"
#include "game/view/Pictures.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/loop/Tween.hpp"

namespace view::human {

const platform::ClassRecord& HumanView::staticClass() {
    static const auto& r = platform::ClassBuilder<HumanView>("view.human::HumanView")
                               .base<DynamicEntityView>()
                               .property("playerName", &HumanView::playerName, &HumanView::setPlayerName)
                               .field("currentTime", &HumanView::currentTime)
                               .field("jumpTime", &HumanView::jumpTime)
                               .method("moveTo", &HumanView::moveTo)
                               .method("shutup", &HumanView::shutup)
                               .constructor([](const platform::Args& a) {
                                   return platform::make<HumanView>(a.get<std::string>(0, ""),
                                                                    a.get<std::string>(1, ""));
                               })
                               .build();
    return r;
}

namespace {

// A centred caption in the member's own coordinates. The play field is
// scaled with the game layer, so these sizes are not the toolkit's scale.
std::shared_ptr<vornui::components::Label> caption(double x, double y) {
    auto label = platform::make<vornui::components::Label>(std::string());
    label->setX(x);
    label->setY(y);
    label->setAlign("C");
    label->setColor(0x000000);
    label->setFontSize(18);
    return label;
}

}  // namespace

HumanView::HumanView(platform::ConstructKey key, std::shared_ptr<model::TribeMember> member)
    : DynamicEntityView(key), _member(member ? std::move(member) : std::make_shared<model::TribeMember>()) {}

HumanView::HumanView(platform::ConstructKey key, std::string playerName, std::string actions)
    : DynamicEntityView(key), _member(std::make_shared<model::TribeMember>(std::move(playerName), actions)) {}

void HumanView::createData() {
    _skin = Pictures::centred(Pictures::man(), SCALE);
    graveBmd = Pictures::grave();
    _model = std::make_shared<vornWorld::entity::creature::HumanModel>();
    // A random starting point in the cycle keeps members created together from bobbing in step.
    currentTime = model::displayRandom() * JUMP_TIME;
    // Starting at -60 with a width of 120 centres the name on the member's origin.
    nameTf = caption(-60, -70);
    nameTf->setWidth(120);
    speakLabel = caption(-100, -60);
    speakLabel->setVisible(false);
}

void HumanView::createView() {
    EntityView::createView();
    // Speech goes in before the name, so the name is drawn over it where they overlap.
    addChild(speakLabel);
    addChild(nameTf);
    setSkinPivot(0, 0);
}

void HumanView::afterConstruct() {
    DynamicEntityView::afterConstruct();
    // Has to wait for the base class, since setPlayerName writes to nameTf, which createData
    // makes.
    setPlayerName(_member->playerName());
}

std::shared_ptr<vornWorld::entity::creature::HumanModel> HumanView::humanModel() const {
    // The cast is unchecked and relies on _model still being the HumanModel that createData put
    // there; a model of another type would break it.
    return std::static_pointer_cast<vornWorld::entity::creature::HumanModel>(_model);
}

// Writes the name to the member and the caption together, so the two stay equal.
void HumanView::setPlayerName(const std::string& name) {
    _member->setPlayerName(name);
    nameTf->setText(platform::Value(name));
}

void HumanView::update(double deltaTime) {
    DynamicEntityView::update(deltaTime);
    if (!_member->isAlive()) {
        showGrave();
        return;
    }
    currentTime += deltaTime;
    // The offset rises for half of jumpTime and falls for the other half. With a jumpTime of 0.4
    // it is 0.1 at 0.1, peaks at 0.2 and is 0.1 again at 0.3; from 0.4 on the cycle restarts at
    // zero and drops any time left over.
    if (currentTime < jumpTime / 2) {
        _bobOffset = currentTime;
    } else if (currentTime < jumpTime) {
        _bobOffset = jumpTime - currentTime;
    } else {
        currentTime = 0;
        _bobOffset = 0;
    }
    placeSkin();
}

void HumanView::placeSkin() {
    _skin->setX(-_skin->width() / 2);
    // Computed from the centred position each time, not added to the last one, so the bob cannot
    // drift.
    _skin->setY(-_skin->height() / 2 + BOB_DEPTH * _bobOffset);
}

void HumanView::showGrave() {
    // A dead member's update calls this every frame, so the check limits the swap to the first.
    if (showsGrave()) return;
    _skin->setBitmapData(graveBmd);
}

void HumanView::moveTo(double x, double y) {
    // The tween moves the model's position, not the view's. The time is fixed, so a longer way
    // means a faster walk.
    platform::Tweens::to(_model->position(), WALK_SECONDS, {.properties = {{"x", x}, {"y", y}}});
}

void HumanView::speak(std::string_view content, double duration) {
    speakLabel->setText(platform::Value(content));
    speakLabel->setVisible(true);
    // Cancels the timer of an earlier line, which would otherwise hide the new one too soon.
    platform::clearTimeout(_shutupTimer);
    _shutupTimer = platform::setTimeout(platform::Callback::bind(self<HumanView>(), &HumanView::shutup),
                                        duration * 1000);
}

// Serves as the timer's callback and can also be called directly to end a line early, which is why
// it cancels the timer too.
void HumanView::shutup() {
    platform::clearTimeout(_shutupTimer);
    _shutupTimer = 0;
    speakLabel->setVisible(false);
}

// The argument is ignored: any hit gets the same line, shown for speak's default duration.
void HumanView::hit(const platform::Value&) { speak("hey man!"); }

}  // namespace view::human
