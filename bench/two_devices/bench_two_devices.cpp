// Two instances of the real program under Xvfb, signed in to one account with data sync
// on, against the stand-in server on loopback. Measured, in turns, in one run:
//  - the app: from the first frame of A's focus screen that shows its session completed
//    to the first frame of B's Storage tab that shows the day's minutes with it (both
//    frames timed by each program's test control on the same wall clock); on the way,
//    when the row's checkpoint went past on a stream of the account held by this
//    process, and when B's Storage tab took the new minutes (before drawing them);
//  - the baseline: one upload of a session row as the upload connector sends it (REST
//    upsert) from this process under a second account, its round trip, and what the
//    sync stream of that account, held open by this process, takes after the answer to
//    deliver the row and complete its checkpoint.
// Goal: the app under 1 s and under 1.5 times the baseline (round trip plus delivery).
//   bench/two_devices/run_two_devices_bench [BUILD_DIR] [RUNS]
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QJsonArray>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <tuple>
#include <vector>

#include "device.h"
#include "devserver_process.h"

using namespace tamrivel::test;
using namespace tamrivel::test::app;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The password grant of an account: its access token and user id.
std::pair<QByteArray, QString> signIn(DevServerProcess& server, const QByteArray& body) {
    const auto reply = server.request("POST", "/auth/v1/token?grant_type=password", body, {{"Content-Type", "application/json"}});
    const QJsonObject session = QJsonDocument::fromJson(reply.body).object();
    return {session.value("access_token").toString().toUtf8(), session.value("user").toObject().value("id").toString()};
}

QNetworkRequest streamRequest(const QString& baseUrl, const QByteArray& token) {
    QNetworkRequest request(QUrl(baseUrl + "/sync/stream"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Token " + token);
    return request;
}

QByteArray streamBody() {
    return QJsonDocument(QJsonObject{{"client_id", "bench"}, {"raw_data", true}, {"buckets", QJsonArray()}}).toJson();
}

// A sync stream of the instances' account, read on a thread of its own while this one
// drives the instances, so that what arrives is timed as it arrives.
class StreamWatcher : public QThread {
public:
    StreamWatcher(QString baseUrl, QByteArray token) : m_baseUrl(std::move(baseUrl)), m_token(std::move(token)) {}
    ~StreamWatcher() override {
        quit();
        wait();
    }
    qsizetype received() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received.size();
    }
    // When the stream, from offset `from` on, had delivered a row of `table` and the
    // checkpoint that completes it (wall clock, ms); 0 when it has not.
    qint64 deliveredAt(qsizetype from, const QByteArray& table) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        const qsizetype row = m_received.indexOf(table, from);
        const qsizetype done = row < 0 ? -1 : m_received.indexOf("checkpoint_complete", row);
        if (done < 0) return 0;
        for (const auto& [epochMs, end] : m_arrivals)
            if (end > done) return epochMs;
        return 0;
    }

protected:
    void run() override {
        QNetworkAccessManager nam;
        QNetworkReply* stream = nam.post(streamRequest(m_baseUrl, m_token), streamBody());
        QObject::connect(stream, &QNetworkReply::readyRead, [this, stream] {
            const QByteArray chunk = stream->readAll();
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received += chunk;
            m_arrivals.push_back({now, m_received.size()});
        });
        exec();
        stream->abort();
        delete stream;
    }

private:
    const QString m_baseUrl;
    const QByteArray m_token;
    mutable std::mutex m_mutex;
    QByteArray m_received;
    std::vector<std::pair<qint64, qsizetype>> m_arrivals;  // wall clock, end of what had come
};

// A second account's session and its sync stream, held by this process.
class BareClient {
public:
    BareClient(DevServerProcess& server, const QString& email, const QString& password) : m_server(server) {
        const QByteArray body = QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson();
        m_server.request("POST", "/auth/v1/signup", body, {{"Content-Type", "application/json"}});
        std::tie(m_token, m_userId) = signIn(m_server, body);
    }
    bool ok() const { return !m_token.isEmpty(); }

    // Opens the stream and reads it up to its first complete checkpoint.
    bool openStream() {
        m_stream = m_nam.post(streamRequest(m_server.baseUrl(), m_token), streamBody());
        QObject::connect(m_stream, &QNetworkReply::readyRead, [this] { m_received += m_stream->readAll(); });
        return waitFor([&] { return m_received.contains("checkpoint_complete"); }, 10000);
    }

