#include "services/shell/app_lifecycle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/clock/clock.h"
#include "services/app_db.h"
#include "services/device/window_service.h"
#include "services/log/app_file_logger.h"
#include "services/tray/tray_controller.h"
#include "utils/detached.h"

namespace tamrivel {

namespace {

bool g_quitting = false;
LifecycleAnalytics g_analytics;
int g_signalPipe[2] = {-1, -1};
std::function<void(const QString&)> g_terminationAction;

void onTerminate(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void setLifecycleAnalytics(LifecycleAnalytics analytics) { g_analytics = std::move(analytics); }

bool quitInProgress() { return g_quitting; }

QCoro::Task<void> runQuitSequence(QuitSteps steps) {
    // Writes first: a session that has just ended must reach the file before the exit.
    if (steps.settleWrites) {
        auto settling = finishesWithin(steps.settleWrites(), kQuitWriteBoundMs, QStringLiteral("Waiting for data writes"));
        const bool inTime = co_await std::move(settling);
        if (!inTime)
            appFileLogger().warning(QStringLiteral("Quit went on with data writes still running"),
                                    QString::number(pendingWriteCount()) + QStringLiteral(" pending"));
    }
    // Closed, the file holds every page and no log is left to replay at the next start.
    if (steps.closeDatabase) {
        auto closing = finishesWithin(steps.closeDatabase(), kQuitCloseBoundMs, QStringLiteral("Closing the database"),
                                      steps.closeBoundClock);
        const bool inTime = co_await std::move(closing);
        if (!inTime) appFileLogger().warning(QStringLiteral("Quit went on with the database still closing"));
    }
    try {
        if (steps.flushAnalytics) {
            auto flushing = steps.flushAnalytics(kQuitFlushBoundMs);
            co_await std::move(flushing);
        }
    } catch (const std::exception& e) {
        // The flush is best effort; quitting goes on.
        appFileLogger().warning(QStringLiteral("Analytics flush on quit failed"), QString::fromUtf8(e.what()));
    }
    if (steps.removeTray) steps.removeTray();
    if (steps.allowClose) steps.allowClose();
    if (steps.destroyWindow) steps.destroyWindow();
    appFileLogger().info(QStringLiteral("Quit"));
    if (auto output = appFileLogger().fileOutput()) output->writeBuffer();
    if (steps.exit) steps.exit(0);
}

QCoro::Task<void> quitApp() {
    if (g_quitting) co_return;
    g_quitting = true;
    QuitSteps steps;
    steps.settleWrites = []() -> QCoro::Task<void> {
        auto started = pendingWritesSettled(kQuitWriteBoundMs);
        co_await std::move(started);
        auto queued = AppDatabase::instance().writesDone();
        co_await std::move(queued);
    };
    steps.closeDatabase = [] { return AppDatabase::instance().close(); };
    // Real seconds: an end-to-end test's faster clock would cut the close short.
    static RealClock realClock;
    steps.closeBoundClock = &realClock;
    if (g_analytics.flushWithin) steps.flushAnalytics = g_analytics.flushWithin;
    steps.removeTray = [] { TrayController::instance().destroy(); };
    steps.allowClose = [] { WindowService::control().setPreventClose(false); };
    steps.destroyWindow = [] { WindowService::control().destroy(); };
    steps.exit = [](int code) { QCoreApplication::exit(code); };
    auto running = runQuitSequence(std::move(steps));
    co_await std::move(running);
}

void onTermination(std::function<void(const QString& signalName)> action) {
    g_terminationAction = std::move(action);
}

void installTerminationHandler() {
    if (g_signalPipe[0] >= 0) return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        appFileLogger().warning(QStringLiteral("SIGTERM and SIGINT handling is off: no pipe"),
                                QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        char last = 0;
        for (ssize_t n; (n = ::read(g_signalPipe[0], buffer, sizeof buffer)) > 0;) last = buffer[n - 1];
        const QString name = last == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM");
        if (g_terminationAction) {
            g_terminationAction(name);
            return;
        }
        appFileLogger().info(name + QStringLiteral(" received; quitting"));
        detached(quitApp(), QStringLiteral("Quit on ") + name);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Ctrl+C in a terminal ends the app as the desktop's SIGTERM does.
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void followApplicationState() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive || !g_analytics.flush) return;
        detached(g_analytics.flush(), QStringLiteral("Analytics flush"));
    });
}

}  // namespace tamrivel
