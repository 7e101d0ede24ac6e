// CPU time of the focus screen counting down (one update a second, the mascot's two
// frames) in a real window, against the same window holding a still frame for the
// same time. Prints the average share of one core for both and their difference.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

#include "pages/timer/focus_session_page_state.h"
#include "qml/controls_style.h"
#include "services/device/assets.h"
#include "services/focus/focus_environment.h"

Q_IMPORT_QML_PLUGIN(TamrivelPlugin)

using namespace tamrivel;

namespace {

// A session that records nowhere: the benchmark measures drawing, not storage.
class NullEnvironment final : public focus::FocusEnvironment {
public:
    QCoro::Task<void> recordSession(QDateTime, int, std::optional<QString>, std::optional<QString>,
                                    QDateTime) override { co_return; }
    QCoro::Task<void> recordAbortedSession(std::optional<QString>, std::optional<QString>, QDateTime) override {
        co_return;
    }
    QCoro::Task<void> saveActiveSession(ActiveFocusSession) override { co_return; }
    QCoro::Task<void> clearActiveSession() override { co_return; }
    QCoro::Task<qint64> raiseFocusCount(QDateTime) override { co_return 1; }
    QCoro::Task<focus::SoundChoice> loadSoundChoice() override { co_return focus::SoundChoice{}; }
    QCoro::Task<void> saveSoundChoice(focus::SoundChoice) override { co_return; }
    void logEvent(const QString&, const QVariantMap&) override {}
    void playAlert(const QString&) override {}
    void startNoise(const QString&) override {}
    void stopNoise() override {}
    void previewNoise(const QString&) override {}
    void acquireWakeLock(const QObject*) override {}
    void releaseWakeLock(const QObject*) override {}
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double wallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Shows `qml` for `seconds` after a warm-up and gives the CPU share of one core.
// `glass` receives how many frosted controls blur what lies behind them.
double measure(QQmlEngine& engine, const QByteArray& qml, int seconds, int* frames, int* glass,
               const QVariantMap& properties = {}) {
    QQuickWindow window;
    window.resize(800, 600);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("file:///bench/Root.qml")));
    auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties));
    if (!root) {
        std::fprintf(stderr, "QML did not load: %s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(800, 600));
    int swapped = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++swapped; });
    window.show();
    spin(2000);
    // Without its pictures the screen would be cheaper than the real one.
    for (auto* image : root->findChildren<QQuickItem*>(QStringLiteral("mascot"))) {
        if (!image->property("source").toUrl().isEmpty() && image->property("status").toInt() != 1 /* Image.Ready */) {
            std::fprintf(stderr, "the mascot did not load from %s\n", qPrintable(appAssetDir()));
            std::exit(1);
        }
    }
    *glass = int(root->findChildren<QQuickItem*>(QStringLiteral("glassBlur")).size());
    swapped = 0;
    const double c0 = cpuSeconds(), w0 = wallSeconds();
    spin(seconds * 1000);
    const double c1 = cpuSeconds(), w1 = wallSeconds();
    *frames = swapped;
    delete root;
    return 100.0 * (c1 - c0) / (w1 - w0);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    useAppControlsStyle();
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    NullEnvironment env;
    focus::FocusEnvironment::setInstance(&env);
    setAppAssetDir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TAMRIVEL_BENCH_ASSET_DIR));
    QQmlEngine engine;

    int stillFrames = 0, focusFrames = 0, stillGlass = 0, focusGlass = 0;
    const double still = measure(engine,
                                 "import QtQuick\nimport Tamrivel\nFocusSessionView { running: false; completed: true;"
                                 " display: \"00:00\" }\n",
                                 seconds, &stillFrames, &stillGlass);
    // 61 minutes: the countdown runs through the whole measurement.
    focus::FocusSessionParams params;
    params.workMinutes = 61;
    auto* state = new FocusSessionPageState(params);
    const double focus = measure(engine, "import Tamrivel\nFocusSessionPage {}\n", seconds, &focusFrames, &focusGlass,
                                 {{QStringLiteral("viewState"), QVariant::fromValue(state)}});
    delete state;
    std::printf("still frame:      %.3f %% of one core, %d frames in %d s, %d blurring glass controls\n", still,
                stillFrames, seconds, stillGlass);
    std::printf("focus countdown:  %.3f %% of one core, %d frames in %d s, %d blurring glass controls\n", focus,
                focusFrames, seconds, focusGlass);
    std::printf("difference:       %.3f %% of one core (goal: below 1 %% on average)\n", focus - still);
    return 0;
}
