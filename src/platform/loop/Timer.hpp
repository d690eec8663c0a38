#pragma once
// One-shot delayed calls, repeating calls and Timer objects, all run by the
// main loop on its one thread, against the runtime's millisecond clock
// (virtual on the headless backend).
//
// Calls due at the same time run in the order they were scheduled. A call
// scheduled while due calls run waits for the next turn of the loop, even
// with a delay of 0. Callbacks hold their objects weakly, and the queue
// holds Timer objects weakly: a timer that nobody keeps stops with its
// death, and a callback whose object died is skipped.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/core/Event.hpp"
#include "platform/core/EventDispatcher.hpp"

namespace platform {

class Timer;

// The queue of due times, one per runtime (see Runtime).
class TimerQueue {
public:
    using Id = uint32_t;
    // The current runtime's.
    static TimerQueue& instance();
    // Its waiting calls are dropped first when the runtime goes.
    TimerQueue();

    // Runs `callback` with `args` at the clock's now + delay (then every
    // `delay` with repeat). Ids are never 0 and unique in the process, so
    // cancelling in another runtime's queue touches nothing.
    Id schedule(Callback callback, std::vector<Value> args, double delayMs, bool repeat);
    Id scheduleTimer(const std::shared_ptr<Timer>& timer, double delayMs);
    // Unknown or finished ids are ignored.
    void cancel(Id id);

    // Runs every call due at `now` that was scheduled before this call
    // began, earliest first, each through the error boundary.
    void runDue(double now);
    // The earliest due time, infinity when nothing waits.
    double nextDue() const;
    size_t pending() const { return entries_.size(); }
    // Forgets every waiting call; false when none waited. What the calls
    // held is let go once the queue is empty, so a destructor that cancels
    // or schedules meets a whole queue.
    bool dropAll();

private:
    struct Entry {
        Callback callback;
        std::vector<Value> args;
        std::weak_ptr<Timer> timer;
        bool isTimer = false;
        double interval = 0;
        bool repeat = false;
    };
    using Key = std::pair<double, uint64_t>;  // due time, order of scheduling

    Id add(Entry entry, double due);
    void fire(Id id, Entry& entry, double due, double now);

    std::map<Key, Id> order_;
    std::unordered_map<Id, std::pair<Key, Entry>> entries_;
    uint64_t sequence_ = 0;
};

// Calls the callback once, delayMs from now, with the arguments.
uint32_t setTimeout(Callback callback, double delayMs, std::vector<Value> args = {});
void clearTimeout(uint32_t id);
// Calls it every delayMs (at least 1 ms) until cleared.
uint32_t setInterval(Callback callback, double delayMs, std::vector<Value> args = {});
void clearInterval(uint32_t id);

class TimerEvent : public Event {
    PLATFORM_REFLECTED(TimerEvent)
public:
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";

    explicit TimerEvent(std::string type = "", bool bubbles = false, bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable) {}
    std::shared_ptr<Event> clone() const override;
};

// A repeating timer: every `delay` ms it counts a tick and sends "timer";
// after repeatCount ticks (0: no limit) it stops and sends "timerComplete".
// Make it with make<Timer>: the queue needs a weak reference to it.
class Timer : public EventDispatcher {
    PLATFORM_REFLECTED(Timer)
public:
    // A delay that is negative or not finite raises RangeError.
    explicit Timer(double delayMs, int32_t repeatCount = 0);
    ~Timer() override;

    double delay() const { return delay_; }
    // While running, the next tick comes a full new delay from now.
    void setDelay(double ms);
    int32_t repeatCount() const { return repeatCount_; }
    // A count already reached stops the timer.
    void setRepeatCount(int32_t count);
    int32_t currentCount() const { return currentCount_; }
    bool running() const { return entry_ != 0; }

    void start();
    void stop();
    // Stops and sets the count back to 0.
    void reset();

private:
    friend class TimerQueue;
    void tick();
    void arm();

    double delay_;
    int32_t repeatCount_;
    int32_t currentCount_ = 0;
    TimerQueue::Id entry_ = 0;
};

}  // namespace platform
