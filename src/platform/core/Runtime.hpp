#pragma once
// The process services of one main loop: whatever a layer keeps for the life
// of a program (the live display objects, the input of each stage, the
// timers, the tweens, the HTTP client, the caches and registries) is a
// service of the runtime, made at its first use and gone with the runtime.
//
// The runtime lives at the bottom of the stack and knows none of its
// services: each layer asks for its own by type (service<T>()), so a lower
// layer never includes the one that owns it.
//
// A MainLoop owns one and makes it current for its life; the static facades
// (setTimeout, Timer, Tweens, HttpClient::instance, Input::of, the frame
// broadcast) forward to the current one. Runtimes nest: the one made last is
// current until it dies. With none alive, a process-wide one serves (it is
// never destroyed, so objects that die late in the process's exit still find
// it, and nodes made before the loop still get its frames). A test makes a
// fresh Runtime, or a fresh MainLoop, instead of clearing globals by hand.
//
// Services are destroyed in the reverse order of their making, while this
// runtime is still current: one made by another's constructor (the live
// objects by the tweens' ticker) outlives it. Before any goes, the work that
// services keep waiting (calls, tweens, transfers) is dropped, so whatever it
// alone kept dies while every service still stands.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    // The one that serves while no other is alive. Display objects made then
    // belong to it, and every loop's frame ticks reach them too.
    static Runtime& processWide();

    // This runtime's one T, made (default-constructed) at first use.
    template <class T>
    T& service() {
        return *static_cast<T*>(slot<T>().get());
    }
    // The same, shared: for holders that may outlive the runtime.
    template <class T>
    std::shared_ptr<T> shared() {
        return std::static_pointer_cast<T>(slot<T>());
    }
    // This runtime's T if something has made it, else null.
    template <class T>
    T* find() const {
        const std::size_t id = serviceId<T>();
        return id < services_.size() ? static_cast<T*>(services_[id].get()) : nullptr;
    }

    // A service that keeps waiting work gives the way to drop it, which
    // answers false when nothing waited. Queued work may own what nothing
    // else keeps (a screen switch's pending call holds both screens), and
    // letting it go runs destructors that stop timers, tweens and requests.
    void dropOnTeardown(std::function<bool()> dropWaitingWork);

private:
    struct ProcessWide {};
    explicit Runtime(ProcessWide);
    void dropWaitingWork();

    static std::size_t nextServiceId();
    template <class T>
    static std::size_t serviceId() {
        static const std::size_t id = nextServiceId();
        return id;
    }
    template <class T>
    const std::shared_ptr<void>& slot() {
        const std::size_t id = serviceId<T>();
        if (id >= services_.size() || !services_[id]) {
            // Made before it is stored: what its constructor makes comes first.
            std::shared_ptr<void> made = std::make_shared<T>();
            store(id, std::move(made));
        }
        return services_[id];
    }
    void store(std::size_t id, std::shared_ptr<void> service);

    std::vector<std::shared_ptr<void>> services_;  // by service id
    std::vector<std::size_t> made_;                // ids in order of making
    std::vector<std::function<bool()>> droppers_;
    bool stacked_;
};

}  // namespace platform
