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

void RenderManager::callLater(const Callback& method, Arguments args) {
    if (pending_.count(method)) return;
    handlers_.push_back(method);
    pending_.emplace(method, std::move(args));
    invalidate();
}

void RenderManager::exeCallLater(const Callback& method) {
    auto it = pending_.find(method);
    if (it == pending_.end()) return;
    Arguments args = std::move(it->second);
    pending_.erase(it);
    platform::guarded("deferred call", [&] { method(std::span<const platform::Value>(args)); });
}

void RenderManager::clearCallLater(const Callback& method) { pending_.erase(method); }

void RenderManager::renderAll() {
    while (!handlers_.empty()) {
        Callback method = std::move(handlers_.front());
        handlers_.pop_front();
        exeCallLater(method);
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
