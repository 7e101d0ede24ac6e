// The garden tab and a garden's detail page on five years of history (20,000 sessions,
// 2,000 flowers, 30 gardens) in the encrypted database, in a real window: the time
// from a raise of the garden repository's change counter to the tab's updated frame,
// and from a detail page's reload to its updated frame; each with the CPU time the UI
// thread spent in between (goal: under one frame, 16 ms). The baseline, in the same
// run and window: one read of the database there and back and a text changed, to its
// frame. Every round changes a garden's nectar first, so each frame shows new data.
//
// Run under Xvfb (real GL, the threaded render loop, as the app runs):
//   tests/e2e/xvfb-session -- build/<dir>/bench/garden/garden_bench
#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "five_year_history.h"
#include "pages/garden/garden_detail_page_state.h"
#include "pages/garden/garden_page_state.h"
#include "qml/controls_style.h"
#include "services/app_db.h"
#include "services/device/assets.h"
#include "services/garden_repository.h"
#include "utils/detached.h"

Q_IMPORT_QML_PLUGIN(TamrivelPlugin)

using namespace tamrivel;

namespace {

const QDate kToday(2026, 9, 16);

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the event loop until `done` holds (at most 10 s), asking each time the loop is
// about to sleep: waiting costs the UI thread nothing.
bool spinUntil(const std::function<bool()>& done) {
    if (done()) return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(10'000);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
        if (done()) loop.quit();
    });
    loop.exec();
    return done();
}

std::shared_ptr<syncdb::SyncDatabase> g_db;
QQuickWindow* g_window = nullptr;
QQmlEngine* g_engine = nullptr;
std::atomic<int> g_frames{0};
std::atomic<int> g_syncs{0};
std::atomic<int> g_frameOfSync{0};  // the number the frame of the last synchronisation gets
std::atomic<double> g_lastFrameMs{0};

