// The Storage tab and the weekly report on five years of history (bench/history)
// in an 800 x 600 window. Goals: the tab's load, from a raise of the garden counter to
// the frame that shows the result, within one frame (16 ms); a share, from the click
// to the image's file written, within 300 ms. Baselines in the same run: the tab's ten
// reads awaited one after another, the tab's next frame with nothing changed, and
// writing the same PNG through the share service.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "five_year_history.h"
#include "pages/storage/storage_page_state.h"
#include "pages/storage/weekly_report_page_state.h"
#include "platform/desktop/share.h"
#include "qml/controls_style.h"
#include "services/device/assets.h"
#include "services/device/share_service.h"
#include "services/garden_repository.h"
#include "services/stats_repository.h"
#include "theme/fonts.h"

Q_IMPORT_QML_PLUGIN(TamrivelPlugin)

using namespace tamrivel;
using bench::run;

namespace {

const QDate kToday(2026, 9, 16);

// The Storage tab's reads for kToday as the statistics list them, each awaited before the
// next starts (every flower among them); a sum of what they gave.
QCoro::Task<int> storageTabReadsOneAfterAnother() {
    StatsRepository& s = StatsRepository::instance();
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

std::shared_ptr<syncdb::SyncDatabase> g_db;
QQmlEngine* g_engine = nullptr;

struct Shown {
    QQuickWindow* window = nullptr;
    QQuickItem* root = nullptr;
};

void spinUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

Shown show(const QByteArray& qml, const QVariantMap& properties = {}) {
    Shown s;
    s.window = new QQuickWindow();
    s.window->resize(800, 600);
    QQmlComponent component(g_engine);
    component.setData("import Tamrivel\nThemedRoot {}\n", QUrl(QStringLiteral("file:///bench/Themed.qml")));
    auto* themed = qobject_cast<QQuickItem*>(component.create());
    QQmlComponent page(g_engine);
    page.setData(qml, QUrl(QStringLiteral("file:///bench/Page.qml")));
    s.root = qobject_cast<QQuickItem*>(page.createWithInitialProperties(properties));
    if (!themed || !s.root) {
        std::fprintf(stderr, "QML did not load: %s\n", qPrintable(page.errorString()));
        std::exit(1);
    }
    themed->setParentItem(s.window->contentItem());
    themed->setSize(QSizeF(800, 600));
    s.root->setParentItem(themed);
    s.root->setSize(QSizeF(800, 600));
    s.window->show();
    return s;
}

// A frame drawn after `changed` has fired, from the call of `start` on: seconds.
// `appliedAfter` receives the seconds until `changed` fired.
template <typename Sender, typename Signal>
double toFrame(Shown& s, Sender* sender, Signal changed, const std::function<void()>& start, double* appliedAfter) {
    bool applied = false, drawn = false;
    QElapsedTimer timer;
    const auto a = QObject::connect(sender, changed, [&] {
        if (!applied) *appliedAfter = double(timer.nsecsElapsed()) / 1e9;
        applied = true;
    });
    const auto b = QObject::connect(s.window, &QQuickWindow::frameSwapped, [&] { drawn = drawn || applied; });
    timer.start();
    start();
    spinUntil([&] { return drawn; });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QObject::disconnect(a);
    QObject::disconnect(b);
    return seconds;
}

// ---- the Storage tab ----

Shown g_tab;
StoragePageState* g_tabState = nullptr;
int g_toggle = 0;

// Today's figures change between two loads: one session of today comes and goes
// (outside the timing), so each load draws a new frame.
void toggleTodaysSession() {
    const qint64 at = kToday.startOfDay().addSecs(20 * 3600 + 1800).toMSecsSinceEpoch();
    if (g_toggle++ % 2 == 0) {
        const QVariantList args{QStringLiteral("bench-toggle"), QStringLiteral("bench-user"), QStringLiteral("g1"),
                                at - 25 * 60000, at};
        run(g_db->execute(QStringLiteral("INSERT INTO focus_sessions (id, user_id, garden_id, started_at, completed_at, "
                                         "duration_minutes, is_completed) VALUES (?, ?, ?, ?, ?, 25, 1)"),
                          args));
    } else {
        const QVariantList args{QStringLiteral("bench-toggle")};
        run(g_db->execute(QStringLiteral("DELETE FROM focus_sessions WHERE id = ?"), args));
    }
}

void StorageTabCounterRaiseToFrame(benchmark::State& state) {
    double applied = 0, appliedSum = 0;
    for (auto _ : state) {
        toggleTodaysSession();
        state.SetIterationTime(toFrame(g_tab, g_tabState, &StoragePageState::totalHoneyChanged,
                                       [] { GardenRepository::instance().changeCounter().raise(); }, &applied));
        appliedSum += applied;
    }
    // Of that, until the page held the new figures (the rest is drawing the frame).
    state.counters["applied_ms"] = appliedSum * 1000 / double(state.iterations());
}
BENCHMARK(StorageTabCounterRaiseToFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// Baseline: the tab's next frame with nothing changed, asked for as a load's change asks
// (the drawing alone, with the renderer and the display of this run).
void StorageTabFrameAlone(benchmark::State& state) {
    for (auto _ : state) {
        bool drawn = false;
        const auto c = QObject::connect(g_tab.window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
        QElapsedTimer timer;
        timer.start();
        g_tab.window->update();
        spinUntil([&] { return drawn; });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QObject::disconnect(c);
    }
}
BENCHMARK(StorageTabFrameAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Baseline: the tab's reads, each awaited before the next starts.
void StorageTabReadsOneAfterAnother(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(run(storageTabReadsOneAfterAnother()));
}
BENCHMARK(StorageTabReadsOneAfterAnother)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// ---- the weekly report's share ----

class CountingShareTarget final : public desktop::ShareTarget {
public:
    bool shareFile(const QString&, const QByteArray& bytes, const QString&) override {
        ++shared;
        lastSize = bytes.size();
        return true;
    }
    int shared = 0;
    qsizetype lastSize = 0;
};

Shown g_report;
WeeklyReportPageState* g_reportState = nullptr;
CountingShareTarget* g_target = nullptr;
QByteArray g_png;

void WeeklyReportShareClickToFileWritten(benchmark::State& state) {
    for (auto _ : state) {
        const int before = g_target->shared;
        QElapsedTimer timer;
        timer.start();
        g_reportState->share();
        spinUntil([&] { return g_target->shared > before; });
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        spinUntil([] { return !g_reportState->sharing(); });
    }
    state.counters["png_kb"] = double(g_target->lastSize) / 1024;
}
BENCHMARK(WeeklyReportShareClickToFileWritten)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)
    ->Repetitions(3)->ReportAggregatesOnly(true);

// Baseline: the same PNG bytes written and handed over by the share service alone.
void WeeklyReportShareFileWriteAlone(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(shareImageBytes(g_png, QStringLiteral("tamrivel-weekly-bench.png")));
}
BENCHMARK(WeeklyReportShareFileWriteAlone)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The console's table, then each measurement's median against its baseline's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.aggregate_name == "median") medians[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("StorageTabCounterRaiseToFrame", "StorageTabReadsOneAfterAnother", 16);
        ratio("StorageTabCounterRaiseToFrame", "StorageTabFrameAlone", 16);
        ratio("WeeklyReportShareClickToFileWritten", "WeeklyReportShareFileWriteAlone", 300);
    }

private:
    void ratio(const char* measured, const char* baseline, double goalMs) {
        if (!medians.count(measured) || !medians.count(baseline)) return;
        std::printf("%s: %.2f ms median (goal %.0f ms), %.2f x %s (%.2f ms)\n", measured, medians[measured], goalMs,
                    medians[measured] / medians[baseline], baseline, medians[baseline]);
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    static bench::FiveYearHistory history(kToday);
    g_db = history.db();
    setAppAssetDir(QStringLiteral(TAMRIVEL_BENCH_ASSET_DIR));
    registerAppFonts(appAssetDir());
    useAppControlsStyle();
    QQmlEngine engine;
    g_engine = &engine;

    g_tab = show("import Tamrivel\nStoragePage {}\n");
    g_tabState = g_tab.root->findChild<StoragePageState*>();
    spinUntil([] { return g_tabState && !g_tabState->loading(); });

    auto target = std::make_unique<CountingShareTarget>();
    g_target = target.get();
    setShareTarget(std::move(target));
    g_reportState = new WeeklyReportPageState(QStringLiteral("https://tamrivel.example/"));
    g_report = show("import Tamrivel\nWeeklyReportPage {}\n", {{QStringLiteral("viewState"), QVariant::fromValue(g_reportState)}});
    g_reportState->setParent(g_report.root);
    spinUntil([] { return g_reportState->canShare(); });
    g_png = run(renderCardPng(g_reportState->card()));
    std::printf("weekly report card: %d x %d, PNG %.0f KB\n", int(g_reportState->card()->width()),
                int(g_reportState->card()->height()), double(g_png.size()) / 1024);
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
