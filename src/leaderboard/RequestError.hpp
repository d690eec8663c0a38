#pragma once
// A request the service refuses: the HTTP status and the reason that goes
// back to the client as {"status":"error","error":reason}.

#include <stdexcept>
#include <string>

namespace leaderboard {

class RequestError : public std::runtime_error {
public:
    RequestError(int status, const std::string& reason) : std::runtime_error(reason), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace leaderboard
