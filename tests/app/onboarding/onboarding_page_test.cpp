// The first-run page offscreen over the real encrypted database: "Start foraging" stores
// the chosen length, plants the starter flower in the default garden (none when the user
// has a flower), queues "onboarding_complete" and marks onboarding completed; a failed
// step is logged and shown and the page stays. The onboarding gate's state follows the
// flag, also when clearing the local data takes it back.
#include <QCoreApplication>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

#include "app/ui_infra/screen_test.h"
#include "db_support.h"
#include "harness/spin.h"
#include "l10n/texts.h"
#include "pages/onboarding/onboarding_page_state.h"
#include "pages/shell/onboarding_gate_state.h"
#include "platform/clock/manual_clock.h"
#include "platform/desktop/app_config.h"
#include "services/analytics_service.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/garden_repository.h"
#include "services/settings/setting_stores.h"
#include "services/settings/timer_settings_store.h"
#include "services/shell/shell_context.h"
#include "services/sync_service.h"
#include "services/user_store.h"
#include "suite_logs.h"
#include "utils/notice_host.h"

namespace tamrivel {
namespace {

using test::exec;
using test::run;
using test::sql;

[[maybe_unused]] ::testing::Environment* const kLogs = test::registerSuiteLogs("onboarding");

ManualClock* g_clock = nullptr;

const char* const kSettingsFault =
    "CREATE TRIGGER IF NOT EXISTS test_settings_fault BEFORE INSERT ON timer_settings "
    "WHEN NEW.key = '%1' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END";

class Onboarding : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (g_clock) return;
        g_clock = new ManualClock(QDateTime::currentMSecsSinceEpoch());
        Clock::setInstance(g_clock);
        test::programDataFolder();
        // A backend nobody answers: the analytics rows stay queued, where the test reads them.
        desktop::AppConfig config;
        config.backendUrl = QStringLiteral("http://127.0.0.1:9");
        config.backendPublishableKey = QStringLiteral("test-key");
        AppEnvironment::instance().configure(config, test::programDataFolder());
        AnalyticsService::instance().init();
        run(AuthService::instance().initialize());
        UserStore::instance().load();
        ShellContext::instance().onboardingCompleted = [] { return OnboardingStore::instance().completed(); };
        QObject::connect(&OnboardingStore::instance(), &OnboardingStore::completedChanged, &ShellContext::instance(),
                         [] { emit ShellContext::instance().onboardingCompletedChanged(); });
    }

    void SetUp() override {
        Texts::instance().setLanguageSetting(QStringLiteral("en"));
        NoticeHost::instance().clear();
        ShellContext::instance().restoredSession.reset();
        exec(QStringLiteral("DROP TRIGGER IF EXISTS test_settings_fault"));
        test::resetDatabase();
        run(GardenRepository::instance().flowerDefaultsIfEmpty());
        run(TimerSettingsStore::instance().ensureDefaults());
        run(OnboardingStore::instance().load());
        ASSERT_FALSE(OnboardingStore::instance().completed());
        m_events = eventCount();
    }
    void TearDown() override {
        screen.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        exec(QStringLiteral("DROP TRIGGER IF EXISTS test_settings_fault"));
    }

    void load() {
        screen = test::Screen::ofType(QStringLiteral("OnboardingPage"), QSize(800, 700));
        ASSERT_TRUE(screen && screen->root());
        screen->settle();
    }
    QQuickItem* item(const QString& name) const { return screen->find<QQuickItem>(name); }
    void click(const QString& name) { ASSERT_TRUE(screen->click(item(name))) << name.toStdString(); }
    bool busy() const { return screen->findObject("onboardingState")->property("busy").toBool(); }
    void startAndWait() {
        click("onboardingStart");
        ASSERT_TRUE(screen->waitFor([&] { return !busy(); }, 10000));
    }

