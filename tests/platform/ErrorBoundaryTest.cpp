// The one error boundary: a callback that throws is reported once through
// the debug output, and the loop goes on with the next callback.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DebugCapture.hpp"
#include "InputStage.hpp"
#include "LocalHttpServer.hpp"
#include "TcpStates.hpp"
#include "platform/core/Clock.hpp"
#include "platform/input/MouseEvent.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/loop/Tween.hpp"
#include "platform/net/HttpClient.hpp"

namespace {

using platform::Callback;
using platform::make;

// Makes callbacks throw inside the running loop and checks that one line starting with [error]
// comes out for each throw, and that the callbacks next in turn still run. This function picks
// those lines, in their order, from what a DebugCapture has gathered. The fixture's tests work on
// a stage with injected input and advanced time. The HTTP test instead has its own Runtime and a
// local server, whose answers are held at a gate so that a single poll meets two throwing
// completions.
std::vector<std::string> errorLines(const test_support::DebugCapture& debug) {
    std::vector<std::string> errors;
    std::copy_if(debug.lines.begin(), debug.lines.end(), std::back_inserter(errors),
                 [](const std::string& line) { return line.starts_with("[error]"); });
    return errors;
}

class ErrorBoundary : public input_testing::InputStage {
protected:
    test_support::DebugCapture debug;
    // An install function in the table test returns before the loop advances, so the objects it
    // makes are held here until their case is over.
    std::shared_ptr<platform::Sprite> ticker;
    std::shared_ptr<platform::Timer> timer;
};

TEST_F(ErrorBoundary, AThrowingPointerListenerIsReportedOnceAndTheLoopRunsOn) {
    auto node = box("A", 10, 10, 50, 50);
    stage().addChild(node);
    node->addEventListener(platform::MouseEvent::MOUSE_DOWN,
                           Callback::lambda([] { throw std::runtime_error("listener broke"); }));
    listen(node, {platform::MouseEvent::MOUSE_DOWN});  // after the thrower, on the same node
    // The log entries carry node names: in mouseDown@stage:A the listener ran on the stage and the
    // press was on A.
    stage().setName("stage");
    listen(stage().self<platform::Stage>(), {platform::MouseEvent::MOUSE_DOWN});  // bubbling on
    bool timerRan = false;
    // Due at 50, well within the 100 that the loop advances after the throw, so it shows that
    // timers still run.
    platform::setTimeout(Callback::lambda([&] { timerRan = true; }), 50);

    const uint64_t framesBefore = loop().frameCount();
    inject([](platform::Input& in) { in.pointerDown(20, 20); });
    loop().advance(100);

    EXPECT_EQ(log, (std::vector<std::string>{"mouseDown@A:A", "mouseDown@stage:A"}));
    EXPECT_TRUE(timerRan);
    EXPECT_GT(loop().frameCount(), framesBefore);
    const auto errors = errorLines(debug);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("mouseDown"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("listener broke"), std::string::npos) << errors[0];
}

// The throw comes from a method bound to an object, so the report has a class to name. The test
// looks for the name as a part of the line, so a namespace around it does no harm.
class Thrower : public platform::EventDispatcher {
public:
    void onEvent() { throw std::runtime_error("bound broke"); }
};

TEST_F(ErrorBoundary, TheReportNamesTheClassOfABoundListener) {
    auto thrower = make<Thrower>();
    auto node = box("A", 10, 10, 50, 50);
    stage().addChild(node);
    node->addEventListener(platform::MouseEvent::CLICK, Callback::bind(thrower, &Thrower::onEvent));
    click(20, 20);
    const auto errors = errorLines(debug);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("click"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Thrower"), std::string::npos) << errors[0];
}

// Each kind of call into user code, made to throw beside one that does not.
TEST_F(ErrorBoundary, EveryKindOfCallbackIsGuardedAndTheNextOneRuns) {
    struct Case {
        const char* name;
        // Text the report must contain: the event type where an event is sent, otherwise the kind
        // of call.
        const char* reportNames;
        // Installs a throwing callback first and then one that sets `ran`.
        std::function<void(bool& ran)> install;
    };
    // The frame tick comes again on each frame of the advance, so a callback that threw every time
    // would report more than the one error expected. The count starts again at 0 for each case.
    int calls = 0;  // the throwing callback throws once, then stays quiet
    const auto fail = [&calls] {
        if (calls++ == 0) throw std::runtime_error("broke");
    };
    const Case cases[] = {
        {"timed call", "timed call",
         [&](bool& ran) {
             platform::setTimeout(Callback::lambda(fail), 10);
             platform::setTimeout(Callback::lambda([&ran] { ran = true; }), 10);
         }},
        {"frame tick", "enterFrame",
         [&](bool& ran) {
             // The ticker is never added to the stage, so the throwing listener and the one that
             // must still run sit on different objects.
             ticker = make<platform::Sprite>();
             ticker->addEventListener(platform::Event::ENTER_FRAME, Callback::lambda(fail));
             stage().addEventListener(platform::Event::ENTER_FRAME, Callback::lambda([&ran] { ran = true; }));
         }},
        {"timer object", "timer",
         [&](bool& ran) {
             // With a repeat count of 1 the timer completes on its first tick. The throw in the
             // TIMER listener must not keep TIMER_COMPLETE from being sent.
             timer = make<platform::Timer>(10, 1);
             timer->addEventListener(platform::TimerEvent::TIMER, Callback::lambda(fail));
             timer->addEventListener(platform::TimerEvent::TIMER_COMPLETE,
                                       Callback::lambda([&ran] { ran = true; }));
             timer->start();
         }},
        {"tween completion", "tween",
         [&](bool& ran) {
             ticker = make<platform::Sprite>();
             // Both tweens have the same length and move different properties, so both completions
             // are due together and the first throws.
             platform::Tweens::to(ticker, 0.01, {.properties = {{"x", 5}}, .onComplete = Callback::lambda(fail)});
             platform::Tweens::to(ticker, 0.01,
                                  {.properties = {{"y", 5}}, .onComplete = Callback::lambda([&ran] { ran = true; })});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame tick case leaves a listener on the stage that refers to ran, a local of its
        // own pass, so each case needs a newly opened stage.
        open(100, 100);
        debug.lines.clear();
        calls = 0;
        bool ran = false;
        c.install(ran);
        loop().advance(200);
        EXPECT_TRUE(ran);
        const auto errors = errorLines(debug);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.reportNames), std::string::npos) << errors[0];
        // The fixture outlives this body, while the callbacks on these objects refer to locals of
        // it, so its hold on them ends here.
        ticker.reset();
        timer.reset();
    }
}

// Both answers are in before one poll reads them, and each completion
// throws: whichever comes first, the other must still complete in that
// same poll.
TEST(HttpErrorBoundary, AThrowingCompletionCostsTheOtherTransfersOfThePollNothing) {
    platform::Runtime runtime;
    test_support::DebugCapture debug;
    // Declared before the server, whose handlers use it by reference, so that it is destroyed
    // after the server.
    test_support::Gate gate;
    test_support::LocalHttpServer server([&gate](test_support::Router& r) {
        r.Get("/(a|b)", [&gate](const httplib::Request& req, httplib::Response& res) {
            gate.pass();
            // The body is the letter matched in the path, so /a answers "a" and the completions
            // can be told apart.
            res.set_content(req.matches[1].str(), "text/plain");
        });
    });
    auto& http = platform::HttpClient::instance();
    std::vector<std::string> completed;
    platform::HttpHandlers throwing;
    throwing.finished = [&completed](platform::HttpAnswer answer) {
        // Recorded before the throw, so a completion counts as run although it fails.
        completed.push_back(answer.body);
        throw std::runtime_error("handler broke");
    };
    for (const char* path : {"/a", "/b"}) {
        platform::HttpTransfer transfer;
        transfer.url = server.url(path);
        http.start(transfer, throwing);
    }
    // Poll until both requests wait at the gate, let both answers go and
    // wait until both are here (the server closes each connection after its
    // answer), then read them with one poll.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline only ends the loop, so that a request that never arrives cannot keep it turning
    // for ever.
    while ((server.count("/a") == 0 || server.count("/b") == 0) && std::chrono::steady_clock::now() < giveUp) {
        http.poll();
        http.wait(5);
    }
    gate.awaitWaiting(2);
    gate.release();
    gate.awaitPassed(2);
    // The remote port picks the client's ends of the connections. CLOSE_WAIT means that the
    // server's close has arrived, and TCP delivers in order, so the whole answer came before it.
    // Nothing polls between the release and this point, so both answers are still unread.
    ASSERT_TRUE(test_support::waitForTcp([&server](const std::vector<test_support::TcpSocket>& sockets) {
        return std::count_if(sockets.begin(), sockets.end(), [&server](const test_support::TcpSocket& s) {
                   return s.remotePort == server.port() && s.state == test_support::TcpSocket::CLOSE_WAIT;
               }) == 2;
    })) << "the answers never arrived";
    ASSERT_TRUE(completed.empty());
    http.poll();

    // Either transfer may complete first, so the order is taken out before comparing.
    std::sort(completed.begin(), completed.end());
    EXPECT_EQ(completed, (std::vector<std::string>{"a", "b"}));
    // A throw must not leave its transfer counted as pending.
    EXPECT_EQ(http.pending(), 0u);
    const auto errors = errorLines(debug);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("handler broke"), std::string::npos) << errors[0];
}

}  // namespace
