#include "vornui/managers/RenderManager.hpp"

#include "platform/core/ErrorBoundary.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Sprite.hpp"
#include "platform/display/Stage.hpp"
#include "vornui/events/VornUIEvent.hpp"

namespace vornui::managers {

using platform::Callback;
using platform::Event;

RenderManager::RenderManager() : ownTarget_(platform::make<platform::Sprite>()), target_(ownTarget_) {}

RenderManager::~RenderManager() { unsubscribe(); }

std::shared_ptr<RenderManager::Slot> RenderManager::find(const Callback& method) const {
    auto it = slots_.find(&method);
    return it == slots_.end() ? nullptr : it->second;
}

bool RenderManager::isPending(const Callback& method) const {
    auto slot = find(method);
    return slot && slot->pending;
}

void RenderManager::callLater(const Callback& method, Arguments args) {
    auto slot = find(method);
    if (slot && slot->pending) return;
    if (!slot) {
        slot = std::make_shared<Slot>(Slot{method, {}, false, 0});
        slots_.emplace(&slot->method, slot);
    }
    slot->pending = true;
    slot->args = std::move(args);
    ++pendingCount_;
    ++slot->queued;
    handlers_.push_back(slot);
    invalidate();
}

void RenderManager::run(const std::shared_ptr<Slot>& slot) {
    slot->pending = false;
    --pendingCount_;
    Arguments args = std::move(slot->args);
    slot->args.clear();
    platform::guarded("deferred call", [&] { slot->method(std::span<const platform::Value>(args)); });
    forgetIfIdle(slot);
}

void RenderManager::forgetIfIdle(const std::shared_ptr<Slot>& slot) {
    if (slot->pending || slot->queued > 0) return;
    auto it = slots_.find(&slot->method);
    if (it != slots_.end() && it->second == slot) slots_.erase(it);
}

void RenderManager::exeCallLater(const Callback& method) {
    auto slot = find(method);
    if (slot && slot->pending) run(slot);
}

void RenderManager::clearCallLater(const Callback& method) {
    auto slot = find(method);
    if (!slot || !slot->pending) return;
    slot->pending = false;
    slot->args.clear();
    --pendingCount_;
    forgetIfIdle(slot);
}

void RenderManager::renderAll() {
    while (!handlers_.empty()) {
        std::shared_ptr<Slot> slot = std::move(handlers_.front());
        handlers_.pop_front();
        --slot->queued;
        if (slot->pending)
            run(slot);
        else
            forgetIfIdle(slot);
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
    auto target = target_.lock();
    if (!target) return;
    if (!subscribed_) {
        target->addEventListener(Event::RENDER, validateCallback());
        target->addEventListener(Event::ENTER_FRAME, validateCallback());
        subscribed_ = true;
    }
    auto stage = std::dynamic_pointer_cast<platform::Stage>(target);
    if (!stage) stage = target->stage();
    if (stage) stage->invalidate();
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
