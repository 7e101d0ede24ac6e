#pragma once

// Starts the real tamrivel-devserver on a free loopback port and talks plain HTTP to it.

#include <httplib.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace tamrivel::test {

inline constexpr const char* kAnonKey = "tamrivel-devserver-publishable-key";

struct Reply {
    int status = 0;               // 0: no HTTP answer (see error)
    httplib::Error error = httplib::Error::Success;
    std::string body;
    httplib::Headers headers;

    QJsonValue json() const;
    QJsonObject obj() const { return json().toObject(); }
    std::string header(const std::string& name) const;
    // The "code" of an error body, whichever shape it has (string code, or legacy error_code).
    std::string code() const;
};

class DevServerProcess {
public:
    // Always adds --data (a private folder) unless args has it; --email-interval 0 unless given.
    explicit DevServerProcess(QStringList args = {}, const QString& dataDir = {});
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    int port() const { return m_port; }
    QString dataDir() const { return m_dataDir; }
    QProcess& process() { return *m_process; }

    // Headers: the apikey is added unless withKey is false.
    Reply send(const std::string& method, const std::string& path, const std::string& body = {},
               httplib::Headers headers = {}, bool withKey = true) const;
    Reply get(const std::string& path, httplib::Headers headers = {}) const { return send("GET", path, {}, headers); }
    Reply post(const std::string& path, const QJsonValue& body, httplib::Headers headers = {}) const;

    // Convenience flows.
    QJsonObject signUp(const std::string& email, const std::string& password, const std::string& name = "Ann") const;
    QJsonObject signIn(const std::string& email, const std::string& password) const;
    // Codes sent to an address, oldest first.
    QJsonArray outbox(const std::string& email) const;
    std::string lastCode(const std::string& email) const;

private:
    std::unique_ptr<QProcess> m_process;
    QTemporaryDir m_tmp;
    QString m_dataDir;
    int m_port = 0;
};

httplib::Headers bearer(const QJsonObject& session);
std::string json(const QJsonValue& v);
// The claims of a JWT, without checking it.
QJsonObject jwtClaims(const std::string& token);
std::string urlEncode(const std::string& s);

}  // namespace tamrivel::test
