#include "platform/backend/rest_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include "platform/backend/auth_client.h"
#include "platform/backend/endpoint.h"
#include "platform/backend/error_decoding.h"
#include "platform/backend/errors.h"

namespace tamrivel::backend {

namespace {

void checkRows(const QJsonValue& rows) {
    if (rows.isObject()) return;
    if (!rows.isArray() || rows.toArray().isEmpty())
        throw ConfigurationError("rows must be an object or a non-empty array of objects");
    for (const QJsonValue& row : rows.toArray())
        if (!row.isObject())
            throw ConfigurationError("rows must be an object or a non-empty array of objects");
}

}  // namespace

RestClient::RestClient(QNetworkAccessManager* nam, const ClientOptions& options, AuthClient* auth)
    : m_nam(nam),
      m_options(options),
      m_clock(options.clock),
      m_auth(auth),
      m_base(checkedBaseUrl(options.baseUrl)),
      m_apiKey(options.apiKey.trimmed()) {
    if (m_apiKey.isEmpty()) throw ConfigurationError("backend publishable key is empty");
}

QUrl RestClient::tableUrl(const QString& table, const QByteArray& query) const {
    QUrl url = m_base;
    url.setPath(m_base.path() + QStringLiteral("/rest/v1/") + table);
    if (!query.isEmpty()) url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QByteArray RestClient::columnsQuery(const QJsonValue& rows) {
    if (!rows.isArray()) return {};
    // The union of the rows' keys, in first-seen order, each quoted.
    QStringList columns;
    QSet<QString> seen;
    for (const QJsonValue& row : rows.toArray()) {
        for (const QString& key : row.toObject().keys()) {
            if (seen.contains(key)) continue;
            seen.insert(key);
            columns << u'"' + key + u'"';
        }
    }
    return "columns=" + encodeQueryValue(columns.join(u','));
}

QCoro::Task<HttpResponse> RestClient::send(QByteArray method, QUrl url, QByteArray prefer,
                                           std::optional<QJsonValue> body, As as) {
    QString bearer = m_apiKey;
    if (m_auth) {
        const std::optional<Session> session = co_await m_auth->validSession();
        if (session) bearer = session->accessToken;
        else if (as == As::SignedInUser) throw sessionMissingError();
    } else if (as == As::SignedInUser) {
        throw sessionMissingError();
    }
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers = {
        {"apikey", m_apiKey.toUtf8()},        {"Authorization", "Bearer " + bearer.toUtf8()},
        {"Accept", "application/json"},       {"Content-Profile", "public"},
        {"Content-Type", "application/json"},
    };
    if (!prefer.isEmpty()) request.headers.append({QByteArray("Prefer"), prefer});
    request.hasBody = body.has_value();
    if (body) {
        request.body = body->isArray()
                           ? QJsonDocument(body->toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(body->toObject()).toJson(QJsonDocument::Compact);
    }
    HttpResponse response = co_await sendHttp(m_nam, clock(), request, m_options.requestTimeout);
    if (response.failure == HttpResponse::Failure::Timeout)
        throw TimeoutError(response.failureText);
    if (response.failure == HttpResponse::Failure::Network)
        throw NetworkError(response.failureText);
    if (response.status < 200 || response.status > 299)
        throw decodeRestError(response.status, response.body);
    co_return response;
}

QCoro::Task<void> RestClient::insert(QString table, QJsonValue rows, As as) {
    checkIdentifier(table, "table");
    checkRows(rows);
    co_await send(QByteArrayLiteral("POST"), tableUrl(table, columnsQuery(rows)),
                  QByteArrayLiteral("return=minimal"), rows, as);
}

QCoro::Task<void> RestClient::upsert(QString table, QJsonValue rows, As as) {
    checkIdentifier(table, "table");
    checkRows(rows);
    co_await send(QByteArrayLiteral("POST"), tableUrl(table, columnsQuery(rows)),
                  QByteArrayLiteral("resolution=merge-duplicates,return=minimal"), rows, as);
}

QCoro::Task<void> RestClient::update(QString table, QString id, QJsonObject values, As as) {
    checkIdentifier(table, "table");
    co_await send(QByteArrayLiteral("PATCH"), tableUrl(table, idFilter(id)),
                  QByteArrayLiteral("return=minimal"), QJsonValue(values), as);
}

QCoro::Task<void> RestClient::remove(QString table, QString id, As as) {
    checkIdentifier(table, "table");
    co_await send(QByteArrayLiteral("DELETE"), tableUrl(table, idFilter(id)),
                  QByteArrayLiteral("return=minimal"), std::nullopt, as);
}

QCoro::Task<QJsonValue> RestClient::rpc(QString name, QJsonObject args) {
    checkIdentifier(name, "procedure");
    // Named locals, no braced list inside the co_await (GCC 12: see platform/syncdb/worker.h).
    const QUrl url = tableUrl(QStringLiteral("rpc/") + name, QByteArray());
    const QByteArray noPreference;
    const HttpResponse response = co_await send(QByteArrayLiteral("POST"), url, noPreference, QJsonValue(args));
    if (response.body.trimmed().isEmpty()) co_return QJsonValue();
    // Wrapped, so that a scalar result parses too.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + response.body + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw RestError(QStringLiteral("The server sent an unreadable result"), QString(),
                        response.status, QString(), QString());
    co_return doc.array().at(0);
}

}  // namespace tamrivel::backend
