#pragma once

// Starts the local stand-in server (tamrivel-devserver) on a free loopback port
// with its own data folder, for tests that talk to a real server. Reusable by
// any test target: add devserver_process.cpp to its sources and link
// Qt6::Network.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace tamrivel::test {

class DevServerProcess {
public:
    // The devserver's default publishable key (its --anon-key default).
    static QString publishableKey();
    // build/bin/tamrivel-devserver, or $TAMRIVEL_DEVSERVER.
    static QString programPath();
    static bool available();

    // Starts the server with `extraArgs` (e.g. --confirm-email, --access-token-ttl 2)
    // and waits for its "listening on 127.0.0.1:PORT" line. Throws std::runtime_error
    // when it does not start within 15 s.
    explicit DevServerProcess(QStringList extraArgs = {});
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    int port() const { return m_port; }
    QString baseUrl() const;  // http://127.0.0.1:PORT
    QString dataDir() const { return m_data.path(); }

    // Dev endpoints, answered synchronously (a nested event loop). Throws
    // std::runtime_error when no answer or a non-2xx status comes.
    QJsonDocument devGet(const QString& pathAndQuery);
    QJsonDocument devPost(const QString& path, const QJsonObject& body);

    struct Reply {
        int status = 0;  // 0: no answer
        QByteArray body;
    };
    // Any request, with the publishable key as apikey; for checks that need a
    // raw answer.
    Reply request(const QByteArray& method, const QString& pathAndQuery,
                  const QByteArray& body = {},
                  const QList<QPair<QByteArray, QByteArray>>& headers = {});

    // The newest one-time code mailed to `email` (empty when none).
    QString lastCode(const QString& email);
    // Fault injection: see the devserver's POST /__dev/faults.
    void addFault(const QJsonObject& fault);
    void clearFaults();

private:
    QTemporaryDir m_data;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

}  // namespace tamrivel::test
