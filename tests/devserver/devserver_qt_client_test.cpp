// Requests exactly as Qt's network stack sends them (the app's transport): an empty POST, a
// DELETE without body, a PATCH through sendCustomRequest, and a dropped connection.

#include "devserver_process.h"

#include <gtest/gtest.h>

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace tamrivel::test;

namespace {

struct QtReply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

QCoro::Task<QtReply> request(QNetworkAccessManager& nam, int port, QByteArray method, QString path,
                             QByteArray token = {}, std::optional<QByteArray> body = std::nullopt) {
    QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    req.setRawHeader("apikey", kAnonKey);
    req.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token);
    req.setRawHeader("Content-Type", "application/json;charset=UTF-8");
    QNetworkReply* raw = method == "DELETE" && !body ? nam.deleteResource(req)
                                                     : nam.sendCustomRequest(req, method, body.value_or(QByteArray()));
    co_await raw;
    QtReply out;
    out.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.error = raw->error();
    out.body = raw->readAll();
    raw->deleteLater();
    co_return out;
}

TEST(DevServerWithQtClient, AcceptsTheRequestsQtSends) {
    DevServerProcess server;
    const QJsonObject session = server.signUp("qt@example.com", "secret1");
    const QByteArray token = session.value("access_token").toString().toUtf8();
    const QString uid = session.value("user").toObject().value("id").toString();
    QNetworkAccessManager nam;

    QtReply r = QCoro::waitFor(request(nam, server.port(), "POST", "/rest/v1/gardens", token,
                                       QByteArray::fromStdString(json(QJsonObject{{"id", "qt-g"}, {"user_id", uid}}))));
    EXPECT_EQ(r.status, 201) << r.body.toStdString();
    r = QCoro::waitFor(request(nam, server.port(), "PATCH", "/rest/v1/gardens?id=eq.qt-g", token, QByteArray("{\"name\":\"n\"}")));
    EXPECT_EQ(r.status, 204) << r.body.toStdString();
    r = QCoro::waitFor(request(nam, server.port(), "DELETE", "/rest/v1/gardens?id=eq.qt-g", token));
    EXPECT_EQ(r.status, 204) << r.body.toStdString();
    r = QCoro::waitFor(request(nam, server.port(), "POST", "/auth/v1/logout?scope=global", token, QByteArray()));
    EXPECT_EQ(r.status, 204) << r.body.toStdString();
    r = QCoro::waitFor(request(nam, server.port(), "GET", "/auth/v1/user", token, std::nullopt));
    EXPECT_EQ(r.status, 403) << r.body.toStdString();
}

TEST(DevServerWithQtClient, DroppedConnectionIsATransportError) {
    DevServerProcess server;
    // Qt 6.4 sends a request once more when the connection closes before any answer, so a drop
    // that the app should see needs a count of 2 (or -1).
    server.send("POST", "/__dev/faults", json(QJsonObject{{"path", "/auth/v1/token"}, {"count", 2}, {"drop", true}}), {}, false);
    QNetworkAccessManager nam;
    QtReply r = QCoro::waitFor(request(nam, server.port(), "POST", "/auth/v1/token?grant_type=password", {},
                                       QByteArray(R"({"email":"a@example.com","password":"secret1"})")));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error, QNetworkReply::NoError);
    EXPECT_LT(r.error, QNetworkReply::ContentAccessDenied);  // a network-layer error, not an HTTP one
}

}  // namespace
