#pragma once

// One HTTP exchange over QNetworkAccessManager with a time-out. An answer with
// any status is a response; only a missing answer is a failure.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;

namespace tamrivel {
class Clock;
}

namespace tamrivel::backend {

struct HttpRequest {
    QByteArray method;  // GET, POST, PUT, PATCH, DELETE
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool hasBody = false;
};

struct HttpResponse {
    enum class Failure { None, Network, Timeout };
    Failure failure = Failure::None;
    QString failureText;  // transport's description; never holds headers or bodies
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
};

// The time-out runs on `clock`.
QCoro::Task<HttpResponse> sendHttp(QNetworkAccessManager* nam, tamrivel::Clock& clock, HttpRequest request,
                                   std::chrono::milliseconds timeout);

}  // namespace tamrivel::backend
