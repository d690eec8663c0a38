#include "TestHttp.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace leaderboard::testing {

// With exceptions turned off, a body that is not JSON gives a discarded value instead of throwing.
nlohmann::json HttpAnswer::json() const { return nlohmann::json::parse(body, nullptr, false); }

std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    const auto encode = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            // As a plain char, a byte from 0x80 up may be negative, which isalnum does not accept
            // and which would give a wrong index into HEX. Byte 0xE5 becomes HEX[14] and HEX[5],
            // so "%E5".
            const auto byte = static_cast<unsigned char>(c);
            if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
                out += c;
            } else {
                out += '%';
                out += HEX[byte >> 4];
                out += HEX[byte & 0xf];
            }
        }
        return out;
    };
    std::string body;
    // A space is written as %20, not as a plus: {"a", "1 2"} and {"b", "&"} give "a=1%202&b=%26".
    for (const auto& [name, value] : fields) body += (body.empty() ? "" : "&") + encode(name) + "=" + encode(value);
    return body;
}

std::string requestText(const std::string& method, const std::string& target, const std::string& body,
                        const std::vector<std::string>& headerLines) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const std::string& line : headerLines) text += line + "\r\n";
    // A POST without a body still says Content-Length: 0, so the service knows that nothing
    // follows. A GET without one leaves the header out.
    if (!body.empty() || method == "POST") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

int connectTo(int port) { return connectFrom(nullptr, port); }

int connectFrom(const char* source, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (source) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source, &local.sin_addr);
        if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{30, 0};  // a stuck service fails the test instead of hanging it
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The port left at 0 makes bind choose a free one, and getsockname reads back which it was. The
// socket is closed so that the server can bind the same port.
int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

HttpAnswer parseAnswer(const std::string& raw) {
    HttpAnswer answer;
    const size_t end = raw.find("\r\n\r\n");
    // The status stays 0 until the whole header block is there, so isComplete can call this on a
    // partly received answer.
    if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return answer;
    // "HTTP/1.1 " is nine characters, so the three digits of the status start at index 9.
    answer.status = std::stoi(raw.substr(9, 3));
    std::istringstream head(raw.substr(0, end));
    std::string line;
    std::getline(head, line);
    while (std::getline(head, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        // getline splits at the line feed and leaves the carriage return. The last header has
        // none, since `head` stops before the blank line, hence the check.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        answer.headers[name] = value;
    }
    answer.body = raw.substr(end + 4);
    return answer;
}

namespace {

// An answer without Content-Length never counts as complete. sendRaw then reads until the
// connection closes or times out and still returns it, while readAnswers leaves it out.
bool isComplete(const std::string& raw) {
    const HttpAnswer answer = parseAnswer(raw);
    if (answer.status == 0) return false;
    const auto length = answer.headers.find("content-length");
    // More bytes than the length are fine: on a kept connection they belong to the next answer.
    return length != answer.headers.end() && answer.body.size() >= std::stoul(length->second);
}

}  // namespace

bool sendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        // send may take only part of the bytes, so the loop goes on from there. MSG_NOSIGNAL turns
        // a closed peer into an error result; otherwise SIGPIPE would end the test process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::vector<HttpAnswer> readAnswers(int fd, size_t count) {
    std::vector<HttpAnswer> answers;
    std::string raw;
    char buffer[4096];
    while (answers.size() < count) {
        // The bytes at hand are tried before the next recv, because one recv can bring several
        // answers and waiting for more would then block until the timeout.
        if (isComplete(raw)) {
            HttpAnswer answer = parseAnswer(raw);
            const size_t bodyStart = raw.find("\r\n\r\n") + 4;
            const size_t length = std::stoul(answer.headers.at("content-length"));
            answer.body = raw.substr(bodyStart, length);  // the next answer may follow
            // Only this answer's head and body are removed. With a body start of 80 and a length
            // of 20, the next answer begins at byte 100 and moves to the front.
            raw.erase(0, bodyStart + length);
            answers.push_back(std::move(answer));
            continue;
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        raw.append(buffer, static_cast<size_t>(n));
    }
    return answers;
}

std::string readToEnd(int fd) {
    std::string raw;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) raw.append(buffer, static_cast<size_t>(n));
    return raw;
}

std::string keepAliveSubmit(const std::vector<std::pair<std::string, std::string>>& fields) {
    const std::string body = formEncode(fields);
    return std::string("POST ") + SUBMIT + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

HttpAnswer sendRaw(int port, const std::string& requestBytes) {
    const int fd = connectTo(port);
    if (fd < 0) return {};
    size_t sent = 0;
    while (sent < requestBytes.size()) {
        const ssize_t n = send(fd, requestBytes.data() + sent, requestBytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the service may answer and close before reading everything
        sent += static_cast<size_t>(n);
    }
    // Up to the end of the body: the service may keep the connection open
    // after an answer to a request it could not read.
    std::string raw;
    char buffer[4096];
    ssize_t n = 0;
    while (!isComplete(raw) && (n = recv(fd, buffer, sizeof buffer, 0)) > 0) raw.append(buffer, static_cast<size_t>(n));
    close(fd);
    return parseAnswer(raw);
}

HttpAnswer submit(int port, const std::vector<std::pair<std::string, std::string>>& fields,
                  const std::vector<std::string>& headerLines) {
    std::vector<std::string> headers = {"Content-Type: application/x-www-form-urlencoded"};
    // The caller's lines are added after the default one, so passing another Content-Type sends
    // two of them and replaces nothing.
    headers.insert(headers.end(), headerLines.begin(), headerLines.end());
    return sendRaw(port, requestText("POST", SUBMIT, formEncode(fields), headers));
}

// The query goes into the target exactly as given, so the caller does any percent-encoding.
HttpAnswer fetch(int port, const std::string& query) {
    return sendRaw(port, requestText("GET", std::string(FETCH) + (query.empty() ? "" : "?" + query)));
}

HttpAnswer healthz(int port) { return sendRaw(port, requestText("GET", "/healthz")); }

}  // namespace leaderboard::testing
