/*
 * Runs delayed calls from two containers kept in step: order_ sorts the waiting ids by due time,
 * and entries_ finds a call by its id. schedule and scheduleTimer both go through add; runDue
 * picks the due ids, and fire reschedules or removes each one before calling out. A Timer joins in
 * through arm, which queues a weakly held entry, and hears back through tick. Its entry_ holds
 * that entry's id while it runs and 0 while it is stopped.
 */
#include "platform/loop/Timer.hpp"

#include <cmath>

#include "platform/core/Clock.hpp"
#include "platform/core/ErrorBoundary.hpp"
#include "platform/core/Runtime.hpp"

namespace platform {

namespace {
// Repeating calls come at most once per millisecond, so a 0 delay cannot
// keep the loop from ever reaching its frame.
constexpr double MIN_INTERVAL = 1;

double checkedDelay(double ms) {
    if (!std::isfinite(ms) || ms < 0) throw RangeError("timer delay must be a finite number >= 0");
    return ms;
}
}  // namespace

// --- The queue --------------------------------------------------------------

TimerQueue& TimerQueue::instance() { return Runtime::current().service<TimerQueue>(); }

TimerQueue::TimerQueue() {
    Runtime::current().dropOnTeardown([this] { return dropAll(); });
}

TimerQueue::Id TimerQueue::add(Entry entry, double due) {
    static Id lastId = 0;  // shared by the runtimes' queues
    Id id = ++lastId;
    // When the 32-bit counter wraps, 0 is skipped, because a Timer reads an entry_ of 0 as
    // stopped.
    if (id == 0) id = ++lastId;
    // The sequence number keeps keys unique: two calls due at 500 become {500, 7} and {500, 8}, so
    // the second does not overwrite the first in order_.
    Key key{due, ++sequence_};
    order_[key] = id;
    entries_.emplace(id, std::make_pair(key, std::move(entry)));
    return id;
}

TimerQueue::Id TimerQueue::schedule(Callback callback, std::vector<Value> args, double delayMs, bool repeat) {
    // A NaN, infinite or negative delay counts as 0 here, where a Timer raises RangeError for it.
    double delay = std::isfinite(delayMs) && delayMs > 0 ? delayMs : 0;
    Entry e;
    e.callback = std::move(callback);
    e.args = std::move(args);
    e.repeat = repeat;
    e.interval = std::max(delay, MIN_INTERVAL);
    return add(std::move(e), milliseconds() + delay);
}

TimerQueue::Id TimerQueue::scheduleTimer(const std::shared_ptr<Timer>& timer, double delayMs) {
    Entry e;
    e.timer = timer;
    e.isTimer = true;
    // A Timer's entry repeats whatever its repeatCount; tick does the counting and stops it.
    e.repeat = true;
    e.interval = std::max(delayMs, MIN_INTERVAL);
    return add(std::move(e), milliseconds() + delayMs);
}

void TimerQueue::cancel(Id id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    order_.erase(it->second.first);
    entries_.erase(it);
}

bool TimerQueue::dropAll() {
    if (entries_.empty()) return false;
    auto entries = std::move(entries_);
    // A moved-from map may still hold something, so it is cleared explicitly. The calls themselves
    // die with the local at the return.
    entries_.clear();
    order_.clear();
    return true;
}

double TimerQueue::nextDue() const {
    return order_.empty() ? std::numeric_limits<double>::infinity() : order_.begin()->first.first;
}

void TimerQueue::runDue(double now) {
    const uint64_t lastScheduled = sequence_;
    // The due calls are collected first because fire changes order_ while it runs. Whatever a call
    // schedules meanwhile is not in this list and waits for the next turn.
    std::vector<std::pair<Key, Id>> due;
    for (const auto& [key, id] : order_) {
        if (key.first > now) break;
        if (key.second <= lastScheduled) due.emplace_back(key, id);
    }
    for (const auto& [key, id] : due) {
        auto it = entries_.find(id);
        // Cancelled, or rescheduled by an earlier call of this turn.
        if (it == entries_.end() || it->second.first != key) continue;
        fire(id, it->second.second, key.first, now);
    }
}

void TimerQueue::fire(Id id, Entry& entry, double due, double now) {
    // Copies: the call may cancel or reschedule this very entry.
    Callback callback = entry.callback;
    std::vector<Value> args = entry.args;
    std::shared_ptr<Timer> timer = entry.timer.lock();
    const bool isTimer = entry.isTimer;
    // The entry moves on or goes before the call is made, so a call that cancels its own id really
    // ends the repeat. A Timer that has died is not scheduled again.
    if (entry.repeat && (!isTimer || timer)) {
        auto it = entries_.find(id);
        order_.erase(it->second.first);
        // Counting from the due time keeps the beat: due at 100 with an interval of 10 and run at
        // 104, the next is 110. Run at 135, the next is 135, so a long pause costs one extra run
        // on the following turn, not one for each interval missed.
        Key next{std::max(due + entry.interval, now), ++sequence_};
        it->second.first = next;
        order_[next] = id;
    } else {
        cancel(id);
    }
    if (timer) guarded("timer", [&] { timer->tick(); });
    else if (!isTimer && callback.alive())
        guardedAs([&] { return "timed call to " + callback.describe(); },
                  [&] { callback(std::span<const Value>(args)); });
}

// --- Delayed calls ----------------------------------------------------------

uint32_t setTimeout(Callback callback, double delayMs, std::vector<Value> args) {
    return TimerQueue::instance().schedule(std::move(callback), std::move(args), delayMs, false);
}

void clearTimeout(uint32_t id) { TimerQueue::instance().cancel(id); }

uint32_t setInterval(Callback callback, double delayMs, std::vector<Value> args) {
    // The first wait is raised to the minimum as well; schedule alone would raise only the later
    // ones.
    return TimerQueue::instance().schedule(std::move(callback), std::move(args), std::max(delayMs, MIN_INTERVAL),
                                           true);
}

void clearInterval(uint32_t id) { TimerQueue::instance().cancel(id); }

// --- TimerEvent -------------------------------------------------------------

const ClassRecord& TimerEvent::staticClass() {
    static const ClassRecord& r = ClassBuilder<TimerEvent>("platform::TimerEvent")
                                      .base<Event>()
                                      .constructor([](const Args& a) {
                                          return make<TimerEvent>(a.get<std::string>(0, ""), a.get(1, false),
                                                                  a.get(2, false));
                                      })
                                      .build();
    return r;
}

std::shared_ptr<Event> TimerEvent::clone() const { return make<TimerEvent>(type(), bubbles(), cancelable()); }

// --- Timer ------------------------------------------------------------------

const ClassRecord& Timer::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<Timer>("platform::Timer")
            .base<EventDispatcher>()
            .property("delay", &Timer::delay, &Timer::setDelay)
            .property("repeatCount", &Timer::repeatCount, &Timer::setRepeatCount)
            .property("currentCount", &Timer::currentCount)
            .property("running", &Timer::running)
            .method("start", &Timer::start)
            .method("stop", &Timer::stop)
            .method("reset", &Timer::reset)
            .constructor([](const Args& a) { return make<Timer>(a.get(0, 0.0), a.get<int32_t>(1, 0)); })
            .build();
    return r;
}

