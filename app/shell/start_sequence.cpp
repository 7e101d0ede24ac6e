#include "shell/start_sequence.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host_api/host.h"
#include "l10n/texts.h"
#include "platform/crypt/crypt.h"
#include "platform/desktop/app_config.h"
#include "platform/desktop/autostart.h"
#include "platform/desktop/standard_folders.h"
#include "services/active_focus_store.h"
#include "services/analytics_service.h"
#include "services/auth_service.h"
#include "services/app_db.h"
#include "pages/harvest/first_harvest_prompt_dialog.h"
#include "pages/shell/app_shell_state.h"
#include "pages/timer/focus_entry.h"
#include "services/garden_repository.h"
#include "services/settings/setting_stores.h"
#include "services/settings/timer_settings_store.h"
#include "services/app_environment.h"
#include "services/device/window_service.h"
#include "services/log/app_file_logger.h"
#include "services/shell/app_lifecycle.h"
#include "platform/clock/scaled_clock.h"
#include "services/shell/shell_context.h"
#include "services/sync_service.h"
#include "services/tray/tray_controller.h"
#include "services/update/app_version_service.h"
#include "services/user_store.h"
#include "shell/single_instance.h"
#include "shell/start_failure.h"
#include "shell/start_timeline.h"
#include "shell/test_control.h"
#include "theme/theme.h"
#include "platform/clock/clock.h"
#include "utils/detached.h"

