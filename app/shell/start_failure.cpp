#include "shell/start_failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickView>
#include <QScreen>

#include <cstdio>

#include "host_api/host.h"
#include "pages/startup/start_failure_state.h"
#include "platform/desktop/preferences.h"
#include "platform/syncdb/types.h"
#include "qml/controls_style.h"
#include "services/app_db.h"
#include "services/app_environment.h"
#include "services/device/assets.h"
#include "services/device/window_service.h"
#include "services/log/app_file_logger.h"
#include "services/shell/app_lifecycle.h"
#include "services/shell/shell_context.h"
#include "services/tray/tray_controller.h"
#include "shell/test_control.h"
#include "theme/fonts.h"
#include "theme/theme.h"

namespace tamrivel {

namespace {

bool g_failed = false;

void exitLater(int code) {
    // Queued: the event loop may not run yet when the failure comes before the first wait.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

// Where a person could see a window: not the offscreen or minimal platforms.
bool hasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QString openLogPath() {
    const auto output = appFileLogger().fileOutput();
    return output && output->isFileOpen() ? QDir::toNativeSeparators(output->currentFilePath()) : QString();
}

// Ends the program with 1 once, from the event loop: never inside the window's own
// event handling, which deleting it there would cut short.
void endWith(QPointer<QQuickView> view) {
    static bool ending = false;
    if (ending) return;
    ending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [view] {
            delete view.data();
            QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
}

bool showFailureWindow(host::Host* host, const StartFailure& failure, const QString& logPath) {
    prepareLook(host);
    // The main window and the tray icon go: the failure is all there is to see.
    WindowService::control().hide();
    WindowService::setWindow(nullptr);
    TrayController::instance().destroy();

    auto* view = new QQuickView;
    auto* state = new StartFailureState(failure.message, QDir::toNativeSeparators(failure.filePath), logPath, view);
    view->setTitle(QString::fromLatin1(kProductName));
    view->setResizeMode(QQuickView::SizeViewToRootObject);
    view->setInitialProperties({{QStringLiteral("viewState"), QVariant::fromValue(state)}});
    view->setSource(QUrl(qmlModuleUrl(QStringLiteral("pages/startup/StartFailureView.qml"))));
    if (view->status() != QQuickView::Ready || !view->rootObject()) {
        delete view;
        return false;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), view->size());
        frame.moveCenter(screen->availableGeometry().center());
        view->setPosition(frame.topLeft());
    }
    const QPointer<QQuickView> guarded(view);
    QObject::connect(state, &StartFailureState::closeRequested, view, [guarded] { endWith(guarded); });
    // The window manager's close button hides the window: that ends the program too.
    QObject::connect(view, &QWindow::visibleChanged, view, [guarded](bool visible) {
        if (!visible) endWith(guarded);
    });
    onTermination([guarded](const QString&) { endWith(guarded); });
    installTerminationHandler();
    showInTestControl(view);
    view->show();
    view->requestActivate();
    return true;
}

}  // namespace

StartFailure startFailureOf(const std::exception& error) {
    StartFailure failure{QString::fromUtf8(error.what()), {}};
    const QString dataFolder = AppEnvironment::instance().dataFolder();
    if (dynamic_cast<const desktop::PreferencesError*>(&error))
        failure.filePath = QDir(dataFolder).filePath(QString::fromLatin1(desktop::Preferences::kFileName));
    else if (dynamic_cast<const syncdb::DatabaseError*>(&error))
        failure.filePath = QDir(dataFolder).filePath(QString::fromLatin1(AppDatabase::kFileName));
    return failure;
}

void prepareLook(host::Host* host) {
    static bool prepared = false;
    if (prepared || !host) return;
    prepared = true;
    setAppAssetDir(host->assetDir());
    Theme::instance().attachHost(*host);
    registerAppFonts(appAssetDir());
    useAppControlsStyle();
}

void failStart(host::Host* host, const StartFailure& failure) {
    if (g_failed) return;
    g_failed = true;
    if (const auto output = appFileLogger().fileOutput()) {
        // Opened now: a failure in the log's first turn of the event loop comes before its
        // queued start.
        output->start();
        appFileLogger().error(QStringLiteral("Start-up failed"), failure.message);
        output->writeBuffer();
    }
    std::fprintf(stderr, "tamrivel: start-up failed: %s\n", failure.message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!hasDisplay() || !showFailureWindow(host, failure, openLogPath())) exitLater(1);
}

}  // namespace tamrivel
