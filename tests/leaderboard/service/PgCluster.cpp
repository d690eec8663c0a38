/*
 * Sets up and runs a throwaway PostgreSQL server that one test process shares. The first call of
 * shared() picks the installed binaries, makes a private folder, runs initdb and starts the
 * server; createDatabase() then hands each caller a fresh database on it. The server programs all
 * go through run(), which changes user when root and turns a failed exit into an exception. The
 * port and the password live in the object, and url() joins them, so it is of use only once
 * start() has set the port.
 */
#include "PgCluster.hpp"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>

#include "ChildProcess.hpp"
#include "TestHttp.hpp"

namespace leaderboard::testing {

namespace {

namespace fs = std::filesystem;

// The newest installed server, e.g. /usr/lib/postgresql/15/bin.
std::string findBinDir() {
    if (const char* dir = std::getenv("KALDORA_PG_BINDIR"); dir && *dir) return dir;
    std::vector<fs::path> versions;
    // With an error code, a missing directory yields no entries instead of an exception, and the
    // message below is raised.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        if (fs::exists(entry.path() / "bin" / "initdb")) versions.push_back(entry.path());
    }
    if (versions.empty()) {
        throw std::runtime_error("no PostgreSQL server under /usr/lib/postgresql: run scripts/install-deps.sh");
    }
    // Compared as numbers: as text, "9" would sort after "15" and the older server would be
    // picked.
    std::sort(versions.begin(), versions.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.filename().string()) < std::stoi(b.filename().string());
    });
    return (versions.back() / "bin").string();
}

// The alphabet has 33 characters, letters and digits only, so the password fits into a URL without
// escaping.
std::string randomPassword() {
    std::random_device random;
    std::string password = "pw-";
    for (int i = 0; i < 16; ++i) password += "abcdefghijkmnopqrstuvwxyz23456789"[random() % 33];
    return password;
}

std::unique_ptr<PgCluster>& sharedSlot() {
    static std::unique_ptr<PgCluster> cluster;
    return cluster;
}

}  // namespace

PgCluster& PgCluster::shared() {
    std::unique_ptr<PgCluster>& slot = sharedSlot();
    if (!slot) {
        slot.reset(new PgCluster());
        slot->start();
    }
    return *slot;
}

// Resetting the slot runs the destructor; an empty slot is left as it is, and a later shared()
// would build a new cluster with its own folder and password.
void PgCluster::stopShared() { sharedSlot().reset(); }

PgCluster::PgCluster() : binDir_(findBinDir()), password_(randomPassword()) {
    char pattern[] = "/tmp/kaldora-pg-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    // mkdtemp creates the folder for its owner alone, so the server's user must own it to get in.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(folder_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            throw std::runtime_error("cannot hand " + folder_ + " to the user nobody");
        }
    }
}

void PgCluster::run(const std::string& program, const std::vector<std::string>& args) const {
    std::vector<std::string> argv;
    // The "--" ends runuser's own options, so those that follow reach the PostgreSQL program.
    if (geteuid() == 0) argv = {"runuser", "-u", "nobody", "--"};
    argv.push_back(binDir_ + "/" + program);
    argv.insert(argv.end(), args.begin(), args.end());
    const test_support::ProgramRun done = test_support::runLogged(argv, folder_ + "/" + program + ".out");
    if (done.exitCode != 0) throw std::runtime_error(program + " failed:\n" + done.output);
}

void PgCluster::start() {
    const std::string passwordFile = folder_ + "/password";
    std::ofstream(passwordFile) << password_ << "\n";
    // Written by this user but read by initdb, which runs as "nobody" under root, hence the read
    // permission for others.
    fs::permissions(passwordFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    run("initdb", {"-D", folder_ + "/data", "-U", "kaldora", "--pwfile=" + passwordFile, "--auth-local=trust",
                   "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync"});
    // A port found free can be taken before the server binds it: try again.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        port_ = freeLoopbackPort();
        try {
            // fsync off: the tests kill the service, never this server.
            run("pg_ctl", {"-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w", "-t", "60", "-o",
                           "-p " + std::to_string(port_) + " -k " + folder_ +
                               " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300",
                           "start"});
            // Reached only when pg_ctl, waiting because of -w, has seen the server up; the
            // destructor stops a server only if this is set.
            running_ = true;
        } catch (const std::runtime_error&) {
            if (attempt == 2) throw;
        }
    }
}

// Fast mode disconnects clients rather than waiting for them to leave. Without -o, pg_ctl reuses
// the options of the first start, and so the same port and socket folder.
void PgCluster::restart() { run("pg_ctl", {"-D", folder_ + "/data", "-m", "fast", "-w", "-t", "60", "restart"}); }

PgCluster::~PgCluster() {
    try {
        // Immediate mode skips the orderly shutdown, as the data is deleted next. The server has
        // to end before its folder goes.
        if (running_) run("pg_ctl", {"-D", folder_ + "/data", "-m", "immediate", "-w", "stop"});
    } catch (const std::exception&) {
        // the folder goes all the same
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string PgCluster::url(const std::string& database) const {
    return "postgresql://kaldora:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PgCluster::createDatabase() {
    // The counter gives leaderboard_1, leaderboard_2 and so on, so callers never share a database
    // within one cluster.
    const std::string name = "leaderboard_" + std::to_string(++databases_);
    PGconn* conn = PQconnectdb(url("postgres").c_str());
    const bool connected = PQstatus(conn) == CONNECTION_OK;
    PGresult* result = connected ? PQexec(conn, ("CREATE DATABASE " + name).c_str()) : nullptr;
    const bool created = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQfinish, which frees the connection and its message with it.
    const std::string error = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!created) throw std::runtime_error("cannot create a test database: " + error);
    return url(name);
}

}  // namespace leaderboard::testing