namespace tamrivel {

namespace {

// A failure before the start sequence: the entry point then returns true, so that the
// runner adds no line of its own.
bool endStart(host::Host* host, const StartFailure& failure) {
    failStart(host, failure);
    return true;
}

const QString kRootView = QStringLiteral("pages/shell/AppRoot.qml");

// The root view's types and those of the tab pages, loaded on the engine's loader
// thread while the database opens: placing the root view then only makes objects. Held
// until then, since the engine keeps a loaded type only while something holds it.
std::vector<QPointer<QQmlComponent>> g_preloaded;

void preloadRootView(host::Host* host) {
    QStringList files{qmlModuleUrl(kRootView)};
    for (int tab = 0; tab < AppShellState::kTabCount; ++tab) files << AppShellState::tabPage(tab).toString();
    for (const QString& file : files)
        if (!file.isEmpty())
            g_preloaded.emplace_back(
                new QQmlComponent(host->engine(), QUrl(file), QQmlComponent::Asynchronous, host->engine()));
}

// Theme and language follow their stores from now on; the shell hears of changes of
// the saved language (tray menu) and of onboarding through the shell context.
void followStores() {
    ShellContext& context = ShellContext::instance();
    const auto applyTheme = [] { Theme::instance().setMode(ThemeStore::instance().mode()); };
    const auto applyLocale = [] {
        Texts::instance().setLanguageSetting(LocaleStore::instance().languageCode());
        emit ShellContext::instance().savedLocaleChanged();
    };
    applyTheme();
    Texts::instance().setLanguageSetting(LocaleStore::instance().languageCode());
    QObject::connect(&ThemeStore::instance(), &ThemeStore::modeChanged, &context, applyTheme);
    QObject::connect(&LocaleStore::instance(), &LocaleStore::localeChanged, &context, applyLocale);
    QObject::connect(&OnboardingStore::instance(), &OnboardingStore::completedChanged, &context,
                     [] { emit ShellContext::instance().onboardingCompletedChanged(); });
}

QCoro::Task<void> runGuarded(host::Host* host) {
    std::optional<StartFailure> failure;
    try {
        co_await runStartSequence(host);
    } catch (const std::exception& e) {
        failure = startFailureOf(e);
    } catch (...) {
        failure = StartFailure{QStringLiteral("unknown error"), {}};
    }
    if (failure) failStart(host, *failure);
}

}  // namespace

QCoro::Task<void> runStartSequence(host::Host* host) {
    // The file log; it never fails.
    initAppFileLog();
    markStartStep("file log");

    AnalyticsService::instance().init();
    setLifecycleAnalytics({
        [] { return AnalyticsService::instance().flush(); },
        [](int boundMs) { return AnalyticsService::instance().flushWithin(boundMs); },
    });
    markStartStep("analytics");

    AuthService::instance().setLocalDataSteps({
        [](QString from, QString to) { return GardenRepository::instance().claimLocalData(from, to); },
        [] { return GardenRepository::instance().flowerDefaultsIfEmpty(); },
    });
    // Catches its own failure: the app then runs without account, sync and analytics.
    co_await AuthService::instance().initialize();
    markStartStep("account");

    WindowService::setWindow(host->view());

    // Recorded only; the profile page writes or removes the entry.
    desktop::LaunchAtLogin::instance().setup(QStringLiteral("tamrivel"), host->programPath());

    detached(WindowService::readyToShow(), QStringLiteral("Showing the window"));
    markStartStep("window control");

    UserStore::instance().load();
    markStartStep("user store");

    // The first use of the database opens the encrypted file.
    SyncService& sync = SyncService::instance();
    sync.setBackendClient(AuthService::instance().client());
    SyncService::Dependencies& deps = sync.dependencies();
    deps.flowerDefaultsIfEmpty = [] { return GardenRepository::instance().flowerDefaultsIfEmpty(); };
    deps.requeueAllForUpload = [] { return GardenRepository::instance().requeueAllForUpload(); };
    deps.claimLocalData = [](QString from, QString to) {
        return GardenRepository::instance().claimLocalData(from, to);
    };
    deps.raiseGardenCounter = [] { GardenRepository::instance().changeCounter().raise(); };
    deps.raiseSettingsCounter = [] { TimerSettingsStore::instance().changeCounter().raise(); };
    deps.sendEvent = [](const QString& name) { AnalyticsService::instance().logEvent(name, {}); };
    co_await sync.init();
    markStartStep("database opened");

    // An earlier sign-in that could not move this device's rows to the account.
    co_await AuthService::instance().retryDeferredClaim();
    markStartStep("deferred claim");

    // While the first download after sign-in is pending, the sync service repairs the
    // default garden itself once it has the account's rows.
    if (!sync.deferDefaultGardenSeeding()) co_await GardenRepository::instance().flowerDefaultsIfEmpty();
    markStartStep("default garden");

    co_await TimerSettingsStore::instance().ensureDefaults();
    co_await ThemeStore::instance().load();
    co_await LocaleStore::instance().load();
    co_await DailySettingsStore::instance().load();
    co_await OnboardingStore::instance().load();
    markStartStep("settings stores");

    ShellContext& context = ShellContext::instance();
    context.restoredSession = co_await ActiveFocusStore::instance().reconcile();
    markStartStep("session reconciled");
    context.resumeFocusSession = [](const ActiveFocusSession& session, QObject* inside) {
        detached(focus::resumeFocusSession(QPointer<QObject>(inside), session),
                 QStringLiteral("Reopening the focus session"));
    };
    context.savedLocale = [] { return LocaleStore::instance().languageCode(); };
    context.onboardingCompleted = [] { return OnboardingStore::instance().completed(); };
    followStores();
    focus::FirstHarvestPrompt::setInstance(&FirstHarvestPromptDialog::instance());

    TrayController::instance().initTray(context.savedLocale());
    markStartStep("tray");

    detached(AppVersionService::instance().checkForUpdates(), QStringLiteral("Update check"));

    placeRootView(host);
}

void placeRootView(host::Host* host) {
    QQuickView* view = host->view();
    if (!view) throw std::runtime_error("the window is gone");
    const QString root = qmlModuleUrl(kRootView);
    if (root.isEmpty()) throw std::runtime_error("the root view is missing from the QML module");
    markFirstFrameOf(view);
    view->setSource(QUrl(root));
    if (view->status() != QQuickView::Ready || !view->rootObject()) {
        QStringList errors;
        for (const QQmlError& error : view->errors()) errors << error.toString();
        throw std::runtime_error("the root view did not load: " + errors.join(QStringLiteral("; ")).toStdString());
    }
    markStartStep("root view created");
    for (const QPointer<QQmlComponent>& component : std::exchange(g_preloaded, {}))
        if (component) component->deleteLater();
    host->rootViewPlaced();
    appFileLogger().info(QStringLiteral("Root view placed"));
}

bool startApp(host::Host* host) {
    markStartStep("app entry");
    if (!host || !host->view()) return false;
    if (const auto scale = ScaledClock::scaleFromEnvironment()) {
        static ScaledClock scaled(*scale);
        Clock::setInstance(&scaled);
    }
    // First, so that end-to-end tests see the window of a failed start as well.
    startTestControl(host);
    try {
        crypt::registerCodec();
        const desktop::AppConfig config = desktop::AppConfig::load(host->programDir());
        AppEnvironment::instance().configure(config, host->programDir());
        markStartStep("configuration");
    } catch (const desktop::ConfigError& e) {
        return endStart(host, {QString::fromUtf8(e.what()), desktop::AppConfig::path(host->programDir())});
    } catch (const std::exception& e) {
        return endStart(host, {QString::fromUtf8(e.what()), {}});
    }
    // Before the database, the preferences, the tray or the window is touched.
    const QString dataFolder = AppEnvironment::instance().dataFolder();
    switch (SingleInstance::instance().claim(dataFolder, [] {
        if (!quitInProgress()) WindowService::control().showAndActivate();
    })) {
    case SingleInstance::Claim::Owner:
        break;
    case SingleInstance::Claim::Handed:
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return true;
    case SingleInstance::Claim::Unreachable:
        return endStart(host, {QStringLiteral("tamrivel is already running for %1 and does not answer").arg(dataFolder),
                               dataFolder});
    }
    // A data folder that cannot be written stops the start here, in one line: later the
    // log, the preferences and the database would each report it on their own.
    try {
        desktop::ensureFolder(dataFolder);
        if (!QFileInfo(dataFolder).isWritable()) throw std::runtime_error("cannot write into " + dataFolder.toStdString());
    } catch (const std::exception& e) {
        return endStart(host, {QStringLiteral("the data folder cannot be used: ") + QString::fromUtf8(e.what()), dataFolder});
    }
    // The key derivation (most of the time to the first frame) runs on the database's
    // own thread while the steps before its first use go on; none of them reads the file.
    AppDatabase::instance().startOpening();
    markStartStep("single instance, data folder");
    prepareLook(host);
    preloadRootView(host);
    markStartStep("look");
    // The scene graph's atlas holds only the app's small icons: the default, sized to
    // the window (1024 x 1024 RGBA), would keep 4 MB for them. Before the first frame
    // makes it; a value set from outside stays.
    for (const char* side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"})
        if (!qEnvironmentVariableIsSet(side)) qputenv(side, "512");
    installTerminationHandler();
    followApplicationState();
    detached(runGuarded(host), QStringLiteral("Start-up"));
    return true;
}

}  // namespace tamrivel
