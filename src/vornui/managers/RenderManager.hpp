#pragma once
// The deferred-call queue: setters defer their layout and redraw here, and
// every pending call runs once in the next render pass, which comes with the
// render target's next "render" or "enterFrame" notification, whichever is
// first. A call is identified by its callback (the same method of the same
// object is one call), so deferring it again while pending changes nothing.

#include <deque>
#include <memory>

#include <tsl/robin_set.h>
#include <utility>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/Stage.hpp"

namespace vornui::managers {

class RenderManager {
public:
    using Arguments = std::vector<platform::Value>;

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Queues the method unless it is pending; a pending one keeps its first
    // arguments and its place.
    void callLater(const platform::Callback& method, Arguments args = {});
    // Runs a pending method now (the pass then skips it); nothing otherwise.
    void exeCallLater(const platform::Callback& method);
    // Drops a pending method; its place in the queue stays, so deferring it
    // again before the pass runs it there.
    void clearCallLater(const platform::Callback& method);
    // Works off the queue, including calls deferred meanwhile. Each call runs
    // inside the error boundary: one that throws is reported and the pass
    // goes on.
    void renderAll();

    bool isPending(const platform::Callback& method) const;
    size_t pendingCount() const { return pendingCount_; }

    // The node whose notifications start a pass and on which the end of each
    // pass is announced ("renderCompleted"). Held weakly: the stage belongs to
    // its loop. Setting it drops the subscriptions on the old target; the next
    // deferral subscribes on the new one.
    std::shared_ptr<platform::DisplayObject> renderED() const;
    void setRenderED(const std::shared_ptr<platform::DisplayObject>& target);

private:
    void invalidate();
    void onValidate();
    void unsubscribe();
    platform::Callback validateCallback() const;

    // One record per method with a queue entry or a pending call: the queue
    // holds records, so a method deferred again after being cancelled runs
    // at its first entry, and the pass skips entries whose record is not
    // pending. A record goes when it is neither pending, queued nor running.
    struct Slot {
        Arguments args;
        bool pending = false;
        int queued = 0;
        int running = 0;
    };
    struct Record {
        platform::Callback method;
        Slot slot;
    };
    // Records by their method: an open-addressing set, since a long list
    // keeps some 100,000 calls pending and a node map cost each lookup three
    // cache misses (bucket, previous node, node) and each growth a walk over
    // every node.
    struct MethodHash {
        using is_transparent = void;
        size_t operator()(const platform::Callback& c) const { return c.hash(); }
        size_t operator()(const Record* r) const { return r->method.hash(); }
    };
    struct SameMethod {
        using is_transparent = void;
        bool operator()(const Record* a, const Record* b) const { return a == b; }
        bool operator()(const Record* r, const platform::Callback& c) const { return r->method == c; }
        bool operator()(const platform::Callback& c, const Record* r) const { return r->method == c; }
    };
    using Index = tsl::robin_set<Record*, MethodHash, SameMethod, std::allocator<Record*>, true>;
    Record* find(const platform::Callback& method) const;
    Record& recordOf(const platform::Callback& method);
    void run(Record& record);
    void forgetIfIdle(Record& record);

    // Records stay where they are made (the queue and the index point at
    // them); forgotten ones are kept for reuse, since a pass makes and
    // forgets one record per deferred method.
    std::deque<Record*> handlers_;
    std::deque<Record> records_;
    std::vector<Record*> spareRecords_;
    Index index_;
    size_t pendingCount_ = 0;
    std::shared_ptr<platform::DisplayObject> ownTarget_;
    std::weak_ptr<platform::DisplayObject> target_;
    bool subscribed_ = false;
    std::weak_ptr<platform::Stage> invalidatedStage_;
    // Stands for the manager in its subscriptions, which then die with it.
    std::shared_ptr<platform::LifetimeToken> token_ = platform::makeLifetimeToken();
};

}  // namespace vornui::managers
