#include "platform/core/Runtime.hpp"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {
// The live runtimes, the current one last.
std::vector<Runtime*>& stack() {
    static std::vector<Runtime*> runtimes;
    return runtimes;
}
}  // namespace

Runtime::Runtime(ProcessWide) : stacked_(false) {}

Runtime::Runtime() : Runtime(ProcessWide{}) {
    stacked_ = true;
    stack().push_back(this);
}

Runtime::~Runtime() {
    dropWaitingWork();
    // One at a time, newest first; a service that a dying one makes on its
    // way out joins the end and goes next.
    while (!made_.empty()) {
        const std::size_t id = made_.back();
        made_.pop_back();
        std::shared_ptr<void> dying = std::move(services_[id]);
        dying.reset();
    }
    if (stacked_) std::erase(stack(), this);
}

void Runtime::dropOnTeardown(std::function<bool()> dropWaitingWork) {
    droppers_.push_back(std::move(dropWaitingWork));
}

// The destructors that dropping runs may queue more, hence the rounds; by
// index, as they may also make services that add droppers.
void Runtime::dropWaitingWork() {
    constexpr int MAX_ROUNDS = 16;
    for (int round = 0; round < MAX_ROUNDS; ++round) {
        bool dropped = false;
        for (std::size_t i = 0; i < droppers_.size(); ++i) dropped = droppers_[i]() || dropped;
        if (!dropped) return;
    }
}

Runtime& Runtime::current() { return stack().empty() ? processWide() : *stack().back(); }

Runtime& Runtime::processWide() {
    static Runtime* runtime = new Runtime(ProcessWide{});
    return *runtime;
}

// Type ids only: the same for every runtime, and no state of a program.
std::size_t Runtime::nextServiceId() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Runtime::store(std::size_t id, std::shared_ptr<void> service) {
    if (id >= services_.size()) services_.resize(id + 1);
    services_[id] = std::move(service);
    made_.push_back(id);
}

}  // namespace platform
