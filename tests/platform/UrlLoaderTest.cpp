// The URL loader against a local HTTP server started by the test: what a
// request carries, what each kind of answer and failure sends, dropping
// and cancelling, and that everything arrives from the loop's polling.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "FreshRuntime.hpp"
#include "LocalHttpServer.hpp"
#include "LoopbackSocket.hpp"
#include "platform/backends/HeadlessBackend.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Containers.hpp"
#include "platform/net/HTTPStatusEvent.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/net/IOErrorEvent.hpp"
#include "platform/loop/MainLoop.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/net/ProgressEvent.hpp"
#include "platform/loop/Timer.hpp"
#include "platform/net/URLLoader.hpp"

namespace {

using platform::Callback;
using platform::HttpClient;
using platform::make;
using platform::URLLoader;
using platform::URLRequest;
using test_support::Gate;
using test_support::LocalHttpServer;

// Caps each pumpUntil() call and the hand-written loop in the main loop test. A run that works
// ends as soon as its condition holds, so a larger value slows down failures only.
constexpr double PATIENCE_MS = 10000;  // only a guard against a hang
// Two three-byte characters and seven ASCII ones: 13 bytes in UTF-8 but 9 characters. Progress
// counts and sizes can therefore be told apart from character counts.
const std::string TEXT = "你好, world";

// Every event a loader sends, as one line each.
class EventLog {
public:
    // The listeners capture this, so a log must stay at its address and outlive any polling that
    // can still deliver events to its loader. Listeners that a test adds itself come after these.
    explicit EventLog(const std::shared_ptr<URLLoader>& loader) {
        loader->addEventListener(platform::ProgressEvent::PROGRESS, Callback::lambda([this](const platform::Value& e) {
            auto p = e.as<platform::ProgressEvent>();
            lines.push_back("progress " + platform::numberToText(p->bytesLoaded()) + "/" +
                            platform::numberToText(p->bytesTotal()));
        }));
        loader->addEventListener(platform::HTTPStatusEvent::HTTP_STATUS, Callback::lambda([this](const platform::Value& e) {
            lines.push_back("httpStatus " + std::to_string(e.as<platform::HTTPStatusEvent>()->status()));
        }));
        loader->addEventListener(platform::Event::COMPLETE, Callback::lambda([this]() { lines.push_back("complete"); }));
        loader->addEventListener(platform::IOErrorEvent::IO_ERROR, Callback::lambda([this](const platform::Value& e) {
            auto error = e.as<platform::IOErrorEvent>();
            // The error's text is kept in texts rather than in the line, so that tests can compare
            // whole sequences of lines without depending on its wording.
            lines.push_back("ioError " + std::to_string(error->errorID()));
            texts.push_back(error->text());
        }));
    }
    // A status line is not an end: an ioError or a completion still follows it. Waiting for this
    // alone does not prove that nothing more comes, which is why several tests call drain()
    // afterwards.
    bool ended() const {
        for (const auto& line : lines)
            if (line == "complete" || line.starts_with("ioError")) return true;
        return false;
    }
    // Matches by prefix, so count("httpStatus") finds "httpStatus 200" and "httpStatus 404" alike.
    int count(const std::string& prefix) const {
        int n = 0;
        for (const auto& line : lines) n += line.starts_with(prefix);
        return n;
    }
    std::vector<std::string> lines;
    std::vector<std::string> texts;
};

// Members are destroyed in reverse order: the server first, then the gate its handlers use, then
// the runtimes. Nothing that a handler touches may be declared after the server.
class UrlLoaderTest : public ::testing::Test {
protected:
    // First, so the other members' services (clock, timers, HTTP, stores)
    // are this runtime's and go before it.
    test_support::FreshRuntime runtime_;
    void SetUp() override { platform::useVirtualClock(0); }
    // The destructor body runs before any member is destroyed, so a /held handler still waiting at
    // the gate can return before the server goes. Tests that never release the gate themselves
    // depend on this.
    ~UrlLoaderTest() override { gate.release(); }

