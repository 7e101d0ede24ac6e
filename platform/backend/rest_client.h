#pragma once

// Client of the hosted REST service (/rest/v1): row writes by id and remote
// procedure calls. Signed in, requests carry the user's access token (refreshed
// first when due); signed out, the publishable key, unless a write asks for the
// signed-in user only.
//
// Errors: RestError for an error answer, NetworkError / TimeoutError when none
// came, AuthError when the session could not be refreshed.

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include "platform/backend/client_options.h"
#include "platform/backend/http_transport.h"
#include "platform/clock/clock.h"

class QNetworkAccessManager;

namespace tamrivel::backend {

class AuthClient;

class RestClient {
public:
    // Whom a write is made for: whoever is there (the publishable key when signed out), or
    // only the signed-in user: without a session (a sign-out, a refused refresh) nothing is
    // sent and the write fails with an AuthError without code.
    enum class As { AnyCaller, SignedInUser };

    // Throws ConfigurationError like AuthClient.
    RestClient(QNetworkAccessManager* nam, const ClientOptions& options, AuthClient* auth);

    // One row (object) or several (array of objects).
    QCoro::Task<void> insert(QString table, QJsonValue rows, As as = As::AnyCaller);
    // Insert, merging into an existing row with the same primary key.
    QCoro::Task<void> upsert(QString table, QJsonValue rows, As as = As::AnyCaller);
    // Sets `values` on the rows whose id equals `id` (none matching is no error).
    QCoro::Task<void> update(QString table, QString id, QJsonObject values, As as = As::AnyCaller);
    QCoro::Task<void> remove(QString table, QString id, As as = As::AnyCaller);
    // POST /rest/v1/rpc/<name>; the result, or null for a void function.
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject args = {});

    // Pieces of the requests, exposed for tests of their encoding.
    QUrl tableUrl(const QString& table, const QByteArray& query) const;
    static QByteArray columnsQuery(const QJsonValue& rows);

private:
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, QByteArray prefer,
                                   std::optional<QJsonValue> body, As as = As::AnyCaller);

    QNetworkAccessManager* m_nam;
    ClientOptions m_options;
    // The options' clock, or the process-wide one at each use.
    tamrivel::Clock& clock() const { return m_clock ? *m_clock : tamrivel::Clock::instance(); }
    tamrivel::Clock* m_clock;
    AuthClient* m_auth;
    QUrl m_base;
    QString m_apiKey;
};

}  // namespace tamrivel::backend
