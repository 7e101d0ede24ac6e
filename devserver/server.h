#pragma once

#include "store.h"

#include <httplib.h>

#include <QJsonObject>

#include <atomic>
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
    std::string manifestFile;
    bool verbose = false;
};

// A rule of the fault injector: the next `remaining` requests whose path starts with `prefix`
// (and whose method matches, when given) are delayed, answered with a fixed status, or dropped.
struct Fault {
    enum Kind { Delay, Status, Drop };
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

private:
    void registerAuth();
    void registerRest();
    void registerDev();
    httplib::Server::HandlerResponse applyFaults(const httplib::Request& req, httplib::Response& res);
    bool sleepUnlessStopping(int ms);

    Config m_config;
    std::unique_ptr<Store> m_store;
    std::string m_jwtSecret;
    httplib::Server m_http;
    int m_port = 0;

    std::mutex m_faultMutex;
    std::list<Fault> m_faults;
    std::int64_t m_nextFaultId = 1;
    std::condition_variable m_stopCv;
    std::atomic<bool> m_stopping{false};
};

// Helpers used by the route files.
void writeJson(httplib::Response& res, int status, const std::string& json);
// The query string's parameters in order, percent-decoded ("+" as a blank). Unlike
// Request::params this never mixes in a form-encoded body.
std::vector<std::pair<std::string, std::string>> queryParams(const httplib::Request& req);
std::string headerOr(const httplib::Request& req, const std::string& name, const std::string& fallback = {});

}  // namespace tamrivel::devserver