    // Runs the client on the test's own thread, and events reach the listeners during this call. A
    // false result means that PATIENCE_MS went by first, so callers assert on it.
    static bool pumpUntil(const std::function<bool()>& done) {
        return HttpClient::instance().runUntil(done, PATIENCE_MS);
    }
    // Another request, answered: whatever an earlier one could still have
    // sent has arrived by then.
    void drain() {
        auto sentinel = make<URLLoader>();
        EventLog log(sentinel);
        sentinel->load(URLRequest(server.url("/text")));
        // A failed ASSERT in a helper returns from the helper only. The test is marked as failed
        // but carries on after the call.
        ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    }
    // Starts a request the server holds, and waits until the server has it.
    void loadHeld(URLLoader& loader) {
        // Compares with the count taken before the load, so an earlier /held request in the same
        // test cannot satisfy the wait.
        const size_t before = server.count("/held");
        loader.load(URLRequest(server.url("/held")));
        ASSERT_TRUE(pumpUntil([&] { return server.count("/held") > before; }));
    }

    platform::Runtime runtime;  // fresh timers and HTTP client, closed last
    Gate gate;
    LocalHttpServer server{[this](test_support::Router& s) {
        s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(TEXT, "text/plain; charset=utf-8");
        });
        // Answers with the value it was asked for, so the body shows which request was answered.
        s.Get("/n", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("n"), "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, "text/plain");
        });
        // Contains every byte value, including zero and bytes that are not valid UTF-8, so
        // treating the body as text would show up as a changed or shortened answer.
        s.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
            std::string bytes;
            for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
            res.set_content(bytes, "application/octet-stream");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such thing", "text/plain");
        });
        // Runs on a server thread, not the test's. Other routes must still be answered while this
        // one waits, since tests load /n or /text in the meantime.
        s.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            gate.pass();
            res.set_content("late", "text/plain");
        });
        s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // The provider is called again with the offset reached so far: at 0 it writes three
            // bytes, at 3 it ends the body. A chunked answer has no Content-Length.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) sink.write("abc", 3);
                else sink.done();
                return true;
            });
        });
        // set_content() announces the length, so here the client can know the size before the body
        // arrives. /streamed sends the same bytes unannounced.
        s.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
        });
        s.Get("/streamed", [](const httplib::Request& req, httplib::Response& res) {
            const size_t n = std::stoul(req.get_param_value("n"));
            res.set_chunked_content_provider("text/plain", [n](size_t offset, httplib::DataSink& sink) {
                // Sends pieces of at most 4096 bytes. For n=1025 the first call writes 1025 bytes
                // and the second, at offset 1025, ends the body; n=1048577 takes 256 full pieces
                // and one of a single byte. The temporary string lives until write() returns.
                if (offset < n) return sink.write(std::string(std::min<size_t>(n - offset, 4096), 'x').data(),
                                                  std::min<size_t>(n - offset, 4096));
                sink.done();
                return true;
            });
        });
        s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        s.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
    }};
};

TEST_F(UrlLoaderTest, AGetCarriesItsVariablesAsTheQueryAndAnswersAsText) {
    auto loader = make<URLLoader>();
    EventLog log(loader);
    URLRequest request(server.url("/text"));
    request.setData(platform::makeObject({{"startIndex", 0}, {"len", 10}}));
    loader->load(request);
    EXPECT_TRUE(log.lines.empty()) << "nothing is sent from inside load()";

    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    const std::string size = std::to_string(TEXT.size());
    // The whole sequence is compared, so this also fixes the order: progress, then status, then
    // completion. Both numbers are 13, the byte length of TEXT.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"progress " + size + "/" + size, "httpStatus 200", "complete"}));
    EXPECT_EQ(loader->data().toString(), TEXT);
    EXPECT_EQ(loader->status(), 200);
    // The header is asked for in lower case although the server sends it as Content-Type, so the
    // lookup must ignore case.
    EXPECT_EQ(loader->responseHeader("content-type"), "text/plain; charset=utf-8");
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    // A multimap sorts by key, so the comparison does not depend on the order in which the
    // variables were written into the query.
    EXPECT_EQ(received[0].params, (std::multimap<std::string, std::string>{{"len", "10"}, {"startIndex", "0"}}));
}

