#pragma once

#include "store.h"

#include <httplib.h>

#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamrivel::devserver {

struct Config {
    std::string dataDir;
    int port = 0;
    std::string jwtSecret;           // empty: generated once per data folder
    std::string anonKey = "tamrivel-devserver-publishable-key";
    bool confirmEmail = false;       // sign-up waits for the e-mailed code
    std::int64_t accessTokenTtl = 3600;
    std::int64_t otpTtl = 86400;     // lifetime of e-mailed codes
    std::int64_t emailInterval = 60; // minimum seconds between two mails of one kind per user
    std::int64_t refreshTokenReuseInterval = 10;  // seconds a rotated refresh token may be swapped again
    std::string manifestFile;
    bool verbose = false;
    std::int64_t syncKeepaliveMs = 20000;  // interval of the stream's token_expires_in lines
};

// Wakes the open sync streams after every change of the store (REST writes, write
// checkpoints); each looks whether its user's bucket changed.
class SyncHub {
public:
    void notify() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_version;
        }
        m_cv.notify_all();
    }
    std::uint64_t version() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_version;
    }
    // Waits until the version differs from `seen` or `ms` pass; returns the version.
    std::uint64_t waitChange(std::uint64_t seen, int ms) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_version != seen; });
        return m_version;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::uint64_t m_version = 0;
};

// Test controls of the sync stream (POST /__dev/sync-faults).
struct SyncFaults {
    int dropAfterLines = -1;   // the next stream is cut after this many lines
    int corruptChecksums = 0;  // so many next checkpoint lines carry a wrong bucket checksum; -1: all
    int withholdComplete = 0;  // so many next checkpoints go without their checkpoint_complete
};

// A rule of the fault injector: the next `remaining` requests whose path starts with `prefix`
// (and whose method matches, when given) are delayed, answered with a fixed status, or dropped;
// or they are handled as usual and then their answer is delayed or lost (the connection drops).
struct Fault {
    enum Kind { Delay, Status, Drop, DelayAnswer, DropAnswer };
    std::int64_t id = 0;
    std::string prefix;
    std::string method;
    int remaining = 1;  // < 0: until cleared
    Kind kind = Status;
    int delayMs = 0;
    int status = 500;
    std::string body;
    std::string contentType;
    std::map<std::string, std::string> headers;
};

class DevServer;

// Registers routes behind the fault injector. Faults are looked up once the request's
// body has been read, so an injected answer leaves the connection fit for the client's
// next request, as a real server's error answer does.
class Routes {
public:
    using Handler = httplib::Server::Handler;
    Routes(DevServer& server, httplib::Server& http) : m_server(server), m_http(http) {}
    Routes& Get(const std::string& pattern, Handler handler);
    Routes& Post(const std::string& pattern, Handler handler);
    Routes& Put(const std::string& pattern, Handler handler);
    Routes& Patch(const std::string& pattern, Handler handler);
    Routes& Delete(const std::string& pattern, Handler handler);

private:
    Handler withFaults(Handler handler);
    DevServer& m_server;
    httplib::Server& m_http;
};

class DevServer {
public:
    explicit DevServer(Config config);
    ~DevServer();

    int bind();         // returns the port
    bool listen();      // blocks until stop()
    void stop();

    // Shared with the route files.
    Config& config() { return m_config; }
    Store& store() { return *m_store; }
    const std::string& jwtSecret() const { return m_jwtSecret; }
    std::string issuer() const;
    // False (with a 401 written) when the gateway would refuse the request for its key.
    bool checkApiKey(const httplib::Request& req, httplib::Response& res) const;
    SyncHub& syncHub() { return m_syncHub; }
    bool stopping() const { return m_stopping.load(); }

private:
    friend class Routes;
    void registerAuth();
    void registerRest();
    void registerDev();
    void registerSync();
    // Handled: the fault answered (or dropped) the request. Otherwise `after` holds a fault
    // that applies once the handler has run.
    httplib::Server::HandlerResponse applyFaults(const httplib::Request& req, httplib::Response& res,
                                                 std::optional<Fault>* after);
    void applyAfter(const Fault& fault, const httplib::Request& req, httplib::Response& res);
    bool sleepUnlessStopping(int ms);

    Config m_config;
    std::unique_ptr<Store> m_store;
    std::string m_jwtSecret;
    httplib::Server m_http;
    Routes m_routes{*this, m_http};
    int m_port = 0;

    std::mutex m_faultMutex;
    std::list<Fault> m_faults;
    std::int64_t m_nextFaultId = 1;
    std::condition_variable m_stopCv;
    std::atomic<bool> m_stopping{false};
    SyncHub m_syncHub;
public:
    std::mutex syncFaultMutex;
    SyncFaults syncFaults;
};

// Helpers used by the route files.
void writeJson(httplib::Response& res, int status, const std::string& json);
// The query string's parameters in order, percent-decoded ("+" as a blank). Unlike
// Request::params this never mixes in a form-encoded body.
std::vector<std::pair<std::string, std::string>> queryParams(const httplib::Request& req);
std::string headerOr(const httplib::Request& req, const std::string& name, const std::string& fallback = {});

}  // namespace tamrivel::devserver
