#pragma once
// The application root: prepares the stage (no content scaling, top-left,
// touch as single points), initialises the first-generation toolkit with a
// theme on "minLength", and a second later sets up the game (service URLs,
// word list) and puts the name entry screen on the stage. Until then the
// stage stays empty.

#include <memory>

namespace platform {
class Stage;
}

class Main : public std::enable_shared_from_this<Main> {
public:
    static constexpr double INIT_DELAY_MS = 1000;

    // Make it with start(): the delayed init reaches it weakly.
    explicit Main(std::shared_ptr<platform::Stage> stage);
    // Prepares the stage now and schedules init; the caller keeps the root.
    static std::shared_ptr<Main> start(const std::shared_ptr<platform::Stage>& stage, double initDelayMs = INIT_DELAY_MS);

    // The game's set-up and the first screen.
    void init();
    bool initialized() const { return _initialized; }

private:
    void prepareStage();

    std::weak_ptr<platform::Stage> _stage;
    bool _initialized = false;
};
