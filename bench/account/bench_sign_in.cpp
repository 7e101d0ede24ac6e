// Sign-in speed of the real program under Xvfb against the stand-in server on loopback:
// from the click on "Sign In" (password mode, through the X server) to the first frame
// of the shell rebuilt for the account, against the bare backend round trip of the same
// request (the password grant) sent from this process, measured in turns in one run.
//   bench/account/run_account_bench [BUILD_DIR] [RUNS]
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app_e2e_support.h"
#include "devserver_process.h"
#include "x_pointer.h"

using namespace tamrivel::test;
using namespace tamrivel::test::app;

namespace {

QJsonObject cmd(const QString& name, QJsonObject args = {}) {
    args.insert(QStringLiteral("cmd"), name);
    return args;
}

bool waitFor(AppProcess& app, const std::function<bool(const QJsonObject&)>& check, int timeoutMs = 20000) {
    return app.waitForState(check, timeoutMs).has_value();
}

// The visible centre of a control on the screen; none while it cannot be seen.
std::optional<QPoint> centreOf(AppProcess& app, const QString& name) {
    const QJsonObject found = app.command(cmd("find", {{"name", name}}));
    if (!found.value("inSight").toBool()) return std::nullopt;
    return QPoint(found.value("screenX").toInt(), found.value("screenY").toInt());
}

bool typeInto(AppProcess& app, XPointer& pointer, const QString& field, const QString& text) {
    const auto at = centreOf(app, field);
    if (!at) return false;
    pointer.click(*at);
    QElapsedTimer timer;
    timer.start();
    while (!app.command(cmd("find", {{"name", field}, {"property", "activeFocus"}})).value("value").toBool()) {
        if (timer.elapsed() > 5000) return false;
        QThread::msleep(20);
    }
    return app.command(cmd("type", {{"text", text}})).value("ok").toBool();
}

// One password grant as the backend client sends it; its wall time in milliseconds.
double bareSignIn(QNetworkAccessManager& nam, const QString& baseUrl, const QString& email, const QString& password) {
    QNetworkRequest request(QUrl(baseUrl + "/auth/v1/token?grant_type=password"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("apikey", DevServerProcess::publishableKey().toUtf8());
    const QByteArray body = QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson();
    QElapsedTimer timer;
    timer.start();
    QNetworkReply* reply = nam.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status == 200 ? ms : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    XPointer pointer;
    if (!pointer.ok()) {
        std::fprintf(stderr, "no X display: run it through bench/account/run_account_bench\n");
        return 2;
    }
    DevServerProcess server;
    const QString email = QStringLiteral("bench%1@example.test").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("bench-password-1");
    const QJsonObject signUp{{"email", email}, {"password", password}};
    if (server.request("POST", "/auth/v1/signup", QJsonDocument(signUp).toJson(),
                       {{"Content-Type", "application/json"}}).status != 200) {
        std::fprintf(stderr, "the stand-in refused the account\n");
        return 1;
    }

    AppHome home(server.baseUrl());
    AppProcess app(home);
    if (!app.start() || !waitFor(app, [](const QJsonObject& s) { return s.value("shell").toBool() && s.value("windowVisible").toBool(); })) {
        std::fprintf(stderr, "the program did not start: %s\n", qPrintable(app.standardError()));
        return 1;
    }
    QNetworkAccessManager nam;
    bareSignIn(nam, server.baseUrl(), email, password);  // the connection and the hash warm up as for the app

    std::vector<double> appMs, bareMs;
    std::printf("%-4s %16s %16s\n", "run", "click_to_frame_ms", "round_trip_ms");
    for (int run = 1; run <= runs; ++run) {
        app.command(cmd("openLogin"));
        if (!waitFor(app, [](const QJsonObject& s) { return s.value("topPage").toString() == "loginPage"; })) return 1;
        QThread::msleep(500);  // the page has come in
        if (!typeInto(app, pointer, "loginEmailField", email) || !typeInto(app, pointer, "loginPasswordField", password)) {
            std::fprintf(stderr, "could not type into the sign-in page\n");
            return 1;
        }
        const auto submit = centreOf(app, "authSubmit");
        if (!submit) return 1;
        qint64 clickedAt = 0;
        pointer.click(*submit, [&] { clickedAt = QDateTime::currentMSecsSinceEpoch(); });
        const auto signedIn = app.waitForState(
            [](const QJsonObject& s) { return s.value("signedInFrameEpochMs").toDouble() > 0; }, 20000);
        if (!signedIn) {
            std::fprintf(stderr, "no signed-in frame\n");
            return 1;
        }
        appMs.push_back(signedIn->value("signedInFrameEpochMs").toDouble() - double(clickedAt));
        bareMs.push_back(bareSignIn(nam, server.baseUrl(), email, password));
        std::printf("%-4d %16.0f %16.1f\n", run, appMs.back(), bareMs.back());
        app.command(cmd("signOut"));
        if (!waitFor(app, [](const QJsonObject& s) { return !s.value("hasAccount").toBool() && s.value("navigatorDepth").toInt() == 0; }))
            return 1;
        QThread::msleep(300);
    }
    app.terminate();
    app.waitForExit();

    const double a = median(appMs);
    const double b = median(bareMs);
    const double goal = 1.2 * b + 50;
    std::printf("median: click to signed-in frame %.0f ms vs bare round trip %.1f ms, ratio %.2f; goal <= %.0f ms (1.2 x + 50): %s\n",
                a, b, b > 0 ? a / b : 0.0, goal, a <= goal ? "met" : "missed");
    return 0;
}
