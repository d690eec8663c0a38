// The request manager against a local HTTP server started by the test: what
// each request carries, the callback kept per URL, the events, the class-wide
// maps, and the time-out on the test's clock.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FreshRuntime.hpp"
#include "LocalHttpServer.hpp"
#include "ketrane/events/RequestEvent.hpp"
#include "ketrane/events/RequestIOErrorEvent.hpp"
#include "ketrane/manager/RequestManager.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Containers.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/core/Json.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/loop/Timer.hpp"

namespace {

using ketrane::events::RequestEvent;
using ketrane::events::RequestIOErrorEvent;
using ketrane::manager::RequestManager;
using platform::Callback;
using platform::make;
using platform::Value;
using test_support::Gate;

constexpr double PATIENCE_MS = 10000;  // only a guard against a hang

// The manager's loader and callback maps are shared by the whole class, so this fixture notes each
// URL it hands out and destroys the loaders afterwards; a leftover loader would otherwise be
// visible to the next test. Members are destroyed in reverse order of declaration, so the server
// goes first, while the gate its handler uses still exists.
class RequestManagerTest : public ::testing::Test {
protected:
    // First, so the other members' services (clock, timers, HTTP, stores)
    // are this runtime's and go before it.
    test_support::FreshRuntime runtime_;
    // The virtual clock starts at 0 before a test sends anything, so time-outs are measured in
    // exact steps and come due only when a test moves the clock.
    RequestManagerTest() {
        platform::useVirtualClock(0);
        watch(manager);
    }
    // Loaders are destroyed before the members go, so none can call back into a dying fixture.
    // Releasing the gate lets a handler still waiting in /held finish before the server is torn
    // down, even when a test stopped early on a failed assertion.
    ~RequestManagerTest() override {
        for (const auto& url : used) manager->destroyLoader(url);
        gate.release();
    }

    // Records the manager's events as "complete URL DATA" and "ioError URL TEXT".
    void watch(const std::shared_ptr<RequestManager>& m) {
        m->addEventListener(RequestEvent::COMPLETE, Callback::lambda([this](const Value& e) {
            auto r = e.as<RequestEvent>();
            events.push_back("complete " + r->url + " " + r->data.toString());
        }));
        m->addEventListener(RequestIOErrorEvent::IOERROR_EVENT, Callback::lambda([this](const Value& e) {
            auto r = e.as<RequestIOErrorEvent>();
            events.push_back("ioError " + r->url + " " + r->text());
        }));
    }
    // A callback that records what it is called with under a name.
    Callback callBack(const std::string& name) {
        // The name is captured by value because the callback runs long after this function has
        // returned.
        return Callback::lambda([this, name](const Value& e) {
            auto r = e.as<RequestEvent>();
            events.push_back(name + " " + r->url + " " + r->data.toString());
        });
    }
    // Remembers the URL for the destructor. The set makes it harmless to ask for the same path
    // twice.
    std::string url(const std::string& path) {
        used.insert(server.url(path));
        return server.url(path);
    }
    static bool pumpUntil(const std::function<bool()>& done) {
        return platform::HttpClient::instance().runUntil(done, PATIENCE_MS);
    }
    // Waits for at least n events, not exactly n, since one pass may deliver several; the tests
    // then compare the whole list, so a surplus event still fails them.
    bool pumpUntilEvents(size_t n) {
        return pumpUntil([&] { return events.size() >= n; });
    }
    // Moves the test's clock on and runs the timers that came due.
    static void advance(double ms) {
        // The clock must move first: the queue is handed the current time and would otherwise find
        // nothing newly due.
        platform::advanceVirtualClock(ms);
        platform::TimerQueue::instance().runDue(platform::milliseconds());
    }
    // Another URL's request, answered: whatever an earlier request could
    // still have sent has arrived by then.
    void drain() {
        bool answered = false;
        // Sent through the second manager, which has no recording listeners, so the drain itself
        // leaves no trace in the events.
        drainer->sendRequest(nullptr, url("/drain"), "GET", 0, RequestManager::FORM_CONTENT,
                           Callback::lambda([&] { answered = true; }));
        ASSERT_TRUE(pumpUntil([&] { return answered; }));
    }
    // Waits until the server has counted a request to /held, so that what the test does next meets
    // a request in flight and not one still to be sent.
    void awaitHeldRequest() {
        ASSERT_TRUE(pumpUntil([&] { return server.count("/held") > 0; }));
    }

    platform::Runtime runtime;  // fresh timers and HTTP client, closed last
    std::shared_ptr<RequestManager> manager = make<RequestManager>();
    std::shared_ptr<RequestManager> drainer = make<RequestManager>();  // its events are not recorded
    std::vector<std::string> events;
    std::set<std::string> used;
    Gate gate;
    test_support::LocalHttpServer server{[this](test_support::Router& s) {
        s.Get("/n", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("n"), "text/plain");
        });
        s.Get("/drain", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        s.Get("/held", [this](const httplib::Request& req, httplib::Response& res) {
            // A request with n=2 skips the gate, so it can be answered while an earlier one to the
            // same URL is still held.
            if (req.get_param_value("n") != "2") gate.pass();
            res.set_content("answer " + req.get_param_value("n"), "text/plain");
        });
    }};
};

