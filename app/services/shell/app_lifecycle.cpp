#include "services/shell/app_lifecycle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "services/log/app_file_logger.h"
#include "services/tray/tray_controller.h"
#include "services/shell/window_control.h"
#include "utils/detached.h"

namespace tamrivel {

namespace {

bool g_quitting = false;
LifecycleAnalytics g_analytics;
int g_signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void setLifecycleAnalytics(LifecycleAnalytics analytics) { g_analytics = std::move(analytics); }

bool quitInProgress() { return g_quitting; }

QCoro::Task<void> quitApp() {
    if (g_quitting) co_return;
    g_quitting = true;
    try {
        if (g_analytics.flushWithin) co_await g_analytics.flushWithin(3000);
    } catch (const std::exception& e) {
        // The flush is best effort; quitting goes on.
        appFileLogger().warning(QStringLiteral("Analytics flush on quit failed"), QString::fromUtf8(e.what()));
    }
    TrayController::instance().destroy();
    WindowControl& window = WindowControl::instance();
    window.setPreventClose(false);
    window.destroy();
    appFileLogger().info(QStringLiteral("Quit"));
    if (auto output = appFileLogger().fileOutput()) output->writeBuffer();
    QCoreApplication::exit(0);
}

void installTerminationHandler() {
    if (g_signalPipe[0] >= 0) return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        appFileLogger().warning(QStringLiteral("SIGTERM handling is off: no pipe"), QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[16];
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        appFileLogger().info(QStringLiteral("SIGTERM received; quitting"));
        detached(quitApp(), QStringLiteral("Quit on SIGTERM"));
    });
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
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
