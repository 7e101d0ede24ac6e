#include "runner/runner_main.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPointer>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "runner/app_library.h"
#include "runner/appearance.h"
#include "runner/engine_window.h"
#include "runner/platform_layers.h"
#include "runner/runner_host.h"
#include "runner/runner_utils.h"

namespace tamrivel::runner {

namespace {

constexpr const char* kWindowTitle = "tamrivel";
const QRect kWindowGeometry(10, 10, 800, 600);  // logical pixels
// How long the start waits for the desktop's light/dark preference.
constexpr int kAppearanceTimeoutMs = 1000;

void fail(const QString& cause) {
    std::fprintf(stderr, "tamrivel: %s\n", cause.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Qt ends the process with an abort when no platform plug-in can start. While the
// application object is made, a fatal message becomes our one line and exit code 1;
// the warnings before it (the real cause, such as "could not connect to display") are
// held back and folded into that line, or passed on when all goes well.
struct PendingMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QtMessageHandler g_previousHandler = nullptr;
std::vector<PendingMessage>* g_pending = nullptr;

void startupHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // The first warning names the real cause ("could not connect to display :1");
        // the fatal text itself only says that no plug-in could start.
        QString cause = text.section(QLatin1Char('\n'), 0, 0);
        for (const PendingMessage& message : *g_pending)
            if (message.type != QtDebugMsg && message.type != QtInfoMsg) {
                cause = message.text.section(QLatin1Char('\n'), 0, 0);
                break;
            }
        fail(QStringLiteral("cannot start the display platform: ") + cause);
        std::_Exit(1);
    }
    g_pending->push_back({type, QByteArray(context.category), text});
}

class StartupMessageGuard {
public:
    StartupMessageGuard() {
        g_pending = &m_pending;
        g_previousHandler = qInstallMessageHandler(startupHandler);
    }
    ~StartupMessageGuard() {
        qInstallMessageHandler(g_previousHandler);
        g_pending = nullptr;
        for (const PendingMessage& message : m_pending) {
            const QMessageLogContext context(nullptr, 0, nullptr,
                                             message.category.isEmpty() ? nullptr : message.category.constData());
            qt_message_output(message.type, context, message.text);
        }
    }
    StartupMessageGuard(const StartupMessageGuard&) = delete;
    StartupMessageGuard& operator=(const StartupMessageGuard&) = delete;

private:
    std::vector<PendingMessage> m_pending;
};

QScreen* screenNearest(QPoint point) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> geometries;
    for (QScreen* screen : screens) geometries.append(screen->geometry());
    const int index = nearestScreenIndex(geometries, point);
    return index < 0 ? QGuiApplication::primaryScreen() : screens[index];
}

}  // namespace

int runnerMain(int argc, char** argv) {
    // From the bytes themselves: Qt's own decoding of argv replaces what it cannot read.
    const QStringList arguments = argumentsFromArgv(argc, argv);

    const QString noDisplay = missingDisplayReason(qEnvironmentVariable("QT_QPA_PLATFORM"),
                                                   qEnvironmentVariable("DISPLAY"),
                                                   qEnvironmentVariable("WAYLAND_DISPLAY"));
    if (!noDisplay.isEmpty()) {
        fail(noDisplay);
        return 1;
    }

    // Qt sees only the program's name: every argument belongs to the app, and none
    // of them may switch Qt's own options.
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    std::unique_ptr<QApplication> application;
    {
        StartupMessageGuard guard;
        application = std::make_unique<QApplication>(qtArgc, qtArgv);
    }
    // Closing the window is the app's business (it may hide it to the tray).
    application->setQuitOnLastWindowClosed(false);

    const QString programPath = resolveProgramPath(QStringLiteral("/proc/self/exe"));
    if (programPath.isEmpty()) {
        fail(QStringLiteral("cannot find the program's own path"));
        return 1;
    }
    const EngineProject project = buildEngineProject(programPath, arguments);

    AppearanceWatcher appearance(QDBusConnection::sessionBus());
    appearance.readNow(kAppearanceTimeoutMs);

    QPointer<EngineWindow> window = new EngineWindow();
    // Without an answer from the desktop the frame keeps the window manager's default.
    if (appearance.known()) window->setFrameBrightness(appearance.brightness());
    if (!window->createHidden(QString::fromLatin1(kWindowTitle), kWindowGeometry,
                              screenNearest(kWindowGeometry.topLeft()))) {
        fail(QStringLiteral("cannot create the window"));
        delete window;
        return 1;
    }

    // Without a working graphics backend Qt Quick would abort the process; this is the
    // engine failing to start, reported like the others.
    QObject::connect(window, &QQuickWindow::sceneGraphError, application.get(),
                     [](QQuickWindow::SceneGraphError, const QString& message) {
                         fail(QStringLiteral("cannot draw the window: ") + message.simplified());
                         QCoreApplication::exit(1);
                     });

    PlatformLayerRegistry layers;
    QObject layerOwner;
    registerPlatformLayers(layers, &layerOwner);

    RunnerHost runnerHost(project, window, &layers, appearance.brightness());
    QObject::connect(&appearance, &AppearanceWatcher::brightnessChanged, &appearance,
                     [&runnerHost, &window](host::Brightness brightness) {
                         if (window) window->setFrameBrightness(brightness);
                         runnerHost.setPlatformBrightness(brightness);
                     });

    AppLibrary app;
    QString error;
    if (!app.load(project.appLibrary, &error)) {
        fail(error);
        delete window;
        return 1;
    }

    // The app may end the program by destroying the window: that ends the loop too.
    const QMetaObject::Connection quitOnDestroy =
        QObject::connect(window, &QObject::destroyed, application.get(), [] { QCoreApplication::exit(0); });

    if (!app.start(&runnerHost)) {
        fail(QStringLiteral("the app refused to start"));
        QObject::disconnect(quitOnDestroy);
        delete window;
        return 1;
    }

    // Destroyed already inside the entry point: there is nothing left to run.
    if (!window) return 0;

    const int code = application->exec();
    // The loop has ended: destroying the window now must not ask for a second exit.
    QObject::disconnect(quitOnDestroy);
    delete window;
    return code;
}

}  // namespace tamrivel::runner
