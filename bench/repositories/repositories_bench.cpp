// The statistics and the Storage page's reads on five years of history (20,000
// sessions, 2,000 flowers, 30 gardens) in the encrypted database. Goals: a median of
// at most 2 ms per call, 15 ms for the Storage page's whole set. Prints the query
// plans of the per-day and per-user queries first.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "five_year_history.h"
#include "services/garden_repository.h"
#include "services/stats_repository.h"

using namespace tamrivel;
using bench::kToday;
using bench::run;

namespace {

std::shared_ptr<syncdb::SyncDatabase> g_db;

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

STAT_BENCH(StoragePageFullSet, bench::storageTabReadsOneAfterAnother());

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    g_db = bench::seedFiveYearHistory();
    printPlans();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