// One view in the window, instead of the one before.
QQuickItem* show(const QByteArray& qml, const QVariantMap& properties = {}) {
    static QQuickItem* shown = nullptr;
    delete shown;
    QQmlComponent component(g_engine);
    component.setData(qml, QUrl(QStringLiteral("file:///bench/Root.qml")));
    shown = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
    if (!shown) {
        std::fprintf(stderr, "QML did not load: %s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    shown->setParentItem(g_window->contentItem());
    shown->setSize(g_window->size());
    return shown;
}

struct Round {
    double wallMs = 0;   // the trigger to the frame that shows the result
    double uiCpuMs = 0;  // what the UI thread worked in that time
};

// Changes what the next load reads (not timed), then times `trigger` until `applied`
// holds and the next frame has been swapped.
Round round(int n, const std::function<void()>& trigger, const std::function<bool()>& applied) {
    const QVariantList args{n % 2 ? 125 : 250};
    bench::run(g_db->execute(QStringLiteral("UPDATE gardens SET nectar_minutes = ? WHERE id = 'g1'"), args));
    const double c0 = threadCpuMs(), t0 = nowMs();
    trigger();
    if (!spinUntil(applied)) {
        std::fprintf(stderr, "the page never showed the change\n");
        std::exit(1);
    }
    // The frame of the first synchronisation after the change: a frame already being
    // drawn may not show it.
    const int syncsBefore = g_syncs.load();
    g_window->update();
    if (!spinUntil([&] { return g_syncs.load() > syncsBefore && g_frames.load() >= g_frameOfSync.load(); })) {
        std::fprintf(stderr, "no frame came\n");
        std::exit(1);
    }
    return {g_lastFrameMs.load() - t0, threadCpuMs() - c0};
}

std::map<std::string, std::vector<Round>> g_rounds;

void report(benchmark::State& state, const char* name, const Round& r) {
    state.SetIterationTime(r.wallMs / 1e3);
    g_rounds[name].push_back(r);
}

void finish(benchmark::State& state, const char* name) {
    double cpu = 0;
    for (const Round& r : g_rounds[name]) cpu += r.uiCpuMs;
    state.counters["ui_cpu_ms"] = cpu / double(std::max<size_t>(1, g_rounds[name].size()));
}

QCoro::Task<void> readAndShow(QQuickItem* text, QString value, bool* done) {
    const QVariantList none;
    co_await AppDatabase::instance().readInt(QStringLiteral("SELECT 1"), none);
    text->setProperty("text", value);
    *done = true;
}

// The floor: one database round trip and a text changed, to its frame.
void Baseline(benchmark::State& state) {
    QQuickItem* root = show("import QtQuick\nRectangle { color: \"white\"; Text { objectName: \"t\"; text: \"0\" } }\n");
    auto* text = root->findChild<QQuickItem*>(QStringLiteral("t"));
    int n = 0;
    for (auto _ : state) {
        ++n;
        bool done = false;
        const QString wanted = QString::number(n);
        const Round r = round(
            n,
            [&] {
                detached(readAndShow(text, wanted, &done), QStringLiteral("bench"));
            },
            [&] { return done; });
        report(state, "Baseline", r);
    }
    finish(state, "Baseline");
}

void GardenTabAfterARaise(benchmark::State& state) {
    QQuickItem* root = show("import Tamrivel\nGardenPage {}\n");
    auto* page = root->findChild<GardenPageState*>(QStringLiteral("gardenPageState"));
    spinUntil([&] { return !page->loading(); });
    KeyedListModel* model = page->gardenModel();
    int n = 0;
    for (auto _ : state) {
        ++n;
        const QString wanted = n % 2 ? QStringLiteral("2 hr 5 min Nectar") : QStringLiteral("4 hr 10 min Nectar");
        const Round r = round(
            n, [] { GardenRepository::instance().changeCounter().raise(); },
            [&] { return model->get(1).value(QStringLiteral("nectar")).toString() == wanted; });
        report(state, "GardenTabAfterARaise", r);
    }
    finish(state, "GardenTabAfterARaise");
}

void GardenDetailReload(benchmark::State& state) {
    Garden g1 = bench::run(GardenRepository::instance().getGarden(QStringLiteral("g1"))).value();
    auto* detail = new GardenDetailPageState(g1);
    show("import Tamrivel\nGardenDetailPage {}\n", {{QStringLiteral("viewState"), QVariant::fromValue(detail)}});
    spinUntil([&] { return !detail->loading(); });
    int n = 0;
    for (auto _ : state) {
        ++n;
        const QString wanted = n % 2 ? QStringLiteral("2 hr 5 min Total Nectar") : QStringLiteral("4 hr 10 min Total Nectar");
        const Round r = round(
            n, [&] { detached(detail->load(), QStringLiteral("bench")); },
            [&] { return detail->totalNectar() == wanted; });
        report(state, "GardenDetailReload", r);
    }
    finish(state, "GardenDetailReload");
}

BENCHMARK(Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(GardenTabAfterARaise)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(GardenDetailReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

Round median(std::vector<Round> rounds) {
    std::sort(rounds.begin(), rounds.end(), [](const Round& a, const Round& b) { return a.wallMs < b.wallMs; });
    Round m = rounds[rounds.size() / 2];
    std::vector<double> cpu;
    for (const Round& r : rounds) cpu.push_back(r.uiCpuMs);
    std::sort(cpu.begin(), cpu.end());
    m.uiCpuMs = cpu[cpu.size() / 2];
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const bench::FiveYearHistory history(kToday);
    g_db = history.db();
    useAppControlsStyle();
    setAppAssetDir(QStringLiteral(TAMRIVEL_BENCH_ASSET_DIR));

    QQmlEngine engine;
    QQuickWindow window;
    window.resize(800, 600);
    g_engine = &engine;
    g_window = &window;
    // Swapped on the render thread: counted there as it happens.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [] {
            g_lastFrameMs.store(nowMs());
            ++g_frames;
        },
        Qt::DirectConnection);
    // Wakes the UI thread's loop, which then looks whether the frame it waits for came.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] {}, Qt::QueuedConnection);
    QObject::connect(
        &window, &QQuickWindow::afterSynchronizing, &window,
        [] {
            g_frameOfSync.store(g_frames.load() + 1);
            ++g_syncs;
        },
        Qt::DirectConnection);
    window.show();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const Round base = median(g_rounds["Baseline"]);
    std::printf("\nmedians (%s, %s render loop):\n", qPrintable(QGuiApplication::platformName()),
                qgetenv("QSG_RENDER_LOOP").isEmpty() ? "default" : qgetenv("QSG_RENDER_LOOP").constData());
    std::printf("  baseline (a read and a text):   %6.2f ms to the frame, %5.2f ms UI-thread work\n", base.wallMs,
                base.uiCpuMs);
    for (const char* name : {"GardenTabAfterARaise", "GardenDetailReload"}) {
        const Round m = median(g_rounds[name]);
        std::printf("  %-31s %6.2f ms to the frame (%.1f x baseline), %5.2f ms UI-thread work (goal < 16 ms)\n",
                    name, m.wallMs, m.wallMs / base.wallMs, m.uiCpuMs);
    }
    return 0;
}
