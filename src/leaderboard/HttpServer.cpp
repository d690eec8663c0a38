#include "leaderboard/HttpServer.hpp"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "leaderboard/Replies.hpp"

namespace leaderboard {

namespace {

constexpr const char* JSON = "application/json; charset=utf-8";

// Each connection is served by one thread from start to end, so the start
// of the request being served can sit in a thread-local for the log line.
thread_local std::chrono::steady_clock::time_point requestStart;
thread_local bool requestTimed = false;

std::string queryOf(const std::string& target) {
    const size_t question = target.find('?');
    return question == std::string::npos ? std::string{} : target.substr(question + 1);
}

// For the answers httplib makes itself (a request it could not read, one
// too large, a path no handler takes).
std::string reasonFor(int status) {
    switch (status) {
        case 400: return "malformed request";
        case 404: return "unknown path";
        case 413: return "request body too large";
        case 414: return "request line too long";
        default: return "request refused";
    }
}

}  // namespace

HttpServer::HttpServer(Service& service, const Settings& settings, Log& log)
    : service_(service),
      settings_(settings),
      log_(log),
      clients_(settings.trustedProxies),
      server_(std::make_unique<httplib::Server>()) {
    install();
}

HttpServer::~HttpServer() = default;

void HttpServer::install() {
    configureConnections();
    installHandlers();
    installErrorAnswers();
    installLog();
}

void HttpServer::configureConnections() {
    httplib::Server& s = *server_;
    const auto threads = static_cast<size_t>(settings_.threads);
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.set_keep_alive_max_count(static_cast<size_t>(std::min(settings_.keepAliveMaxRequests, settings_.threads - 1)));
    s.set_keep_alive_timeout(settings_.keepAliveTimeoutSeconds);
    s.set_read_timeout(settings_.readTimeoutSeconds, 0);
    s.set_write_timeout(settings_.writeTimeoutSeconds, 0);
    s.set_payload_max_length(settings_.maxBodyBytes);
    s.set_tcp_nodelay(true);
    // httplib's default also sets SO_REUSEPORT, which lets a second instance
    // bind the same port and silently take half the connections.
    s.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

void HttpServer::installHandlers() {
    httplib::Server& s = *server_;
    s.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        requestStart = std::chrono::steady_clock::now();
        requestTimed = true;
        // httplib would inflate a compressed body past the size limit.
        if (req.has_header("Content-Encoding")) {
            res.status = 415;
            res.set_header("Connection", "close");
            res.set_content(errorJson("compressed bodies are not accepted"), JSON);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        const ServiceRequest request{req.method,
                                     req.path,
                                     queryOf(req.target),
                                     req.get_header_value("Content-Type"),
                                     req.body,
                                     clients_.of(req.remote_addr, req.get_header_value("X-Real-IP"))};
        ServiceReply reply = service_.handle(request);
        res.status = reply.status;
        for (auto& [name, value] : reply.headers) res.set_header(name, value);
        res.set_content(std::move(reply.body), JSON);
    };
    // Every method reaches the service, which answers 405 or 404 itself.
    s.Get(".*", handler);
    s.Post(".*", handler);
    s.Put(".*", handler);
    s.Patch(".*", handler);
    s.Delete(".*", handler);
    s.Options(".*", handler);
}

void HttpServer::installErrorAnswers() {
    httplib::Server& s = *server_;
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;  // the service's own answer
        // After a request that could not be read, the rest of the stream
        // cannot be trusted to start a new one: ask the client to hang up
        // (httplib itself would keep the connection for the keep-alive time).
        res.set_header("Connection", "close");
        res.set_content(errorJson(reasonFor(res.status)), JSON);
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            log_.info(std::string("request failed: ") + e.what());
        } catch (...) {
            log_.info("request failed: unknown exception");
        }
        res.status = 500;
        res.set_content(errorJson("internal error"), JSON);
    });
}

void HttpServer::installLog() {
    server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        const auto duration = requestTimed ? std::chrono::steady_clock::now() - requestStart
                                           : std::chrono::steady_clock::duration::zero();
        requestTimed = false;
        log_.request(req.method, req.path, res.status, duration);
    });
}

int HttpServer::bind() {
    const std::string& host = settings_.listenHost;
    errno = 0;
    const int port = settings_.listenPort == 0 ? server_->bind_to_any_port(host)
                                               : (server_->bind_to_port(host, settings_.listenPort) ? settings_.listenPort : -1);
    if (port <= 0) {
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(settings_.listenPort) +
                                 (errno ? std::string(": ") + std::strerror(errno) : std::string{}));
    }
    return port;
}

void HttpServer::run() { server_->listen_after_bind(); }

void HttpServer::stop() { server_->stop(); }

bool HttpServer::running() const { return server_->is_running(); }

}  // namespace leaderboard
