/*
 * Collects deferred method calls and runs them in one pass when the render target next reports.
 * callLater marks a record pending, appends it to handlers_ and has invalidate() subscribe to the
 * target; the notification reaches onValidate, which unsubscribes, drains the queue through
 * renderAll and announces the end. The index, the queue and the spare list all point at records
 * owned by records_, so a record may be reused only once nothing needs it.
 */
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

namespace {
// Records kept for reuse after a pass; beyond it they are freed.
constexpr size_t SPARE_RECORDS = 1024;
}  // namespace

RenderManager::RenderManager() : ownTarget_(platform::make<platform::Sprite>()), target_(ownTarget_) {}

RenderManager::~RenderManager() { unsubscribe(); }

RenderManager::Record* RenderManager::find(const Callback& method) const {
    auto it = index_.find(method);
    return it == index_.end() ? nullptr : *it;
}

RenderManager::Record& RenderManager::recordOf(const Callback& method) {
    if (Record* record = find(method)) return *record;
    Record* record = nullptr;
    if (spareRecords_.empty()) {
        // A deque does not move its elements when it grows at the end, so pointers to earlier
        // records stay valid.
        record = &records_.emplace_back(Record{method, Slot{}});
    } else {
        record = spareRecords_.back();
        spareRecords_.pop_back();
        record->method = method;
    }
    // The index hashes the callback inside the record, so method has to be set before this.
    index_.insert(record);
    return *record;
}

bool RenderManager::isPending(const Callback& method) const {
    const Record* record = find(method);
    return record && record->slot.pending;
}

void RenderManager::callLater(const Callback& method, Arguments args) {
    Record& record = recordOf(method);
    Slot& slot = record.slot;
    if (slot.pending) return;
    slot.pending = true;
    slot.args = std::move(args);
    ++pendingCount_;
    // Deferring, cancelling and deferring again leaves two entries and queued at 2: the first
    // entry runs the call, the second finds nothing pending and lets the record go.
    ++slot.queued;
    handlers_.push_back(&record);
    invalidate();
}

void RenderManager::run(Record& record) {
    Slot& slot = record.slot;
    // Cleared before the call, so that the method can defer itself again; the arguments are moved
    // out for the same reason.
    slot.pending = false;
    --pendingCount_;
    Arguments args = std::move(slot.args);
    slot.args.clear();
    // Held while it runs: a pass started inside the call must not forget it.
    ++slot.running;
    platform::guarded("deferred call", [&] { record.method(std::span<const platform::Value>(args)); });
    --slot.running;
    forgetIfIdle(record);
}

void RenderManager::forgetIfIdle(Record& record) {
    const Slot& slot = record.slot;
    if (slot.pending || slot.queued > 0 || slot.running > 0) return;
    // Must come before method is reset, as the erase hashes it.
    index_.erase(&record);
    record.method = Callback();  // holds its object's memory otherwise
    record.slot = Slot{};
    spareRecords_.push_back(&record);
}

void RenderManager::exeCallLater(const Callback& method) {
    Record* record = find(method);
    if (record && record->slot.pending) run(*record);
}

void RenderManager::clearCallLater(const Callback& method) {
    Record* record = find(method);
    if (!record || !record->slot.pending) return;
    record->slot.pending = false;
    record->slot.args.clear();
    --pendingCount_;
    forgetIfIdle(*record);
}

void RenderManager::renderAll() {
    while (!handlers_.empty()) {
        Record& record = *handlers_.front();
        handlers_.pop_front();
        --record.slot.queued;
        if (record.slot.pending)
            run(record);
        else
            forgetIfIdle(record);
    }
    // Once every record is forgotten (none is running either), the memory
    // of a large pass goes back.
    if (index_.size() == 0 && records_.size() > SPARE_RECORDS) {
        // Spare pointers lead into records_, so both are emptied together; the index gets a new
        // table to drop its old capacity.
        records_.clear();
        spareRecords_.clear();
        index_ = Index();
    }
}

std::shared_ptr<platform::DisplayObject> RenderManager::renderED() const { return target_.lock(); }

void RenderManager::setRenderED(const std::shared_ptr<platform::DisplayObject>& target) {
    // Has to come first, since it takes the listeners off whatever target_ holds.
    unsubscribe();
    target_ = target;
}

Callback RenderManager::validateCallback() const {
    // Each use builds a new callback; token_ and the number 1 let a removal match the one that was
    // added.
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
    // Off the stage no render can be requested, and the enterFrame subscription made above is left
    // to start the pass.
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
    // Done before the pass, so that a call deferred during it subscribes afresh.
    unsubscribe();
    renderAll();
    if (auto target = target_.lock())
        target->dispatchEvent(platform::make<Event>(events::VornUIEvent::RENDER_COMPLETED));
}

}  // namespace vornui::managers
