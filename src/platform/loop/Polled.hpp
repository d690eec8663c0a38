#pragma once
// Work that the main loop polls every turn and that keeps it at the frame
// rate while busy: HTTP transfers. The service above the loop registers with
// its runtime's PolledServices, so the loop polls it without knowing it.

#include <algorithm>
#include <vector>

namespace platform {

class Polled {
public:
    virtual ~Polled() = default;
    virtual void poll() = 0;
    // Whether it has work under way that wants polling soon.
    virtual bool busy() const = 0;
};

// A runtime's polled services, polled in the order they registered.
class PolledServices {
public:
    void add(Polled& polled) { items_.push_back(&polled); }
    void remove(Polled& polled) { std::erase(items_, &polled); }
    void poll() {
        const std::vector<Polled*> items = items_;  // one may leave while polled
        for (Polled* polled : items)
            if (std::ranges::find(items_, polled) != items_.end()) polled->poll();
    }
    bool busy() const {
        return std::ranges::any_of(items_, [](const Polled* polled) { return polled->busy(); });
    }

private:
    std::vector<Polled*> items_;
};

}  // namespace platform