Timer::Timer(double delayMs, int32_t repeatCount) : delay_(checkedDelay(delayMs)), repeatCount_(repeatCount) {}

// A stopped timer passes 0, an id no entry has, so the cancel does nothing.
Timer::~Timer() { TimerQueue::instance().cancel(entry_); }

void Timer::setDelay(double ms) {
    delay_ = checkedDelay(ms);
    if (running()) {
        TimerQueue::instance().cancel(entry_);
        arm();
    }
}

void Timer::setRepeatCount(int32_t count) {
    repeatCount_ = count;
    // This stop sends no "timerComplete"; only tick sends it.
    if (running() && repeatCount_ > 0 && currentCount_ >= repeatCount_) stop();
}

void Timer::arm() {
    auto self = std::dynamic_pointer_cast<Timer>(weak_from_this().lock());
    if (!self) throw Error("Timer: make timers with make<Timer> so the loop can hold them");
    entry_ = TimerQueue::instance().scheduleTimer(self, delay_);
}

// Starting a running timer leaves its pending tick where it is. The count goes on from where stop
// left it.
void Timer::start() {
    if (!running()) arm();
}

void Timer::stop() {
    TimerQueue::instance().cancel(entry_);
    entry_ = 0;
}

void Timer::reset() {
    stop();
    currentCount_ = 0;
}

void Timer::tick() {
    ++currentCount_;
    dispatchEvent(make<TimerEvent>(TimerEvent::TIMER));
    // A listener may have stopped or reset the timer, so its state is read afresh. The stop comes
    // before "timerComplete" so that a listener can start it again; without a reset, a timer of 3
    // ticks then makes one more, counts 4 and completes again.
    if (running() && repeatCount_ > 0 && currentCount_ >= repeatCount_) {
        stop();
        dispatchEvent(make<TimerEvent>(TimerEvent::TIMER_COMPLETE));
    }
}

namespace {
// These references build both class records during static initialisation instead of at first use.
[[maybe_unused]] const ClassRecord& timerEventRegistered = TimerEvent::staticClass();
[[maybe_unused]] const ClassRecord& timerRegistered = Timer::staticClass();
}  // namespace

}  // namespace platform
