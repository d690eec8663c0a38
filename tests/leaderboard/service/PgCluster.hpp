#pragma once
// A temporary PostgreSQL cluster for the tests: initdb and pg_ctl in a
// temporary folder, on a free loopback port, with password logins over TCP.
// PostgreSQL refuses to run as root, so as root it runs as "nobody".

#include <string>
#include <vector>

namespace leaderboard::testing {

class PgCluster {
public:
    // The one cluster of this test process, started on first use and
    // stopped at exit.
    static PgCluster& shared();
    // Stops the shared cluster if it was started.
    static void stopShared();

    // A new empty database; returns its postgresql:// URL with the password.
    std::string createDatabase();
    const std::string& password() const { return password_; }
    // Stops the server (closing every connection to it) and starts it again
    // on the same port.
    void restart();

    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

private:
    PgCluster();
    void start();
    std::string url(const std::string& database) const;
    // Runs a PostgreSQL program, as "nobody" when we are root.
    void run(const std::string& program, const std::vector<std::string>& args) const;

    std::string binDir_;
    std::string folder_;
    std::string password_;
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
};

}  // namespace leaderboard::testing
