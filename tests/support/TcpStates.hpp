#pragma once
// The kernel's table of TCP sockets (/proc/net/tcp and tcp6), for a test
// that waits for an event on a connection instead of sleeping on a guess:
// "the server has read what was sent" (its end's receive queue is empty),
// "the server has answered and closed" (our end is in CLOSE_WAIT).

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace test_support {

struct TcpSocket {
    // The kernel's state numbers (include/net/tcp_states.h).
    enum State { ESTABLISHED = 1, FIN_WAIT1 = 4, FIN_WAIT2 = 5, TIME_WAIT = 6, CLOSE = 7, CLOSE_WAIT = 8, LISTEN = 10 };

    int localPort = 0;
    int remotePort = 0;
    int state = 0;
    uint64_t sendQueue = 0;     // bytes sent and not yet acknowledged
    uint64_t receiveQueue = 0;  // bytes received and not yet read by the socket's owner (for a listener: connections not yet accepted)
};

namespace tcp_detail {

inline void readTable(const char* path, std::vector<TcpSocket>& out) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string slot, local, remote, state, queues;
        if (!(row >> slot >> local >> remote >> state >> queues)) continue;
        const auto port = [](const std::string& address) { return std::stoi(address.substr(address.rfind(':') + 1), nullptr, 16); };
        const size_t colon = queues.find(':');
        out.push_back({port(local), port(remote), std::stoi(state, nullptr, 16),
                       std::stoull(queues.substr(0, colon), nullptr, 16), std::stoull(queues.substr(colon + 1), nullptr, 16)});
    }
}

}  // namespace tcp_detail

// Every TCP socket of this network namespace, IPv4 and IPv6.
inline std::vector<TcpSocket> tcpSockets() {
    std::vector<TcpSocket> out;
    tcp_detail::readTable("/proc/net/tcp", out);
    tcp_detail::readTable("/proc/net/tcp6", out);
    return out;
}

// The local port of a connected or bound socket, 0 when it has none.
inline int localPortOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

// Reads the table until the condition holds; false when `bound` passed first.
inline bool waitForTcp(const std::function<bool(const std::vector<TcpSocket>&)>& condition,
                       std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!condition(tcpSockets())) {
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Until the server listening on `serverPort` has read every byte each of
// our connected sockets sent it (and so has accepted each connection): the
// server's kernel has acknowledged them all, and its ends hold none unread.
inline bool waitUntilServerHasRead(const std::vector<int>& fds, int serverPort,
                                   std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    std::unordered_set<int> clientPorts;
    for (const int fd : fds) clientPorts.insert(localPortOf(fd));
    return waitForTcp(
        [&](const std::vector<TcpSocket>& sockets) {
            size_t acknowledged = 0, read = 0;
            for (const TcpSocket& s : sockets) {
                if (s.state != TcpSocket::ESTABLISHED) continue;
                const bool ours = s.remotePort == serverPort && clientPorts.contains(s.localPort);
                const bool theirs = s.localPort == serverPort && clientPorts.contains(s.remotePort);
                acknowledged += ours && s.sendQueue == 0;
                read += theirs && s.receiveQueue == 0;
            }
            return acknowledged == clientPorts.size() && read == clientPorts.size();
        },
        bound);
}

inline bool waitUntilServerHasRead(int fd, int serverPort, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    return waitUntilServerHasRead(std::vector<int>{fd}, serverPort, bound);
}

}  // namespace test_support