TEST_F(RequestManagerTest, AGetSendsItsDataAsTheQueryAndCallsBackBeforeTheEvent) {
    const std::string u = url("/n");
    auto loader = manager->sendRequest(platform::makeObject({{"startIndex", 0}, {"len", 10}, {"n", "x"}}), u, "GET",
                                       10000, RequestManager::FORM_CONTENT, callBack("callBack"));
    // The loader returned is the one kept in the map under the URL as given, without the query.
    EXPECT_EQ(loader, manager->getLoader(u));
    EXPECT_TRUE(events.empty()) << "answers always come later";
    ASSERT_TRUE(pumpUntilEvents(2));
    EXPECT_EQ(events, (std::vector<std::string>{"callBack " + u + " x", "complete " + u + " x"}));
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    // A multimap orders its entries by key, so the expected pairs are listed alphabetically
    // although startIndex was given first. Numbers arrive as text.
    EXPECT_EQ(received[0].params,
              (std::multimap<std::string, std::string>{{"len", "10"}, {"n", "x"}, {"startIndex", "0"}}));
}

TEST_F(RequestManagerTest, APostSendsAFormOrJsonBody) {
    // The /echo route returns the body it received, so the data of the complete event shows what
    // was sent. Form fields keep the order of the object and are percent-encoded as UTF-8: the two
    // characters of the name become three bytes each. With a content type that is neither form nor
    // JSON the body stays empty, even though data was passed.
    struct {
        const char* what;
        Value data;
        std::string contentType;
        std::string body;
    } cases[] = {
        {"form fields", platform::makeObject({{"username", "小明"}, {"liveDays", 15}}), RequestManager::FORM_CONTENT,
         "username=%E5%B0%8F%E6%98%8E&liveDays=15"},
        {"no data, an empty form", nullptr, RequestManager::FORM_CONTENT, ""},
        {"JSON", platform::makeObject({{"a", 1}}), RequestManager::JSON_CONTENT, R"({"a":1})"},
        {"another content type, no data", platform::makeObject({{"a", 1}}), "text/plain", ""},
    };
    const std::string u = url("/echo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one URL and one event list, so the list must be emptied for the wait
        // below to mean this case's answer.
        events.clear();
        manager->post(u, c.data, {}, c.contentType);
        ASSERT_TRUE(pumpUntilEvents(1));
        EXPECT_EQ(events, std::vector<std::string>{"complete " + u + " " + c.body});
        EXPECT_EQ(server.received().back().contentType, c.contentType);
    }
}

TEST_F(RequestManagerTest, OfTwoRequestsToOneUrlOnlyTheSecondIsAnswered) {
    const std::string u = url("/held");
    manager->sendRequest(platform::makeObject({{"n", 1}}), u, "GET", 10000, RequestManager::FORM_CONTENT,
                         callBack("first"));
    awaitHeldRequest();
    manager->sendRequest(platform::makeObject({{"n", 2}}), u, "GET", 10000, RequestManager::FORM_CONTENT,
                         callBack("second"));
    // Both events arrive while the first request is still held at the gate, so they can only
    // belong to the second one.
    ASSERT_TRUE(pumpUntilEvents(2));
    gate.release();
    gate.awaitPassed(1);  // the first answer has gone out, to nobody
    // Without this wait the test could end before a stray first answer had a chance to show up in
    // the list.
    drain();
    EXPECT_EQ(events, (std::vector<std::string>{"second " + u + " answer 2", "complete " + u + " answer 2"}));
}

TEST_F(RequestManagerTest, ANullCallbackLeavesOnlyTheEvent) {
    const std::string u = url("/n");
    manager->sendRequest(platform::makeObject({{"n", 1}}), u, "GET", 10000, RequestManager::FORM_CONTENT,
                         callBack("callBack"));
    ASSERT_TRUE(pumpUntilEvents(2));
    events.clear();
    // The first request left its callback stored under this URL. Sending again without one must
    // clear it, or "callBack" would be recorded a second time.
    manager->sendRequest(platform::makeObject({{"n", 2}}), u, "GET");
    ASSERT_TRUE(pumpUntilEvents(1));
    drain();
    EXPECT_EQ(events, std::vector<std::string>{"complete " + u + " 2"});
}

