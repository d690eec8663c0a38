#include "platform/loop/Runtime.hpp"

#include <algorithm>
#include <vector>

#include "platform/input/Input.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/loop/TweenManager.hpp"
#include "platform/net/HttpClient.hpp"

namespace platform {

namespace {
// The live runtimes, the current one last.
std::vector<Runtime*>& stack() {
    static std::vector<Runtime*> runtimes;
    return runtimes;
}
}  // namespace

Runtime::Runtime(ProcessWide)
    : liveObjects_(std::make_shared<LiveObjects>()),
      stageInputs_(std::make_unique<StageInputs>()),
      timers_(std::make_unique<TimerQueue>()),
      stacked_(false) {}

Runtime::Runtime() : Runtime(ProcessWide{}) {
    stacked_ = true;
    stack().push_back(this);
}

Runtime::~Runtime() {
    dropPendingWork();
    // Reverse order of making, spelled out: members would go the same way,
    // but this runtime must stay current while its services close.
    http_.reset();
    tweens_.reset();
    timers_.reset();
    stageInputs_.reset();
    if (stacked_) std::erase(stack(), this);
}

// Queued work may own what nothing else keeps (a screen switch's pending
// call holds both screens), and letting it go runs destructors that stop
// timers, tweens and requests: so it goes while every service still stands.
// Those destructors may queue more, hence the rounds.
void Runtime::dropPendingWork() {
    constexpr int MAX_ROUNDS = 16;
    for (int round = 0; round < MAX_ROUNDS; ++round) {
        bool dropped = timers_->dropAll();
        if (tweens_) dropped = tweens_->dropAll() || dropped;
        if (http_) dropped = http_->cancelAll() || dropped;
        if (!dropped) return;
    }
}

Runtime& Runtime::current() { return stack().empty() ? processWide() : *stack().back(); }

Runtime& Runtime::processWide() {
    static Runtime* runtime = new Runtime(ProcessWide{});
    return *runtime;
}

TweenManager& Runtime::tweens() {
    if (!tweens_) tweens_ = std::make_unique<TweenManager>();
    return *tweens_;
}

HttpClient& Runtime::http() {
    if (!http_) http_.reset(new HttpClient());
    return *http_;
}

void Runtime::pollHttp() {
    if (http_) http_->poll();
}

bool Runtime::httpBusy() const { return http_ && http_->pending() > 0; }

}  // namespace platform
