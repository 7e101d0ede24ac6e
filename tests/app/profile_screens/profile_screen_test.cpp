#include "profile_screen_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTest>

#include "harness/run_task.h"
#include "harness/spin.h"
#include "l10n/texts.h"
#include "platform/desktop/autostart.h"
#include "platform/desktop/preferences.h"
#include "services/analytics_service.h"
#include "services/app_db.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/garden_repository.h"
#include "services/settings/setting_stores.h"
#include "services/settings/timer_settings_store.h"
#include "services/shell/shell_context.h"
#include "services/sync_service.h"
#include "services/user_store.h"
#include "suite_logs.h"
#include "theme/theme.h"
#include "utils/navigator.h"

namespace tamrivel::profile::test {

using tamrivel::test::runTask;

namespace {

bool g_wired = false;

// What the start sequence sets up around the stores and the sync service.
void wireProgram(const QString& serverUrl) {
    SyncService& sync = SyncService::instance();
    sync.setBackendClient(AuthService::instance().client());
    SyncService::Dependencies& deps = sync.dependencies();
    deps.syncEndpoint = QUrl(serverUrl);
    deps.flowerDefaultsIfEmpty = [] { return GardenRepository::instance().flowerDefaultsIfEmpty(); };
    deps.requeueAllForUpload = [] { return GardenRepository::instance().requeueAllForUpload(); };
    deps.claimLocalData = [](QString from, QString to) { return GardenRepository::instance().claimLocalData(from, to); };
    deps.raiseGardenCounter = [] { GardenRepository::instance().changeCounter().raise(); };
    deps.raiseSettingsCounter = [] { TimerSettingsStore::instance().changeCounter().raise(); };
    deps.sendEvent = [](const QString& name) { AnalyticsService::instance().logEvent(name, {}); };
    runTask(sync.init());

    ShellContext& context = ShellContext::instance();
    context.savedLocale = [] { return LocaleStore::instance().languageCode(); };
    QObject::connect(&ThemeStore::instance(), &ThemeStore::modeChanged, &context,
                     [] { Theme::instance().setMode(ThemeStore::instance().mode()); });
    QObject::connect(&LocaleStore::instance(), &LocaleStore::localeChanged, &context, [] {
        Texts::instance().setLanguageSetting(LocaleStore::instance().languageCode());
        emit ShellContext::instance().savedLocaleChanged();
    });
    desktop::LaunchAtLogin::instance().setup(QStringLiteral("tamrivel"), QStringLiteral("/opt/tamrivel test/tamrivel"));
}

QString autostartDir() { return QFileInfo(desktop::LaunchAtLogin::instance().entryPath()).absolutePath(); }

const char* const kGardenFault =
    "CREATE TRIGGER IF NOT EXISTS test_gardens_%1 BEFORE %1 ON gardens "
    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END";

}  // namespace

void ProfileScreenTest::SetUpTestSuite() {
    AccountScreenTest::SetUpTestSuite();
    if (g_wired) return;
    g_wired = true;
    wireProgram(server().baseUrl());
}

void ProfileScreenTest::SetUp() {
    // Off and disconnected before the base signs out and empties the database.
    runTask(SyncService::instance().setEnabled(false));
    Texts::instance().setSystemLanguages({QStringLiteral("en_US")});
    Theme::instance().setPlatformBrightness(host::Brightness::Light);
    AccountScreenTest::SetUp();
    // The settings as a fresh start has them.
    runTask(TimerSettingsStore::instance().ensureDefaults());
    runTask(ThemeStore::instance().load());
    runTask(LocaleStore::instance().load());
    runTask(DailySettingsStore::instance().load());
    Texts::instance().setLanguageSetting(QStringLiteral("en"));
    Theme::instance().setMode(ThemeStore::instance().mode());
    QDir(autostartDir()).removeRecursively();
    QFile::remove(autostartDir());
}

void ProfileScreenTest::TearDown() {
    AccountScreenTest::TearDown();
    breakPreferences(false);
    for (const char* event : {"INSERT", "DELETE"})
        runTask(runTask(AppDatabase::instance().database())
                    ->execute(QStringLiteral("DROP TRIGGER IF EXISTS test_gardens_%1").arg(QLatin1String(event))));
    QFile::remove(autostartDir());
    Theme::instance().setPlatformBrightness(host::Brightness::Light);
    Theme::instance().setMode(ThemeMode::System);
}

void ProfileScreenTest::loadShell(QSize size) {
    screen = std::make_unique<tamrivel::test::Screen>(
        QStringLiteral("import QtQuick\nimport Tamrivel\nItem {\n"
                       "NavigatorHost { anchors.fill: parent; AppShell { anchors.fill: parent } }\n"
                       "NoticeBar {}\n}\n"),
        size);
    screen->settle();
    selectTab(3);
    waitShown(QStringLiteral("profileCard"));
}

void ProfileScreenTest::selectTab(int index) {
    click(QStringLiteral("sidebarItem%1").arg(index));
    screen->settle(50);
}

void ProfileScreenTest::press(const QString& name) {
    QQuickItem* control = item(name);
    ASSERT_TRUE(control) << name.toStdString();
    press(control);
}

void ProfileScreenTest::press(QQuickItem* control) {
    ASSERT_TRUE(control);
    auto* scroller = screen->find<QQuickItem>(QStringLiteral("profileScroller"));
    // As a person does: the wheel over the page until the control is in sight.
    for (int turn = 0; scroller && turn < 40 && !tamrivel::test::visibleCentre(control); ++turn) {
        const qreal targetY = control->mapToScene(QPointF(0, control->height() / 2)).y();
        const QPointF over = scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
        ASSERT_TRUE(screen->pointer().scroll(over, targetY > over.y() ? -1 : 1)) << screen->pointer().lastError().toStdString();
        screen->waitFor([&] { return !scroller->property("moving").toBool(); });
    }
    ASSERT_TRUE(screen->click(control)) << control->objectName().toStdString();
    screen->settle(20);
}

QQuickItem* ProfileScreenTest::switchOf(const QString& row) const { return item(row + QStringLiteral("Switch")); }

bool ProfileScreenTest::switchOn(const QString& row) const {
    QQuickItem* s = switchOf(row);
    return s && s->property("checked").toBool();
}

bool ProfileScreenTest::switchEnabled(const QString& row) const {
    QQuickItem* s = switchOf(row);
    return s && s->isEnabled();
}

bool ProfileScreenTest::rowLoaded(const QString& row) const {
    QQuickItem* r = item(row);
    QObject* state = r ? r->property("rowState").value<QObject*>() : nullptr;
    return state && state->property("loaded").toBool();
}

void ProfileScreenTest::clickOutside() {
    auto* scrim = screen->find<QQuickItem>(QStringLiteral("dialogScrim"));
    ASSERT_TRUE(scrim);
    ASSERT_TRUE(screen->click(scrim, QPointF(scrim->width() / 2, 8)));
    screen->settle(350);
}

void ProfileScreenTest::typeText(const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(screen->window(), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(screen->window(), &release);
    }
    screen->settle();
}

QString ProfileScreenTest::signInFresh(const QString& name) {
    const QString email = account::test::freshEmail();
    const QString password = account::test::freshPassword();
    registerOnServer(email, password, name);
    runTask(AuthService::instance().signIn(email, password));
    EXPECT_TRUE(signedIn());
    if (screen) screen->settle(50);
    newEvents();  // the sign-in's own
    return email;
}

void ProfileScreenTest::turnSyncOn() {
    runTask(SyncService::instance().setEnabled(true));
    ASSERT_TRUE(tamrivel::test::spinFor(15000, [] {
        return SyncService::instance().state() == SyncService::SyncState::Synced;
    })) << "sync state " << syncState();
}

bool ProfileScreenTest::syncStored() const {
    return AppEnvironment::instance().preferences().getBool(QString::fromLatin1(SyncService::kEnabledKey)).value_or(false);
}

int ProfileScreenTest::syncState() const { return SyncService::instance().stateValue(); }

QString ProfileScreenTest::setting(const QString& key) {
    const QMap<QString, QString> stored = runTask(TimerSettingsStore::instance().load());
    return stored.value(key, QStringLiteral("<none>"));
}

int ProfileScreenTest::serverRows(const QString& table, const QString& user) {
    int count = 0;
    for (const QJsonValue& row : server().devGet(QStringLiteral("/__dev/rows?table=") + table).array())
        if (row.toObject().value(QStringLiteral("user_id")).toString() == user) ++count;
    return count;
}

void ProfileScreenTest::breakPreferences(bool broken) {
    const QString path = AppEnvironment::instance().preferences().filePath();
    if (broken && m_asidePreferences.isEmpty()) {
        m_asidePreferences = path + QStringLiteral(".aside");
        ASSERT_TRUE(QFile::rename(path, m_asidePreferences));
        ASSERT_TRUE(QDir().mkpath(path));
    } else if (!broken && !m_asidePreferences.isEmpty()) {
        QDir(path).removeRecursively();
        ASSERT_TRUE(QFile::rename(m_asidePreferences, path));
        m_asidePreferences.clear();
    }
}

void ProfileScreenTest::failGardens(const QString& event) {
    runTask(runTask(AppDatabase::instance().database())->execute(QString::fromLatin1(kGardenFault).arg(event)));
}

}  // namespace tamrivel::profile::test
