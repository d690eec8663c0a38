#pragma once
// HTTP as the tests speak it: plain bytes over a loopback socket, so that a
// test controls every byte of a request, malformed ones included.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace leaderboard::testing {

inline constexpr const char* FETCH = "/game/kaldora/v1.1/getPlayers.php";
inline constexpr const char* SUBMIT = "/game/kaldora/v1.1/submitPlayer.php";

struct HttpAnswer {
    int status = 0;  // 0 when no answer came
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    nlohmann::json json() const;
};

// Percent-encodes every byte but letters, digits and "-._~".
std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// "METHOD target HTTP/1.1" with Host, Connection: close, the extra header
// lines and, when there is a body, its Content-Length.
std::string requestText(const std::string& method, const std::string& target, const std::string& body = "",
                        const std::vector<std::string>& headerLines = {});

// The status line, the headers and whatever follows them; status 0 when
// the bytes hold no complete header block.
HttpAnswer parseAnswer(const std::string& raw);

// Sends the bytes on a new connection and reads the answer to its end.
HttpAnswer sendRaw(int port, const std::string& requestBytes);

// The usual requests of the game.
HttpAnswer submit(int port, const std::vector<std::pair<std::string, std::string>>& fields,
                  const std::vector<std::string>& headerLines = {});
HttpAnswer fetch(int port, const std::string& query = "");
HttpAnswer healthz(int port);

// A connected loopback socket, or -1.
int connectTo(int port);
// The same from another loopback address ("127.0.0.2"): another client.
int connectFrom(const char* source, int port);

// A loopback port that was free a moment ago, for a server the test starts.
int freeLoopbackPort();

// Sends all bytes on the socket; false when the peer stopped taking them.
bool sendAll(int fd, const std::string& bytes);
// Reads answers from the socket until `count` are complete or it closes.
std::vector<HttpAnswer> readAnswers(int fd, size_t count);

// Every byte the socket gives until the peer closes it.
std::string readToEnd(int fd);

// A submit's request bytes that keep the connection open.
std::string keepAliveSubmit(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace leaderboard::testing
