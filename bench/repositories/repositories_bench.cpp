// The statistics and the Storage page's reads on five years of history (20,000
// sessions, 2,000 flowers, 30 gardens) in the encrypted database. Goals: a median of
// at most 2 ms per call, 15 ms for the Storage page's whole set. Prints the query
// plans of the per-day and per-user queries first.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "models/uuid.h"
#include "platform/clock/manual_clock.h"
#include "platform/crypt/crypt.h"
#include "services/app_db.h"
#include "services/garden_repository.h"
#include "services/stats_repository.h"
#include "services/user_store.h"

using namespace tamrivel;

namespace {

template <typename T>
QCoro::Task<std::optional<T>> settle(QCoro::Task<T> task, std::exception_ptr* error) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}
template <typename T>
T run(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    std::optional<T> r = QCoro::waitFor(settle(std::move(task), &error));
    if (error) std::rethrow_exception(error);
    return std::move(*r);
}
QCoro::Task<bool> voidTask(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
}
void runVoid(QCoro::Task<>&& task) {
    run(voidTask(std::move(task)));
}

class Account : public AccountSource {
public:
    std::optional<QString> currentUserId() const override { return QStringLiteral("bench-user"); }
};

const QDate kToday(2026, 9, 16);

QCoro::Task<> seedChunk(syncdb::WriteContext& c, int from, int to, qint64 endMs) {
    for (int i = from; i < to; ++i) {
        // Five years back from today, about 11 sessions a day; every tenth interrupted.
        const qint64 completedAt = endMs - qint64(i) * (5LL * 365 * 86400000 / 20000);
        QVariantList args{QStringLiteral("s%1").arg(i), i % 7 == 0 ? QStringLiteral("other-user") : QStringLiteral("bench-user"),
                          QStringLiteral("g%1").arg(i % 30), QStringLiteral("f%1").arg(i % 2000),
                          completedAt - 25 * 60000, completedAt, i % 10 == 0 ? 0 : 25, i % 10 == 0 ? 0 : 1};
        auto t = c.execute(QStringLiteral("INSERT INTO focus_sessions (id, user_id, garden_id, flower_id, started_at, "
                                          "completed_at, duration_minutes, is_completed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           args);
        co_await std::move(t);
    }
}

QCoro::Task<> seedRest(syncdb::WriteContext& c, qint64 endMs) {
    for (int g = 0; g < 30; ++g) {
        QVariantList args{QStringLiteral("g%1").arg(g), QStringLiteral("bench-user"), QStringLiteral("Garden %1").arg(g),
                          g, g == 0 ? 1 : 0, endMs - qint64(g) * 86400000};
        auto t = c.execute(QStringLiteral("INSERT INTO gardens (id, user_id, name, sort_order, is_default, created_at, "
                                          "sessions, nectar_minutes, flowers) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0)"),
                           args);
        co_await std::move(t);
    }
    for (int f = 0; f < 2000; ++f) {
        const qint64 created = endMs - qint64(f) * (5LL * 365 * 86400000 / 2000);
        QVariantList args{QStringLiteral("f%1").arg(f), QStringLiteral("bench-user"), QStringLiteral("g%1").arg(f % 30),
                          QStringLiteral("Flower %1").arg(f), f % 3 == 0 ? 1 : 0,
                          f % 5 == 0 ? QVariant(endMs - qint64(f % 20) * 3600000) : QVariant(), f, created};
        auto t = c.execute(QStringLiteral("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, "
                                          "completed_pomodoros, is_completed, scheduled_date, sort_order, created_at) "
                                          "VALUES (?, ?, ?, ?, 2, 0, ?, ?, ?, ?)"),
                           args);
        co_await std::move(t);
    }
}

std::shared_ptr<syncdb::SyncDatabase> g_db;

void seed() {
    g_db = run(AppDatabase::instance().database());
    const qint64 endMs = kToday.startOfDay().addSecs(20 * 3600).toMSecsSinceEpoch();
    for (int from = 0; from < 20000; from += 2000) {
        runVoid(g_db->writeTransaction([from, endMs](syncdb::WriteContext& c) { return seedChunk(c, from, from + 2000, endMs); }));
    }
    runVoid(g_db->writeTransaction([endMs](syncdb::WriteContext& c) { return seedRest(c, endMs); }));
}

void printPlan(const char* what, const QString& sql, const QVariantList& args) {
    std::printf("EXPLAIN QUERY PLAN  %s\n", what);
    for (const syncdb::Row& r : run(g_db->getAll(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args))) {
        std::printf("    %s\n", r.value(QStringLiteral("detail")).toString().toUtf8().constData());
    }
}

void printPlans() {
    const qint64 a = kToday.startOfDay().toMSecsSinceEpoch(), b = kToday.addDays(1).startOfDay().toMSecsSinceEpoch();
    const QString u = QStringLiteral("bench-user");
    printPlan("day count", "SELECT COUNT(*) FROM focus_sessions WHERE is_completed = 1 AND user_id = ? AND completed_at >= ? AND completed_at < ?", {u, a, b});
    printPlan("all-time count", "SELECT COUNT(*) FROM focus_sessions WHERE is_completed = 1 AND user_id = ?", {u});
    printPlan("flowers planted on a day", "SELECT COUNT(*) FROM flowers WHERE user_id = ? AND created_at >= ? AND created_at < ?", {u, a, b});
    printPlan("peak hour of a day", "SELECT CAST(strftime('%H', completed_at / 1000, 'unixepoch', 'localtime') AS INTEGER) AS hour FROM focus_sessions WHERE is_completed = 1 AND user_id = ? AND completed_at >= ? AND completed_at < ? GROUP BY hour ORDER BY COUNT(*) DESC, hour ASC LIMIT 1", {u, a, b});
    printPlan("streak: a day's newest session", "SELECT MAX(completed_at) FROM focus_sessions WHERE is_completed = 1 AND user_id = ? AND completed_at >= ? AND completed_at < ?", {u, a, b});
    printPlan("gardens of a user", "SELECT * FROM gardens WHERE user_id = ? ORDER BY sort_order ASC, created_at ASC", {u});
    printPlan("flowers of a user", "SELECT * FROM flowers WHERE user_id = ? ORDER BY sort_order ASC, created_at ASC", {u});
    printPlan("today's flowers", "SELECT * FROM flowers WHERE is_completed = 0 AND scheduled_date >= ? AND scheduled_date < ? AND user_id = ? ORDER BY sort_order ASC, created_at ASC", {a, b, u});
    std::fflush(stdout);
}

StatsRepository& stats() {
    return StatsRepository::instance();
}

#define STAT_BENCH(name, expr)                         \
    void name(benchmark::State& state) {               \
        for (auto _ : state) {                         \
            benchmark::DoNotOptimize(run(expr));       \
        }                                              \
    }                                                  \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)

// The floor under every call: one trivial read there and back (the hop to a reader
// thread and the resumption on this one), measured in the same run.
STAT_BENCH(RoundTripBaseline, g_db->getAll(QStringLiteral("SELECT 1")));
STAT_BENCH(TotalHoneyDropsToday, stats().totalHoneyDrops(kToday));
STAT_BENCH(TotalHoneyDropsAllTime, stats().totalHoneyDrops());
STAT_BENCH(InterruptedSessions, stats().interruptedSessions(kToday));
STAT_BENCH(DayFocusMinutes, stats().dayFocusMinutes(kToday));
STAT_BENCH(FlowersPlantedOnDay, stats().flowersPlantedOnDay(kToday));
STAT_BENCH(GardensVisited, stats().gardensVisited(kToday));
STAT_BENCH(PeakFocusHour, stats().peakFocusHour(kToday));
STAT_BENCH(RecentSessions, stats().recentSessions(kToday));
STAT_BENCH(WeekFocusMinutes, stats().weekFocusMinutes(kToday.addDays(-2)));
STAT_BENCH(CurrentStreak, stats().currentStreak());
STAT_BENCH(WeekReport, stats().weekReport());
STAT_BENCH(GetAllGardens, GardenRepository::instance().getAllGardens());
STAT_BENCH(GetTodayFlowers, GardenRepository::instance().getTodayFlowers());
// Part of the page set: every flower of the user (2,000 here).
STAT_BENCH(GetAllFlowers, GardenRepository::instance().getAllFlowers());

QCoro::Task<int> storagePage() {
    // What the Storage page loads for one day, in its order.
    StatsRepository& s = stats();
    GardenRepository& g = GardenRepository::instance();
    int n = 0;
    n += co_await s.totalHoneyDrops(kToday);
    n += co_await s.gardensVisited(kToday);
    n += (co_await s.peakFocusHour(kToday)).value_or(0);
    n += int((co_await s.recentSessions(kToday)).size());
    n += (co_await s.weekFocusMinutes(kToday.addDays(-2)))[0];
    n += int((co_await g.getAllGardens()).size());
    n += int((co_await g.getAllFlowers()).size());
    n += co_await s.dayFocusMinutes(kToday);
    n += co_await s.flowersPlantedOnDay(kToday);
    n += co_await s.interruptedSessions(kToday);
    co_return n;
}
STAT_BENCH(StoragePageFullSet, storagePage());

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    crypt::registerCodec();
    Account account;
    UserStore::instance().setAccountSource(&account);
    UserStore::instance().syncWithAuth();
    ManualClock clock(QDateTime(kToday, QTime(21, 0)).toMSecsSinceEpoch());
    Clock::setInstance(&clock);
    seed();
    printPlans();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