TEST_F(UrlLoaderTest, APostSendsItsDataAsTheBodyWithItsContentTypeAndHeaders) {
    // Variables are percent-encoded as UTF-8: the space becomes %20 rather than a plus sign, and
    // the & inside a value becomes %26 so that it cannot split the pair. A text goes out
    // unchanged, and null gives an empty body that still carries its content type.
    struct {
        const char* what;
        platform::Value data;
        std::string contentType;
        std::string body;
    } cases[] = {
        {"variables", platform::makeObject({{"a", "x y&z"}, {"名", "中"}}), URLRequest::FORM_CONTENT,
         "a=x%20y%26z&%E5%90%8D=%E4%B8%AD"},
        {"a text", "{\"k\": 1}", "application/json", "{\"k\": 1}"},
        {"nothing", nullptr, URLRequest::FORM_CONTENT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto loader = make<URLLoader>();
        EventLog log(loader);
        URLRequest request(server.url("/echo"));
        // Given in lower case on purpose of the check below: the server must see "POST".
        request.setMethod("post");
        request.setContentType(c.contentType);
        request.setData(c.data);
        request.addHeader("X-Kaldora", "yes");
        // The server's record keeps growing across the cases, so each one is checked against the
        // count before it.
        const size_t before = server.received().size();
        loader->load(request);
        ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));

        EXPECT_EQ(log.lines.back(), "complete");
        EXPECT_EQ(loader->data().toString(), c.body);
        auto received = server.received();
        ASSERT_EQ(received.size(), before + 1);
        EXPECT_EQ(received.back().method, "POST");
        EXPECT_EQ(received.back().body, c.body);
        EXPECT_EQ(received.back().contentType, c.contentType);
        EXPECT_EQ(received.back().headers["X-Kaldora"], "yes");
    }
}

TEST_F(UrlLoaderTest, BinaryAnswersKeepEveryByte) {
    auto loader = make<URLLoader>();
    loader->setDataFormat(platform::URLLoaderDataFormat::BINARY);
    EventLog log(loader);
    loader->load(URLRequest(server.url("/binary")));
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));

    ASSERT_EQ(loader->bytes().size(), 256u);
    // The cast is needed because char may be signed: byte 200 would otherwise compare as -56.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<unsigned char>(loader->bytes()[static_cast<size_t>(i)]), i);
    // In the binary format the answer is found in bytes() only, and data() stays null.
    EXPECT_TRUE(loader->data().isNull());
    EXPECT_THROW(loader->setDataFormat("variables"), platform::ArgumentError);
}

TEST_F(UrlLoaderTest, ARedirectIsFollowed) {
    auto loader = make<URLLoader>();
    EventLog log(loader);
    loader->load(URLRequest(server.url("/moved")));
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    EXPECT_EQ(log.lines.back(), "complete");
    // The /moved answer itself does not carry TEXT, so this body can only come from the second
    // request.
    EXPECT_EQ(loader->data().toString(), TEXT);
}