    static QString stored(const char* key) {
        return run(TimerSettingsStore::instance().load()).value(QString::fromLatin1(key));
    }
    // Flowers of the effective user: "title|estimate|garden is default|scheduled today".
    static QStringList flowers() {
        QStringList out;
        const syncdb::Rows rows = sql(QStringLiteral(
            "SELECT f.title, f.estimated_pomodoros, g.is_default, f.scheduled_date "
            "FROM flowers f JOIN gardens g ON g.id = f.garden_id WHERE f.user_id = ? ORDER BY f.created_at"),
            {UserStore::instance().userId()});
        const QDate today = Clock::instance().now().date();
        for (const auto& row : rows) {
            const QVariantList v = row.values();
            const bool scheduledToday =
                !v.at(3).isNull() && QDateTime::fromMSecsSinceEpoch(v.at(3).toLongLong()).date() == today;
            out << QStringList{v.at(0).toString(), v.at(1).toString(), v.at(2).toString(),
                               scheduledToday ? QStringLiteral("1") : QStringLiteral("0")}
                       .join(QLatin1Char('|'));
        }
        return out;
    }
    static int eventCount() {
        DesktopAnalyticsSink* sink = AnalyticsService::instance().sink();
        return sink ? int(sink->queue().size()) : 0;
    }
    // The events queued since the test began, as "name {params}".
    QStringList newEvents() const {
        QStringList out;
        DesktopAnalyticsSink* sink = AnalyticsService::instance().sink();
        if (!sink) return out;
        for (size_t i = size_t(m_events); i < sink->queue().size(); ++i) {
            const AnalyticsRow& row = sink->queue().at(i);
            QStringList params;
            for (const auto& [name, value] : row.params) params << name + QLatin1Char('=') + value.toString();
            out << row.name + QLatin1Char(' ') + params.join(QLatin1Char(','));
        }
        return out;
    }
    static QString notice() { return NoticeHost::instance().visible() ? NoticeHost::instance().text() : QString(); }

    std::unique_ptr<test::Screen> screen;

private:
    int m_events = 0;
};

