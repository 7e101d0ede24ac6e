// The first-run page in the real program under Xvfb: a fresh data folder starts on it,
// pointer clicks choose 15 minutes and "Start foraging", which stores the length and
// the flag and plants the starter flower in the default garden, and the next start
// goes straight to the shell; a session still running from the last run skips it.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "app_e2e_support.h"
#include "harness/test_env.h"

namespace tamrivel::test::app {
namespace {

bool onOnboarding(const QJsonObject& s) {
    return s.value("rootPlaced").toBool() && s.value("windowVisible").toBool() && s.value("onboarding").toBool();
}

class OnboardingApp : public ::testing::Test {
protected:
    QString query(const QString& sql) { return queryDatabase(home.databasePath(), sql, home.configPath()); }
    AppHome home;  // no backend: a first start offline
};

TEST_F(OnboardingApp, AFreshFolderStartsOnItAndStartForagingLeadsToTheShell) {
    {
        AppProcess app(home);
        app.keepOnboarding();
        ASSERT_TRUE(app.start());
        const auto first = app.waitForState(onOnboarding);
        ASSERT_TRUE(first) << app.standardError().toStdString();
        EXPECT_FALSE(first->value("shell").toBool());
        ASSERT_TRUE(app.waitForState([&](const QJsonObject&) {
            return app.command(controlCommand("find", {{"name", "onboardingStart"}})).value("visible").toBool();
        }));
        ASSERT_TRUE(app.pointerClickUntil("onboardingOption15", [&](const QJsonObject&) {
            return app.property("onboardingOption15", "selected").toBool();
        }));
        ASSERT_TRUE(app.pointerClickUntil("onboardingStart", shellShown)) << app.standardError().toStdString();
        app.terminate();
        EXPECT_EQ(app.waitForExit(), 0);
    }
    EXPECT_EQ(query("SELECT value FROM timer_settings WHERE key = 'work_minutes'"), "15");
    EXPECT_EQ(query("SELECT value FROM timer_settings WHERE key = 'onboarding_completed'"), "1");
    EXPECT_EQ(query("SELECT f.title, f.estimated_pomodoros, g.is_default FROM flowers f "
                    "JOIN gardens g ON g.id = f.garden_id"),
              "Try it: focus 15 min\t1\t1");

    // The next start shows the shell at once.
    AppProcess again(home);
    again.keepOnboarding();
    ASSERT_TRUE(again.start());
    const auto s = again.waitForState([](const QJsonObject& st) { return shellShown(st) || st.value("onboarding").toBool(); });
    ASSERT_TRUE(s) << again.standardError().toStdString();
    EXPECT_TRUE(s->value("shell").toBool());
    EXPECT_FALSE(s->value("onboarding").toBool());
    again.terminate();
    EXPECT_EQ(again.waitForExit(), 0);
}

TEST_F(OnboardingApp, ASessionStillRunningFromTheLastRunSkipsIt) {
    // What a run that was killed during a focus session leaves in the preferences; the
    // database has never been opened, so onboarding was never completed.
    const qint64 startedAt = QDateTime::currentMSecsSinceEpoch() - 60 * 1000;
    const auto entry = [](qint64 value) { return QJsonObject{{"type", "int"}, {"value", value}}; };
    const QJsonObject prefs{{"format", 1},
                            {"values", QJsonObject{{"active_focus_started_at", entry(startedAt)},
                                                   {"active_focus_work_minutes", entry(25)},
                                                   {"active_focus_paused_seconds", entry(0)}}}};
    ASSERT_TRUE(QDir().mkpath(home.appDataFolder()));
    QFile file(home.appDataFolder() + "/preferences.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(prefs).toJson());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    AppProcess app(home);
    app.keepOnboarding();
    ASSERT_TRUE(app.start());
    const auto s = app.waitForState([](const QJsonObject& st) {
        return st.value("onboarding").toBool() || st.value("topPage").toString() == "focusSessionPage";
    });
    ASSERT_TRUE(s) << app.standardError().toStdString();
    EXPECT_EQ(s->value("topPage").toString(), "focusSessionPage");
    EXPECT_FALSE(s->value("onboarding").toBool());
    EXPECT_TRUE(s->value("shell").toBool());
    app.terminate();
    EXPECT_EQ(app.waitForExit(), 0);
    EXPECT_EQ(query("SELECT COUNT(*) FROM timer_settings WHERE key = 'onboarding_completed'"), "0");
}

}  // namespace
}  // namespace tamrivel::test::app