TEST_F(UrlLoaderTest, EachFailureIsOneIoErrorAndNoCompletion) {
    struct {
        const char* what;
        std::string url;
        int status;  // of the httpStatus event; 0: none is sent
        // For a failed transfer this is curl's own result code; for an error status it is the HTTP
        // status itself. The redirect to a local file has both sides: the 302 did arrive and is
        // reported, then following it fails with the curl code.
        int id;
    } cases[] = {
        {"a refused connection", "http://127.0.0.1:" + std::to_string(test_support::refusedPort()) + "/", 0,
         CURLE_COULDNT_CONNECT},
        {"an error status", server.url("/missing"), 404, 404},
        {"a local file", "file:///etc/passwd", 0, CURLE_UNSUPPORTED_PROTOCOL},
        {"a redirect to a local file", server.url("/to-file"), 302, CURLE_UNSUPPORTED_PROTOCOL},
        {"no URL at all", "", 0, CURLE_URL_MALFORMAT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto loader = make<URLLoader>();
        EventLog log(loader);
        loader->load(URLRequest(c.url));
        EXPECT_TRUE(log.lines.empty()) << "nothing is sent from inside load()";
        ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
        // The log already has its end here. Pumping through one more request gives a second error
        // or a late completion the chance to appear before the lines are compared.
        drain();

        std::vector<std::string> expected;
        if (c.status) expected.push_back("httpStatus " + std::to_string(c.status));
        expected.push_back("ioError " + std::to_string(c.id));
        // An error page's bytes may come first; they are not the point here.
        std::erase_if(log.lines, [](const std::string& line) { return line.starts_with("progress"); });
        EXPECT_EQ(log.lines, expected);
        ASSERT_EQ(log.texts.size(), 1u);
        EXPECT_FALSE(log.texts[0].empty());
    }
}

TEST_F(UrlLoaderTest, AnErrorStatusNamesItselfAndKeepsItsBody) {
    auto loader = make<URLLoader>();
    EventLog log(loader);
    loader->load(URLRequest(server.url("/missing")));
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    EXPECT_EQ(log.texts, std::vector<std::string>{"HTTP status 404"});
    // The body stays readable after the ioError, unlike that of an answer refused for its size.
    EXPECT_EQ(loader->data().toString(), "no such thing");
}

TEST_F(UrlLoaderTest, ANewLoadDropsTheRequestStillRunning) {
    auto loader = make<URLLoader>();
    EventLog log(loader);
    loadHeld(*loader);
    URLRequest second(server.url("/n"));
    second.setData(platform::makeObject({{"n", 2}}));
    // The first request is still held at this point, so the loader has to let go of it. Its body
    // would be "late", while the new one answers "2".
    loader->load(second);
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    // The order matters: release the old answer, wait until its handler has passed the gate, then
    // drain. Draining first would prove nothing, as the old answer could not have been sent yet.
    gate.release();
    gate.awaitPassed(1);  // the held answer has gone out, to nobody
    drain();

    EXPECT_EQ(log.count("complete"), 1);
    EXPECT_EQ(log.count("httpStatus"), 1);
    EXPECT_EQ(loader->data().toString(), "2");
}

TEST_F(UrlLoaderTest, CloseCancelsWithoutAnyEvent) {
    auto loader = make<URLLoader>();
    EventLog log(loader);
    loadHeld(*loader);
    EXPECT_TRUE(loader->busy());
    loader->close();
    // Checked without pumping in between: close() takes effect at once, not at the next poll.
    EXPECT_FALSE(loader->busy());
    gate.release();
    gate.awaitPassed(1);
    drain();
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(UrlLoaderTest, ALoaderThatDiesTakesItsRequestWithIt) {
    auto loader = make<URLLoader>();
    loadHeld(*loader);
    const size_t running = HttpClient::instance().pending();
    // This is the only owner the test holds, so the loader dies here if neither the client nor the
    // request keeps it alive. The count must drop without any polling.
    loader.reset();
    EXPECT_EQ(HttpClient::instance().pending(), running - 1);
}

TEST_F(UrlLoaderTest, ListenersMayCloseOrReloadFromInsideAnEvent) {
    // Closing at the status: the answer is not completed.
    auto closing = make<URLLoader>();
    EventLog closed(closing);
    // Captures the pointer by reference. A copy held by the loader's own listener would make the
    // loader own itself and never be freed.
    closing->addEventListener(platform::HTTPStatusEvent::HTTP_STATUS, Callback::lambda([&] { closing->close(); }));
    closing->load(URLRequest(server.url("/text")));
    // Waits for the status rather than for ended(), since a closed loader sends neither a
    // completion nor an error.
    ASSERT_TRUE(pumpUntil([&] { return closed.count("httpStatus") == 1; }));
    drain();
    EXPECT_EQ(closed.lines.back(), "httpStatus 200");

    // Loading anew at the completion: the next answer comes as usual.
    auto chaining = make<URLLoader>();
    EventLog chained(chaining);
    int completions = 0;
    chaining->addEventListener(platform::Event::COMPLETE, Callback::lambda([&] {
        // Only the first completion loads again; without the counter each answer would start
        // another request. The wait below uses the counter too, because ended() is already true
        // after the first answer.
        if (++completions == 1) chaining->load(URLRequest(server.url("/binary")));
    }));
    chaining->load(URLRequest(server.url("/text")));
    ASSERT_TRUE(pumpUntil([&] { return completions == 2; }));
    EXPECT_EQ(chaining->bytes().size(), 256u);
}

TEST_F(UrlLoaderTest, ProgressCarriesTheAnnouncedLengthOrNoneWithout) {
    auto loader = make<URLLoader>();
    EventLog log(loader);
    loader->load(URLRequest(server.url("/chunked")));
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    // Without a Content-Length the total in the event is 0, meaning unknown. After completion
    // bytesTotal() gives the 3 bytes that were received.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"progress 3/0", "httpStatus 200", "complete"}));
    EXPECT_EQ(loader->bytesTotal(), 3) << "known once the answer is in";
}

TEST_F(UrlLoaderTest, TheWholeTransferTimesOut) {
    test_support::SilentListener silent;
    auto loader = make<URLLoader>();
    loader->setTimeout(100);
    EventLog log(loader);
    loader->load(URLRequest(silent.url("/")));
    ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
    // No status line comes before the error, because no answer ever arrived.
    EXPECT_EQ(log.lines, std::vector<std::string>{"ioError " + std::to_string(CURLE_OPERATION_TIMEDOUT)});
}

TEST_F(UrlLoaderTest, TheMainLoopDeliversAnswersBetweenFrames) {
    // Nothing attaches the client: the loop polls its own.
    platform::MainLoop loop(std::make_unique<platform::HeadlessBackend>(), 100, 100);
    auto loader = make<URLLoader>();
    EventLog log(loader);
    loader->load(URLRequest(server.url("/text")));
    // Uses the real clock, since the fixture has made the platform's clock virtual. The cast is
    // required: milliseconds cannot be built from a double.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(PATIENCE_MS));
    while (!log.ended() && std::chrono::steady_clock::now() < giveUp) {
        loop.step(1);
        // Waits briefly for the network between steps, so the loop does not spin while the answer
        // is on its way.
        HttpClient::instance().wait(5);
    }
    EXPECT_EQ(log.lines.back(), "complete");
}

// --- Answer size -----------------------------------------------------------------

TEST_F(UrlLoaderTest, AnAnswerAboveTheLimitIsOneIoErrorAndKeepsNoBytes) {
    // The limit is inclusive: with 1024, an answer of 1024 bytes is taken and one of 1025 is
    // refused. Both routes are tried because /sized announces its length while /streamed does not,
    // so there the bytes must be counted as they come. A limit of 0 does not refuse everything:
    // 1048576 bytes are still taken.
    struct Case {
        const char* path;
        uint64_t limit;
        bool taken;
    };
    const Case cases[] = {
        {"/sized?n=1024", 1024, true},        {"/sized?n=1025", 1024, false},
        {"/streamed?n=1024", 1024, true},     {"/streamed?n=1025", 1024, false},
        {"/sized?n=1048576", 0, true},        {"/sized?n=1048577", URLLoader::DEFAULT_MAX_ANSWER_BYTES, false},
        {"/streamed?n=1048577", URLLoader::DEFAULT_MAX_ANSWER_BYTES, false},
    };
    for (const Case& c : cases) {
        // The inner parentheses make a std::string first; adding the literal directly to c.path
        // would add two pointers, which does not compile.
        SCOPED_TRACE(c.path + (" limit " + std::to_string(c.limit)));
        auto loader = make<URLLoader>();
        // Cases with the default limit leave the loader untouched, so they test the value it
        // starts with rather than the setter.
        if (c.limit != URLLoader::DEFAULT_MAX_ANSWER_BYTES) loader->setMaxAnswerBytes(c.limit);
        EventLog log(loader);
        loader->load(URLRequest(server.url(c.path)));
        ASSERT_TRUE(pumpUntil([&] { return log.ended(); }));
        if (c.taken) {
            EXPECT_EQ(log.lines.back(), "complete");
            EXPECT_EQ(log.count("ioError"), 0);
        } else {
            // Only the last line and the counts are checked, which leaves open whether progress or
            // a status came before the refusal.
            EXPECT_EQ(log.lines.back(), "ioError " + std::to_string(HttpClient::ANSWER_TOO_LARGE));
            EXPECT_EQ(log.count("ioError"), 1);
            EXPECT_EQ(log.count("complete"), 0);
            EXPECT_TRUE(loader->bytes().empty());
        }
    }
}

// The resident memory of the process now, in bytes.
size_t residentBytes() {
    // The first two fields are the total and the resident size, both in pages: 2560 resident pages
    // of 4096 bytes give 10485760. If the file cannot be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Answers one request with a body that never ends, sent from one buffer so
// that the server itself allocates nothing while it streams.
class EndlessServer {
public:
    EndlessServer() : listener_(test_support::listenOnLoopback(port_)), thread_([this] { serve(); }) {}
    ~EndlessServer() {
        ::shutdown(listener_, SHUT_RDWR);
        // Shutting down the listener wakes a thread still blocked in accept(). A stream already
        // under way ends only when the client closes its connection. The descriptor is closed
        // after the join, so the thread cannot be left using a number that has been given to
        // something else.
        thread_.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    void serve() {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        char request[4096];
        // The request's content does not matter, since every request gets the same answer. Reading
        // it merely waits until the client has asked.
        [[maybe_unused]] const ssize_t got = ::recv(client, request, sizeof request, 0);
        // There is no Content-Length, and the connection's close would mark the end of the body,
        // so the client cannot tell the size in advance.
        static const char head[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
        static const std::string chunk(64 * 1024, 'x');
        // The -1 leaves out the literal's terminating zero. MSG_NOSIGNAL turns a send to a closed
        // connection into an error that ends the loop below; without it SIGPIPE would end the
        // whole process. A partial send is harmless, as the body is the same letter throughout.
        bool open = ::send(client, head, sizeof head - 1, MSG_NOSIGNAL) > 0;
        while (open) open = ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
        ::close(client);
    }
    // Declaration order is initialization order: the port must exist before listenOnLoopback()
    // fills it in, and the thread must start last because serve() uses the listener.
    int port_ = 0;
    int listener_;
    std::thread thread_;
};

TEST_F(UrlLoaderTest, AnEndlessAnswerEndsInOneIoErrorWithoutGrowingMemory) {
    drain();  // the client and its libraries are loaded before measuring
    EndlessServer endless;
    auto loader = make<URLLoader>();
    EventLog log(loader);
    const size_t before = residentBytes();
    // Starting from the first measurement keeps peak - before from wrapping around below zero,
    // even if memory shrinks during the transfer.
    size_t peak = before;
    loader->load(URLRequest(endless.url()));
    ASSERT_TRUE(pumpUntil([&] {
        // Sampled each time the condition is checked, so growth during the stream is seen even if
        // it is given back before the error arrives.
        peak = std::max(peak, residentBytes());
        return log.ended();
    }));
    EXPECT_EQ(log.count("ioError"), 1);
    EXPECT_EQ(log.lines.back(), "ioError " + std::to_string(HttpClient::ANSWER_TOO_LARGE));
    // The bound is 10 MiB, or 10485760 bytes, for the whole process, including the server thread
    // and its 64 KiB buffer. The loader keeps its default answer limit here.
    EXPECT_LT(peak - before, size_t(10) << 20) << "bytes more while the answer streamed";
}

}  // namespace
