#pragma once
// A bare HTTP/1.1 server on a free loopback port for tests that need
// answers no well-behaved library would give: a range request answered with
// the whole resource, a body without a length, a range other than the one
// asked for. One connection at a time, closed after each answer. The
// handler runs on the server's thread.

#include "LoopbackSocket.hpp"
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

struct RawRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct RawResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool announceLength = true;  // false: the body ends when the connection does
};

class RawHttpServer {
public:
    using Handler = std::function<RawResponse(const RawRequest&)>;

    explicit RawHttpServer(Handler handler) : handler_(std::move(handler)) {
        fd_ = test_support::listenOnLoopback(port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawHttpServer() {
        ::shutdown(fd_, SHUT_RDWR);  // wakes the accept
        thread_.join();
        ::close(fd_);
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<RawRequest> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void serve() {
        for (;;) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            answer(client);
            ::close(client);
        }
    }

    void answer(int client) {
        std::string head;
        char c;
        while (!head.ends_with("\r\n\r\n") && ::read(client, &c, 1) == 1) head += c;
        RawRequest request = parse(head);
        // Read the body whole: closing with bytes unread would reset the
        // connection and could lose the answer on its way.
        const std::string length = request.header("content-length");
        if (!length.empty()) {
            request.body.resize(std::stoul(length));
            for (size_t got = 0; got < request.body.size();) {
                const ssize_t n = ::read(client, request.body.data() + got, request.body.size() - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
        }
        {
            std::lock_guard lock(mutex_);
            received_.push_back(request);
        }
        const RawResponse response = handler_(request);
        std::string out = "HTTP/1.1 " + std::to_string(response.status) + " X\r\nConnection: close\r\n";
        for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
        if (response.announceLength) out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
        out += "\r\n" + response.body;
        for (size_t done = 0; done < out.size();) {
            // A client may hang up early (a cancelled request): no SIGPIPE.
            const ssize_t n = ::send(client, out.data() + done, out.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    static RawRequest parse(const std::string& head) {
        RawRequest r;
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const size_t space = first.find(' ');
        r.method = first.substr(0, space);
        r.target = first.substr(space + 1, first.rfind(' ') - space - 1);
        for (size_t at = lineEnd + 2; at < head.size();) {
            const size_t end = head.find("\r\n", at);
            const std::string line = head.substr(at, end - at);
            at = end + 2;
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const size_t value = line.find_first_not_of(' ', colon + 1);
            r.headers[name] = value == std::string::npos ? std::string() : line.substr(value);
        }
        return r;
    }

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<RawRequest> received_;
};

}  // namespace test_support