    struct Timing {
        double roundTripMs = -1;
        double deliveryMs = -1;  // after the answer (0 when the stream was first)
    };
    // One focus session row upserted as the connector sends it; the stream's delivery of it.
    Timing uploadOne() {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const QJsonObject row{{"id", id},
                              {"user_id", m_userId},
                              {"garden_id", QJsonValue()},
                              {"flower_id", QJsonValue()},
                              {"started_at", now - 60000},
                              {"completed_at", now},
                              {"duration_minutes", 1},
                              {"is_completed", 1}};
        QNetworkRequest request(QUrl(m_server.baseUrl() + "/rest/v1/focus_sessions"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("apikey", DevServerProcess::publishableKey().toUtf8());
        request.setRawHeader("Authorization", "Bearer " + m_token);
        request.setRawHeader("Prefer", "resolution=merge-duplicates,return=minimal");
        const qsizetype seen = m_received.size();
        QElapsedTimer timer;
        timer.start();
        QNetworkReply* reply = m_nam.post(request, QJsonDocument(row).toJson(QJsonDocument::Compact));
        qint64 answeredNs = -1;
        qint64 deliveredNs = -1;
        QObject::connect(reply, &QNetworkReply::finished, [&] { answeredNs = timer.nsecsElapsed(); });
        const auto delivered = [&] {
            const qsizetype at = m_received.indexOf(id.toUtf8(), seen);
            return at >= 0 && m_received.indexOf("checkpoint_complete", at) >= 0;
        };
        waitFor([&] {
            if (deliveredNs < 0 && delivered()) deliveredNs = timer.nsecsElapsed();
            return answeredNs >= 0 && deliveredNs >= 0;
        }, 10000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        if (status / 100 != 2 || answeredNs < 0 || deliveredNs < 0) return {};
        return {double(answeredNs) / 1e6, double(std::max<qint64>(0, deliveredNs - answeredNs)) / 1e6};
    }

private:
    static bool waitFor(const std::function<bool()>& done, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeoutMs) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return true;
    }

    DevServerProcess& m_server;
    QNetworkAccessManager m_nam;
    QByteArray m_token;
    QString m_userId;
    QNetworkReply* m_stream = nullptr;
    QByteArray m_received;
};

struct AppTiming {
    double totalMs = -1;   // A's completed frame to B's frame with the minutes
    double uploadMs = -1;  // A's completed frame to the row's checkpoint on a stream of the account
    double stateMs = -1;   // A's completed frame to B's Storage tab holding the minutes
};

// One session on A: from its completed frame to B's frame with its minutes, and the part up to its row on a stream.
AppTiming appRun(Device& a, Device& b, const StreamWatcher& account, int expectedMinutes) {
    const auto failed = [&](const char* step) {
        std::fprintf(stderr, "%s\n%s\n", step, QJsonDocument(a.state()).toJson().constData());
        return AppTiming{};
    };
    // The last turn's session is gone (a page animates out before it goes).
    if (!a.waitFor([&] { return !a.find("focusSession").value("exists").toBool(); }))
        return failed("the last session stayed on A");
    b.app().command(controlCommand("watch", {{"name", "storagePageState"}, {"property", "dayFocusMinutes"}, {"value", expectedMinutes}}));
    a.app().command(controlCommand("watch", {{"name", "focusSession"}, {"property", "completed"}, {"value", true}}));
    const qsizetype from = account.received();
    if (!a.pressUntil("startButton", [&] { return a.state().value("topPage").toString() == "focusSessionPage"; }, "timerPage"))
        return failed("the session did not start on A");
    const auto watched = [](Device& d) { return qint64(d.state().value("watchFrameEpochMs").toDouble()); };
    if (!a.waitFor([&] { return watched(a) > 0; }, 60000)) return failed("A did not complete the session");
    if (!b.waitFor([&] { return watched(b) > 0; }, 20000)) return failed("B did not show the minutes");
    const qint64 completed = watched(a);
    AppTiming t;
    t.totalMs = double(watched(b) - completed);
    const qint64 held = qint64(b.state().value("watchHeldEpochMs").toDouble());
    t.stateMs = held > 0 ? double(held - completed) : -1;
    const qint64 delivered = account.deliveredAt(from, "focus_sessions");
    t.uploadMs = delivered > 0 ? double(delivered - completed) : -1;
    // Back to the timer for the next turn.
    if (!a.pressUntil("startBreakButton", [&] { return a.shows("breakCloseButton"); }) ||
        !a.pressUntil("breakCloseButton", [&] { return a.state().value("navigatorDepth").toInt() == 0; }))
        return failed("A did not come back to the timer");
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    DevServerProcess server({"--email-interval", "0"});
    Device a(server.baseUrl());
    Device b(server.baseUrl());
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString email = "bench" + pid + "@example.test";
    const QString password = "Pw-bench-" + pid + "-secret";

    // One-minute sessions at ten times real time: six seconds each.
    if (!a.start() || !a.stop() || a.sql("UPDATE timer_settings SET value = '1' WHERE key = 'work_minutes'") != "") {
        std::fprintf(stderr, "could not prepare the first instance\n");
        return 1;
    }
    const std::map<std::string, std::string> fast{{"TAMRIVEL_TEST_TIME_SCALE", "10"}};
    if (!a.start(fast) || !a.moveTo({0, 0}) || !b.start(fast) || !b.moveTo({820, 0}) ||
        !registerThroughProfile(a, "Bench", email, password) || !signInThroughProfile(b, email, password) ||
        !turnSyncOnThroughProfile(a) || !turnSyncOnThroughProfile(b) || !a.selectTab(0) || !b.selectTab(2)) {
        std::fprintf(stderr, "could not set up the two instances\n%s\n%s\n",
                     QJsonDocument(a.state()).toJson().constData(), QJsonDocument(b.state()).toJson().constData());
        return 1;
    }
    BareClient bare(server, "bare" + pid + "@example.test", password);
    const QByteArray token =
        signIn(server, QJsonDocument(QJsonObject{{"email", email}, {"password", password}}).toJson()).first;
    StreamWatcher account(server.baseUrl(), token);
    account.start();
    if (!bare.ok() || !bare.openStream() || token.isEmpty()) {
        std::fprintf(stderr, "the bare clients could not sign in or open their streams\n");
        return 1;
    }
    spin(500);

    const int startMinutes = b.property("storagePageState", "dayFocusMinutes").toInt();
    std::vector<double> appMs, uploadLegMs, stateMs, roundTripMs, deliveryMs, baselineMs;
    for (int run = 0; run < runs; ++run) {
        const AppTiming app = appRun(a, b, account, startMinutes + run + 1);
        const BareClient::Timing t = bare.uploadOne();
        if (app.totalMs < 0 || t.roundTripMs < 0) {
            std::fprintf(stderr, "turn %d failed (app %.1f ms, round trip %.1f ms)\n", run + 1, app.totalMs, t.roundTripMs);
            return 1;
        }
        appMs.push_back(app.totalMs);
        uploadLegMs.push_back(app.uploadMs);
        stateMs.push_back(app.stateMs);
        roundTripMs.push_back(t.roundTripMs);
        deliveryMs.push_back(t.deliveryMs);
        baselineMs.push_back(t.roundTripMs + t.deliveryMs);
        std::printf("turn %d: app %.1f ms (on the stream after %.1f ms, in B's Storage tab after %.1f ms); bare upload "
                    "round trip %.2f ms, stream delivery %.2f ms\n",
                    run + 1, app.totalMs, app.uploadMs, app.stateMs, t.roundTripMs, t.deliveryMs);
        std::fflush(stdout);
    }
    const double app = median(appMs);
    const double baseline = median(baselineMs);
    std::printf("\nmedian of %d turns\n", runs);
    std::printf("  session completed on A -> minutes drawn on B's Storage tab: %.1f ms (min %.1f, max %.1f)\n", app,
                *std::min_element(appMs.begin(), appMs.end()), *std::max_element(appMs.begin(), appMs.end()));
    std::printf("  on the way: the row's checkpoint on a stream of the account after %.1f ms, B's Storage tab holding "
                "the minutes after %.1f ms (%.2f x the baseline)\n",
                median(uploadLegMs), median(stateMs), median(stateMs) / std::max(0.01, median(baselineMs)));
    std::printf("  baseline: upload round trip %.2f ms, stream delivery after it %.2f ms; their sum %.2f ms\n", median(roundTripMs),
                median(deliveryMs), baseline);
    std::printf("  ratio app / baseline: %.2f (goal < 1.5); app < 1000 ms: %s\n", baseline > 0 ? app / baseline : 0.0,
                app < 1000 ? "yes" : "no");
    a.stop();
    b.stop();
    return 0;
}
