#include "platform/backend/http_transport.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

#include "platform/clock/clock.h"

namespace tamrivel::backend {

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QCoro::Task<HttpResponse> sendHttp(QNetworkAccessManager* nam, tamrivel::Clock& clock, HttpRequest request,
                                   std::chrono::milliseconds timeout) {
    QNetworkRequest req(request.url);
    // The API never redirects; following one could carry the token elsewhere.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);

    QNetworkReply* raw = nullptr;
    if (request.method == "GET")
        raw = nam->get(req);
    else if (request.method == "DELETE" && !request.hasBody)
        raw = nam->deleteResource(req);
    else
        raw = nam->sendCustomRequest(req, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        raw, [](QNetworkReply* r) { r->deleteLater(); });

    bool timedOut = false;
    QPointer<QNetworkReply> guard(raw);
    tamrivel::TimerHandle timer = clock.singleShot(int(timeout.count()), [&timedOut, guard] {
        timedOut = true;
        // Queued: aborting finishes the reply, and the awaiting code must not run
        // (and drop this timer) inside the timer's own signal.
        if (guard)
            QMetaObject::invokeMethod(guard.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    });
    co_await reply.get();
    timer.cancel();

    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        response.failure = HttpResponse::Failure::Timeout;
        response.failureText =
            QStringLiteral("The server did not answer within %1 s")
                .arg(QString::number(static_cast<double>(timeout.count()) / 1000.0));
        co_return response;
    }
    if (!status.isValid()) {
        response.failure = HttpResponse::Failure::Network;
        response.failureText = reply->errorString();
        co_return response;
    }
    response.status = status.toInt();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    co_return response;
}

}  // namespace tamrivel::backend
