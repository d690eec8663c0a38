#pragma once
// The HTTP client as its runtime's loop sees it: polled every turn, busy
// while transfers are under way. One definition for both clients (libcurl
// on the desktop, fetch() in the browser); each source includes it.

#include "platform/core/Runtime.hpp"
#include "platform/loop/Polled.hpp"
#include "platform/net/HttpClient.hpp"

namespace platform {

class HttpClient::PolledClient final : public Polled {
public:
    explicit PolledClient(HttpClient& client)
        : client_(client), services_(Runtime::current().service<PolledServices>()) {
        services_.add(*this);
    }
    ~PolledClient() override { services_.remove(*this); }
    PolledClient(const PolledClient&) = delete;
    PolledClient& operator=(const PolledClient&) = delete;
    void poll() override { client_.poll(); }
    bool busy() const override { return client_.pending() > 0; }

private:
    HttpClient& client_;
    PolledServices& services_;
};

}  // namespace platform
