#include "vornui/managers/RenderManager.hpp"

#include <utility>

#include "platform/core/ErrorBoundary.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace vornui::managers {

using platform::Callback;
using platform::Event;

RenderManager::RenderManager() : ownTarget_(platform::make<platform::Sprite>()), target_(ownTarget_) {
    // Short bucket chains: every setter of every component looks here.
    slots_.max_load_factor(0.5f);
}

RenderManager::~RenderManager() { unsubscribe(); }

namespace {
// Enough for the records of a busy pass; beyond it nodes are freed.
constexpr size_t SPARE_NODES = 1024;
}  // namespace

RenderManager::Record* RenderManager::find(const Callback& method) {
    return const_cast<Record*>(std::as_const(*this).find(method));
}

const RenderManager::Record* RenderManager::find(const Callback& method) const {
    auto it = slots_.find(method);
    return it == slots_.end() ? nullptr : &*it;
}

RenderManager::Record& RenderManager::recordOf(const Callback& method) {
    if (Record* record = find(method)) return *record;
    if (spareNodes_.empty()) return *slots_.emplace(method, Slot{}).first;
    Slots::node_type node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    node.key() = method;
    node.mapped() = Slot{};
    return *slots_.insert(std::move(node)).position;
}

bool RenderManager::isPending(const Callback& method) const {
    const Record* record = find(method);
    return record && record->second.pending;
}

void RenderManager::callLater(const Callback& method, Arguments args) {
    Record& record = recordOf(method);
    Slot& slot = record.second;
    if (slot.pending) return;
    slot.pending = true;
    slot.args = std::move(args);
    ++pendingCount_;
    ++slot.queued;
    handlers_.push_back(&record);
    invalidate();
}

void RenderManager::run(Record& record) {
    Slot& slot = record.second;
    slot.pending = false;
    --pendingCount_;
    Arguments args = std::move(slot.args);
    slot.args.clear();
    // Held while it runs: a pass started inside the call must not forget it.
    ++slot.running;
    platform::guarded("deferred call", [&] { record.first(std::span<const platform::Value>(args)); });
    --slot.running;
    forgetIfIdle(record);
}

void RenderManager::forgetIfIdle(Record& record) {
    const Slot& slot = record.second;
    if (slot.pending || slot.queued > 0 || slot.running > 0) return;
    Slots::node_type node = slots_.extract(record.first);
    if (spareNodes_.size() >= SPARE_NODES) return;
    node.key() = Callback();  // holds its object's memory otherwise
    spareNodes_.push_back(std::move(node));
}

void RenderManager::exeCallLater(const Callback& method) {
    Record* record = find(method);
    if (record && record->second.pending) run(*record);
}

void RenderManager::clearCallLater(const Callback& method) {
    Record* record = find(method);
    if (!record || !record->second.pending) return;
    record->second.pending = false;
    record->second.args.clear();
    --pendingCount_;
    forgetIfIdle(*record);
}

void RenderManager::renderAll() {
    while (!handlers_.empty()) {
        Record& record = *handlers_.front();
        handlers_.pop_front();
        --record.second.queued;
        if (record.second.pending)
            run(record);
        else
            forgetIfIdle(record);
    }
}

std::shared_ptr<platform::DisplayObject> RenderManager::renderED() const { return target_.lock(); }

void RenderManager::setRenderED(const std::shared_ptr<platform::DisplayObject>& target) {
    unsubscribe();
    target_ = target;
}

Callback RenderManager::validateCallback() const {
    return Callback::lambda(token_, 1, [this] { const_cast<RenderManager*>(this)->onValidate(); });
}

void RenderManager::invalidate() {
    // Once asked for, the stage's render notification stays due until it comes.
    if (subscribed_)
        if (auto stage = invalidatedStage_.lock(); stage && stage->renderRequested()) return;
    auto target = target_.lock();
    if (!target) return;
    if (!subscribed_) {
        target->addEventListener(Event::RENDER, validateCallback());
        target->addEventListener(Event::ENTER_FRAME, validateCallback());
        subscribed_ = true;
    }
    auto stage = std::dynamic_pointer_cast<platform::Stage>(target);
    if (!stage) stage = target->stage();
    if (!stage) return;
    stage->invalidate();
    invalidatedStage_ = stage;
}

void RenderManager::unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    if (auto target = target_.lock()) {
        target->removeEventListener(Event::RENDER, validateCallback());
        target->removeEventListener(Event::ENTER_FRAME, validateCallback());
    }
}

void RenderManager::onValidate() {
    unsubscribe();
    renderAll();
    if (auto target = target_.lock())
        target->dispatchEvent(platform::make<Event>(events::VornUIEvent::RENDER_COMPLETED));
}

}  // namespace vornui::managers
