// Sync throughput over loopback against tamrivel-devserver.
//   bench_sync [rows=50000] [changes=5000] [rounds=5]
// The upload is timed in rounds, each against the same REST writes alone right after it, so
// that both see the same load on the machine; the medians are compared. The processor time
// per change of this program and of the stand-in in both shows where an upload's extra time goes.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <memory>
#include <optional>

#include "platform/backend/backend_client.h"
#include "platform/backend/session_store.h"
#include "platform/crypt/crypt.h"
#include "platform/syncdb/sync_database.h"
#include "services/powersync/schema.h"
#include "services/powersync/supabase_connector.h"

using namespace tamrivel;

namespace {

template <typename T>
T wait(QCoro::Task<T> task) {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto body = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = body();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

bool spinUntil(int ms, const std::function<bool()>& done) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Runs the event loop, asking `done` only every `everyMs`.
bool spinUntil(int ms, int everyMs, const std::function<bool()>& done) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop idle;
        QTimer::singleShot(everyMs, Qt::PreciseTimer, &idle, &QEventLoop::quit);
        idle.exec();
    }
    return true;
}

// Processor time (user and system) of this process, in milliseconds.
double ownCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The same for another process, from /proc/PID/stat (fields 14 and 15, in clock ticks).
double processCpuMs(qint64 pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(line.substr(end + 2));
    std::string skipped;
    for (int i = 0; i < 11; ++i) fields >> skipped;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Processor time of both processes over a stretch of the benchmark.
struct CpuSpan {
    double own = 0, server = 0;
    void add(const CpuSpan& start, qint64 serverPid) {
        own += ownCpuMs() - start.own;
        server += processCpuMs(serverPid) - start.server;
    }
    static CpuSpan now(qint64 serverPid) { return CpuSpan{ownCpuMs(), processCpuMs(serverPid)}; }
};

QJsonObject gardenRow(int i, const QString& owner) {
    return QJsonObject{{"id", QStringLiteral("g%1").arg(i, 6, 10, QChar('0'))},
                       {"user_id", owner},
                       {"name", QStringLiteral("Garden number %1").arg(i)},
                       {"accent_color", 4283215696.0},
                       {"icon_key", "yard"},
                       {"icon_color", 4294967295.0},
                       {"icon_background", 4278190080.0},
                       {"sessions", i % 50},
                       {"nectar_minutes", (i % 50) * 25},
                       {"flowers", i % 7},
                       {"created_at", 1767225600000.0 + i},
                       {"is_default", 0},
                       {"sort_order", i}};
}

QCoro::Task<void> insertAll(syncdb::WriteContext& tx, const QJsonArray* rows) {
    const QString sql = QStringLiteral(
        "INSERT INTO gardens (id, user_id, name, accent_color, icon_key, icon_color, icon_background, sessions, "
        "nectar_minutes, flowers, created_at, is_default, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const QJsonValue& v : *rows) {
        const QJsonObject o = v.toObject();
        QVariantList args{o["id"].toString(), o["user_id"].toString(), o["name"].toString(),
                          qint64(o["accent_color"].toDouble()), o["icon_key"].toString(),
                          qint64(o["icon_color"].toDouble()), qint64(o["icon_background"].toDouble()),
                          o["sessions"].toInt(), o["nectar_minutes"].toInt(), o["flowers"].toInt(),
                          qint64(o["created_at"].toDouble()), o["is_default"].toInt(), o["sort_order"].toInt()};
        auto running = tx.execute(sql, args);
        co_await std::move(running);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rowCount = argc > 1 ? QString(argv[1]).toInt() : 50000;
    const int changeCount = argc > 2 ? QString(argv[2]).toInt() : 5000;
    const int rounds = std::max(1, argc > 3 ? QString(argv[3]).toInt() : 5);
    crypt::registerCodec();
    QTemporaryDir dir;

    QProcess server;
    server.setProgram(QStringLiteral(TAMRIVEL_BUILD_DIR "/bin/tamrivel-devserver"));
    server.setArguments({"--port", "0", "--data", dir.filePath("server"), "--email-interval", "0"});
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start();
    QString baseUrl;
    QByteArray out;
    if (!server.waitForStarted(10000) || !spinUntil(15000, [&] {
            server.waitForReadyRead(100);
            out += server.readAllStandardOutput();
            const int at = out.indexOf("listening on ");
            const int end = out.indexOf('\n', at);
            if (at >= 0 && end > at) baseUrl = "http://" + QString::fromUtf8(out.mid(at + 13, end - at - 13)).trimmed();
            return !baseUrl.isEmpty();
        })) {
        std::fprintf(stderr, "devserver did not start\n");
        return 1;
    }

    try {
        backend::ClientOptions o;
        o.baseUrl = baseUrl;
        o.apiKey = "tamrivel-devserver-publishable-key";
        o.requestTimeout = std::chrono::milliseconds(120000);
        backend::MemorySessionStore store;
        backend::BackendClient client(o, &store);
        const QString email = QStringLiteral("bench-%1@example.test").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        wait(client.auth()->signUp(email, "bench-password-1"));
        const QString owner = client.auth()->session()->user.id;

        QJsonArray all;
        for (int i = 0; i < rowCount; ++i) all.append(gardenRow(i, owner));
        for (int start = 0; start < rowCount; start += 5000) {
            QJsonArray chunk;
            for (int i = start; i < std::min(rowCount, start + 5000); ++i) chunk.append(all[i]);
            wait(client.rest()->upsert("gardens", chunk));
        }
        auto connector = std::make_shared<SupabaseConnector>(&client, QUrl(baseUrl + "/"), [] { return QString("bench-device"); });

        // Baseline: the same rows inserted into a fresh database in one transaction.
        auto baseDb = wait(syncdb::SyncDatabase::open(dir.filePath("baseline.db"), tamrivelSchema(), "bench-pass"));
        QElapsedTimer t;
        t.start();
        const QJsonArray* rows = &all;
        wait(baseDb->writeTransaction([rows](syncdb::WriteContext& tx) { return insertAll(tx, rows); }));
        const double insertMs = double(t.nsecsElapsed()) / 1e6;

        // Download: a fresh database, from connect until the checkpoint is applied.
        auto db = wait(syncdb::SyncDatabase::open(dir.filePath("download.db"), tamrivelSchema(), "bench-pass"));
        t.restart();
        wait(db->connect(connector));
        if (!spinUntil(600000, [&] { return db->currentStatus().hasSynced; })) throw std::runtime_error("no sync");
        const double downloadMs = double(t.nsecsElapsed()) / 1e6;
        const qint64 got = wait(db->getAll("SELECT COUNT(*) FROM gardens")).first().value(0).toLongLong();

        // Upload: so many queued single-row changes (each its own transaction), against the
        // same number of REST writes alone, one after the other, round by round.
        const int perRound = std::max(1, std::min(changeCount, rowCount) / rounds);
        std::vector<double> uploadMs, restMs;
        CpuSpan uploadCpu, restCpu;
        // Looked at every 10 ms with a one-page read: counting the queue at every turn of the
        // event loop would compete with the upload for the UI thread and a read connection.
        const auto queued = [&] { return wait(db->getAll("SELECT EXISTS (SELECT 1 FROM _ts_crud)")).first().value(0).toBool(); };
        for (int r = 0; r < rounds; ++r) {
            // First the rows the previous round's REST writes changed come down, so that the
            // upload is timed alone.
            if (r > 0) {
                wait(db->connect(connector));
                if (!spinUntil(600000, 10, [&] { return db->currentStatus().hasSynced; }))
                    throw std::runtime_error("no sync before the upload");
            }
            wait(db->disconnect());
            for (int i = r * perRound; i < (r + 1) * perRound; ++i) {
                QVariantList args{QStringLiteral("g%1").arg(i, 6, 10, QChar('0'))};
                wait(db->execute("UPDATE gardens SET sessions = sessions + 1 WHERE id = ?", args));
            }
            CpuSpan start = CpuSpan::now(server.processId());
            t.restart();
            wait(db->connect(connector));
            if (!spinUntil(600000, 10, [&] { return !queued(); })) throw std::runtime_error("upload did not finish");
            uploadMs.push_back(double(t.nsecsElapsed()) / 1e6);
            uploadCpu.add(start, server.processId());
            wait(db->disconnect());

            start = CpuSpan::now(server.processId());
            t.restart();
            for (int i = r * perRound; i < (r + 1) * perRound; ++i) {
                QJsonObject values{{"sessions", i}};
                wait(client.rest()->update("gardens", QStringLiteral("g%1").arg(i, 6, 10, QChar('0')), values));
            }
            restMs.push_back(double(t.nsecsElapsed()) / 1e6);
            restCpu.add(start, server.processId());
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
        };
        const double upload = median(uploadMs), rest = median(restMs);

        std::printf("rows downloaded:       %lld of %d\n", got, rowCount);
        std::printf("insert baseline:       %.0f ms (%.0f rows/s)\n", insertMs, rowCount / insertMs * 1000);
        std::printf("initial download:      %.0f ms (%.0f rows/s)\n", downloadMs, rowCount / downloadMs * 1000);
        std::printf("download / insert:     %.2f (goal <= 3)\n", downloadMs / insertMs);
        std::printf("upload, %d rounds of %d changes: median %.0f ms (%.0f changes/s, goal >= 1000)\n", rounds, perRound,
                    upload, perRound / upload * 1000);
        std::printf("the same REST writes alone:     median %.0f ms (%.0f requests/s)\n", rest, perRound / rest * 1000);
        std::printf("upload / REST writes:           %.2f (goal >= 0.85; rounds:", rest / upload);
        for (std::size_t r = 0; r < uploadMs.size(); ++r) std::printf(" %.2f", restMs[r] / uploadMs[r]);
        std::printf(")\n");
        const double changes = double(perRound) * rounds;
        std::printf("processor time per change:      upload %.0f us here and %.0f us in the stand-in; "
                    "REST writes %.0f us and %.0f us\n",
                    uploadCpu.own * 1000 / changes, uploadCpu.server * 1000 / changes, restCpu.own * 1000 / changes,
                    restCpu.server * 1000 / changes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_sync failed: %s\n", e.what());
        server.terminate();
        server.waitForFinished(5000);
        return 1;
    }
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