TEST_F(Onboarding, StartForagingStoresTheLengthAndPlantsTheStarterFlower) {
    struct Case {
        const char* language;
        int choice;  // 0: left as it is
        const char* minutes;
        const char* title;
    } cases[] = {
        {"en", 0, "25", "Try it: focus 25 min"},
        {"en", 15, "15", "Try it: focus 15 min"},
        {"zh", 0, "25", "试试看：专注 25 分钟"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SetUp();
        Texts::instance().setLanguageSetting(QString::fromLatin1(c.language));
        load();
        EXPECT_TRUE(item("onboardingOption25")->property("selected").toBool());
        if (c.choice) {
            click(QStringLiteral("onboardingOption%1").arg(c.choice));
            EXPECT_TRUE(item("onboardingOption15")->property("selected").toBool());
            EXPECT_FALSE(item("onboardingOption25")->property("selected").toBool());
        }
        startAndWait();
        EXPECT_EQ(stored("work_minutes"), c.minutes);
        EXPECT_EQ(flowers(), QStringList{QString::fromUtf8(c.title) + "|1|1|1"});
        EXPECT_EQ(newEvents(), QStringList{QStringLiteral("onboarding_complete work_minutes=") + c.minutes});
        EXPECT_TRUE(OnboardingStore::instance().completed());
        EXPECT_EQ(stored("onboarding_completed"), "1");
        EXPECT_EQ(notice(), "");
        TearDown();
    }
}

TEST_F(Onboarding, AUserWithAFlowerGetsNoStarterFlower) {
    const QList<Garden> gardens = run(GardenRepository::instance().getAllGardens());
    ASSERT_FALSE(gardens.isEmpty());
    Flower own;
    own.gardenId = gardens.first().id.value_or(QString());
    own.title = QStringLiteral("synced from elsewhere");
    own.isCompleted = true;  // a completed one counts too
    run(GardenRepository::instance().insertFlower(own));
    load();
    startAndWait();
    EXPECT_EQ(flowers(), QStringList{"synced from elsewhere|1|1|0"});
    EXPECT_TRUE(OnboardingStore::instance().completed());
    EXPECT_EQ(newEvents(), QStringList{"onboarding_complete work_minutes=25"});
}

TEST_F(Onboarding, ASecondPressWhileItRunsDoesNothing) {
    load();
    QQuickItem* start = item("onboardingStart");
    ASSERT_TRUE(screen->click(start));
    EXPECT_TRUE(busy());
    EXPECT_FALSE(start->isEnabled());
    screen->click(start);  // disabled: nothing happens
    ASSERT_TRUE(screen->waitFor([&] { return !busy(); }, 10000));
    EXPECT_EQ(newEvents(), QStringList{"onboarding_complete work_minutes=25"});
    EXPECT_EQ(flowers().size(), 1);
}

TEST_F(Onboarding, AFailedStepIsShownAndThePageStays) {
    OnboardingGateState gate;
    // The length cannot be stored: nothing later runs.
    exec(QString::fromLatin1(kSettingsFault).arg("work_minutes"));
    load();
    click("onboardingOption15");
    startAndWait();
    EXPECT_EQ(notice(), "Couldn't get your hive ready. Please try again.");
    EXPECT_EQ(stored("work_minutes"), "25");
    EXPECT_TRUE(flowers().isEmpty());
    EXPECT_TRUE(newEvents().isEmpty());
    EXPECT_FALSE(OnboardingStore::instance().completed());
    EXPECT_TRUE(gate.showOnboarding());
    EXPECT_TRUE(item("onboardingStart")->isEnabled());
    NoticeHost::instance().clear();

    // Now the flag cannot be stored: the earlier steps stay done, and the page comes back.
    exec(QStringLiteral("DROP TRIGGER test_settings_fault"));
    exec(QString::fromLatin1(kSettingsFault).arg("onboarding_completed"));
    startAndWait();
    EXPECT_EQ(notice(), "Couldn't get your hive ready. Please try again.");
    EXPECT_EQ(stored("work_minutes"), "15");
    EXPECT_EQ(flowers(), QStringList{"Try it: focus 15 min|1|1|1"});
    EXPECT_FALSE(OnboardingStore::instance().completed());
    EXPECT_TRUE(gate.showOnboarding());
    NoticeHost::instance().clear();

    // A third press finishes, and plants no second flower.
    exec(QStringLiteral("DROP TRIGGER test_settings_fault"));
    startAndWait();
    EXPECT_EQ(notice(), "");
    EXPECT_EQ(flowers().size(), 1);
    EXPECT_TRUE(OnboardingStore::instance().completed());
    EXPECT_FALSE(gate.showOnboarding());
    EXPECT_EQ(stored("onboarding_completed"), "1");
}

TEST_F(Onboarding, TheGateFollowsTheFlagAndAReopenedSession) {
    OnboardingGateState gate;
    EXPECT_TRUE(gate.showOnboarding());
    // A session reopened at start-up skips onboarding.
    ActiveFocusSession reopened;
    ShellContext::instance().restoredSession = reopened;
    EXPECT_FALSE(gate.showOnboarding());
    ShellContext::instance().restoredSession.reset();

    int changes = 0;
    QObject::connect(&gate, &OnboardingGateState::showOnboardingChanged, [&] { ++changes; });
    run(OnboardingStore::instance().markCompleted());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(gate.showOnboarding());

    // Clearing the local data (an account deletion does) brings onboarding back at once,
    // and the session reopened at start-up no longer keeps it away.
    ShellContext::instance().restoredSession = reopened;
    run(SyncService::instance().clearLocalData());
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(OnboardingStore::instance().completed());
    EXPECT_FALSE(ShellContext::instance().restoredSession.has_value());
    EXPECT_TRUE(gate.showOnboarding());
    EXPECT_TRUE(run(TimerSettingsStore::instance().load()).isEmpty());
}

}  // namespace
}  // namespace tamrivel