TEST_F(RequestManagerTest, ARefusedConnectionIsOneIoErrorWithTheUrlAndNoCallback) {
    const std::string u = "http://127.0.0.1:" + std::to_string(test_support::refusedPort()) + "/getPlayers.php";
    // This URL does not come from the test server, so it is registered by hand for the clean-up.
    used.insert(u);
    manager->sendRequest(nullptr, u, "GET", 10000, RequestManager::FORM_CONTENT, callBack("callBack"));
    ASSERT_TRUE(pumpUntilEvents(1));
    // Twice the 10000 ms time-out: a timer still running would add a second ioError here.
    advance(20000);  // a failure stops the time-out too
    ASSERT_EQ(events.size(), 1u);
    // The wording of the error differs between platforms, so only the prefix is compared, and then
    // that some text follows it.
    EXPECT_TRUE(events[0].starts_with("ioError " + u + " ")) << events[0];
    EXPECT_NE(events[0], "ioError " + u + " ") << "with the platform's text";
}

TEST_F(RequestManagerTest, AServerThatNeverAnswersTimesUpOnTheTestsClockAndItsLateAnswerIsDropped) {
    const std::string u = url("/held");
    manager->sendRequest(platform::makeObject({{"n", 1}}), u, "GET", 3000, RequestManager::FORM_CONTENT,
                         callBack("callBack"));
    awaitHeldRequest();
    // One millisecond short of the 3000 ms limit nothing may happen; the next single millisecond
    // reaches it exactly.
    advance(2999);
    EXPECT_TRUE(events.empty());
    advance(1);
    EXPECT_EQ(events, std::vector<std::string>{"ioError " + u + " time up"});

    gate.release();
    gate.awaitPassed(1);
    drain();
    // Covers a timer that would fire again as well as a late answer.
    advance(20000);
    EXPECT_EQ(events, std::vector<std::string>{"ioError " + u + " time up"}) << "no answer after the time-out";

    // The loader serves the next request.
    manager->sendRequest(platform::makeObject({{"n", 2}}), u, "GET");
    // The list still holds the time-out entry, so the new answer is the second event.
    ASSERT_TRUE(pumpUntilEvents(2));
    EXPECT_EQ(events.back(), "complete " + u + " answer 2");
}

TEST_F(RequestManagerTest, AnAnsweredRequestNeverTimesUp) {
    const std::string u = url("/n");
    manager->sendRequest(platform::makeObject({{"n", 1}}), u, "GET", 3000);
    ASSERT_TRUE(pumpUntilEvents(1));
    // Far beyond the 3000 ms limit; the answer must have stopped the timer, or an ioError would
    // follow the complete event.
    advance(20000);
    EXPECT_EQ(events, std::vector<std::string>{"complete " + u + " 1"});
}

TEST_F(RequestManagerTest, DestroyLoaderCancelsTheRequestAndItsTimeOut) {
    manager->destroyLoader(url("/never-used"));  // nothing to destroy: nothing happens
    EXPECT_FALSE(manager->hasLoader(url("/never-used")));

    const std::string u = url("/held");
    auto first = manager->sendRequest(platform::makeObject({{"n", 1}}), u, "GET", 3000, RequestManager::FORM_CONTENT,
                                      callBack("callBack"));
    awaitHeldRequest();
    manager->destroyLoader(u);
    EXPECT_FALSE(manager->hasLoader(u));
    EXPECT_EQ(manager->getLoader(u), nullptr);
    // The time-out is tried first, while the server still holds the answer; only then is the gate
    // opened. Neither may report anything once the loader is destroyed.
    advance(20000);
    gate.release();
    gate.awaitPassed(1);
    drain();
    EXPECT_TRUE(events.empty());

    auto second = manager->sendRequest(platform::makeObject({{"n", 2}}), u, "GET");
    EXPECT_NE(second, first) << "a new loader";
    ASSERT_TRUE(pumpUntilEvents(1));
    EXPECT_EQ(events, std::vector<std::string>{"complete " + u + " answer 2"});
}

TEST_F(RequestManagerTest, TheMapsBelongToTheClassAndAReplacedLoaderStillReportsUnderItsUrl) {
    const std::string u = url("/n");
    auto older = manager->createLoader(u);
    auto other = make<RequestManager>();
    // The loader was created through one manager and is found through another, so the map is not
    // kept per instance.
    EXPECT_TRUE(other->hasLoader(u));
    EXPECT_EQ(other->getLoader(u), older);

    // Creating a loader for a URL that already has one makes a new loader and puts it in the old
    // one's place in the map.
    auto newer = manager->createLoader(u);
    EXPECT_NE(newer, older);
    EXPECT_EQ(other->getLoader(u), newer);
    // The loaded address carries a query, but the event must name the URL the loader was created
    // for. The replaced loader still reports to the manager that made it.
    platform::URLRequest request(u + "?n=old");
    older->load(request);
    ASSERT_TRUE(pumpUntilEvents(1));
    EXPECT_EQ(events, std::vector<std::string>{"complete " + u + " old"});
}

}  // namespace
