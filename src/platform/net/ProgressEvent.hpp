#pragma once
// Progress of a transfer (or of a batch of them): how much is done of how
// much. A total of 0 means the total is not known.

#include <memory>
#include <string>

#include "platform/core/Event.hpp"

namespace platform {

class ProgressEvent : public Event {
    PLATFORM_REFLECTED(ProgressEvent)
public:
    static constexpr const char* PROGRESS = "progress";

    explicit ProgressEvent(std::string type = "", bool bubbles = false, bool cancelable = false,
                           double bytesLoaded = 0, double bytesTotal = 0);

    double bytesLoaded() const { return loaded_; }
    double bytesTotal() const { return total_; }

    std::shared_ptr<Event> clone() const override;

private:
    double loaded_;
    double total_;
};

}  // namespace platform
