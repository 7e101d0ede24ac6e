// The settings table and the stores over it, on a real encrypted database.
#include <gtest/gtest.h>

#include "db_support.h"
#include "services/settings/setting_stores.h"
#include "services/settings/timer_settings_store.h"

using namespace tamrivel;
using namespace tamrivel::test;

namespace {

class SettingStoresTest : public ::testing::Test {
protected:
    TimerSettingsStore& table = TimerSettingsStore::instance();

    void SetUp() override { resetDatabase(); }

    void put(const QString& key, const QString& value) {
        exec("INSERT INTO timer_settings (id, key, value) VALUES (?, ?, ?)", {key, key, value});
    }
    int raised(const std::function<void()>& op) {
        const int before = table.changeCounter().value();
        op();
        return table.changeCounter().value() - before;
    }
    QStringList rows() {
        QStringList out;
        for (const syncdb::Row& r : sql("SELECT id, key, value FROM timer_settings ORDER BY key")) {
            out << r.value(0).toString() + "|" + r.value(1).toString() + "=" + r.value(2).toString();
        }
        return out;
    }
};

TEST_F(SettingStoresTest, EnsureDefaultsWritesOnlyMissingKeysInOneTransaction) {
    EXPECT_EQ(raised([&] { run(table.ensureDefaults()); }), 1);
    EXPECT_EQ(rows(), (QStringList{"auto_break|auto_break=0", "locale|locale=system",
                                   "long_break_after|long_break_after=4", "long_break_minutes|long_break_minutes=15",
                                   "short_break_minutes|short_break_minutes=5", "theme_mode|theme_mode=system",
                                   "work_minutes|work_minutes=25"}));
    EXPECT_TRUE(drainQueue().isEmpty());  // settings are never queued for upload
    // All present: nothing written, nothing raised.
    EXPECT_EQ(raised([&] { run(table.ensureDefaults()); }), 0);

    // A key with a row keeps it, even an empty or unreadable one.
    resetDatabase();
    put("work_minutes", "");
    put("theme_mode", "purple");
    run(table.ensureDefaults());
    const QMap<QString, QString> stored = run(table.load());
    EXPECT_EQ(stored.value("work_minutes"), "");
    EXPECT_EQ(stored.value("theme_mode"), "purple");
    EXPECT_EQ(stored.value("long_break_after"), "4");
    EXPECT_EQ(stored.size(), 7);
}

TEST_F(SettingStoresTest, SaveAllReplacesRowsAndRaisesOnceAfterCommit) {
    put("work_minutes", "25");
    EXPECT_EQ(raised([&] { run(table.saveAll({{"work_minutes", "50"}, {"daily_goal", "4"}})); }), 1);
    EXPECT_EQ(rows(), (QStringList{"daily_goal|daily_goal=4", "work_minutes|work_minutes=50"}));
    EXPECT_EQ(raised([&] { run(table.saveAll({})); }), 1);
    // A failing write changes nothing and raises nothing.
    exec("CREATE TRIGGER test_refuse_settings BEFORE INSERT ON timer_settings WHEN NEW.key = 'locale' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(raised([&] { EXPECT_ANY_THROW(run(table.saveAll({{"work_minutes", "15"}, {"locale", "en"}}))); }), 0);
    exec("DROP TRIGGER test_refuse_settings");
    EXPECT_EQ(rows(), (QStringList{"daily_goal|daily_goal=4", "work_minutes|work_minutes=50"}));
}

TEST_F(SettingStoresTest, StoresLoadEveryKeyFromTheTable) {
    struct Case {
        QMap<QString, QString> stored;
        int goal;
        bool reminder;
        int reminderMinutes;
        settings::ThemeMode theme;
        std::optional<QString> locale;
        bool onboarded;
    };
    const Case cases[] = {
        {{}, 3, false, 540, settings::ThemeMode::System, std::nullopt, false},
        {{{"daily_goal", "5"}, {"daily_reminder_enabled", "1"}, {"daily_reminder_minutes", "600"},
          {"theme_mode", "dark"}, {"locale", "zh"}, {"onboarding_completed", "1"}},
         5, true, 600, settings::ThemeMode::Dark, QString("zh"), true},
        {{{"daily_goal", "0"}, {"daily_reminder_enabled", "true"}, {"daily_reminder_minutes", "-5"},
          {"theme_mode", "Light"}, {"locale", "fr"}, {"onboarding_completed", "yes"}},
         1, false, 0, settings::ThemeMode::System, std::nullopt, false},
        {{{"daily_goal", "9999999999"}, {"daily_reminder_minutes", "2000"}, {"theme_mode", "light"},
          {"locale", "en"}},
         12, false, 1439, settings::ThemeMode::Light, QString("en"), false},
        {{{"daily_goal", "many"}, {"daily_reminder_minutes", ""}, {"theme_mode", ""}, {"locale", "system"}},
         3, false, 540, settings::ThemeMode::System, std::nullopt, false},
    };
    for (const Case& c : cases) {
        resetDatabase();
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it) put(it.key(), it.value());
        run(DailySettingsStore::instance().load());
        run(ThemeStore::instance().load());
        run(LocaleStore::instance().load());
        run(OnboardingStore::instance().load());
        EXPECT_EQ(DailySettingsStore::instance().goal(), c.goal);
        EXPECT_EQ(DailySettingsStore::instance().reminderEnabled(), c.reminder);
        EXPECT_EQ(DailySettingsStore::instance().reminderMinutes(), c.reminderMinutes);
        EXPECT_EQ(ThemeStore::instance().mode(), c.theme);
        EXPECT_EQ(LocaleStore::instance().languageCode(), c.locale);
        EXPECT_EQ(OnboardingStore::instance().completed(), c.onboarded);
    }
}

TEST_F(SettingStoresTest, SettersChangeTheValueThenStoreIt) {
    run(DailySettingsStore::instance().load());  // goal 3
    DailySettingsStore& daily = DailySettingsStore::instance();
    EXPECT_EQ(raised([&] { run(daily.setGoal(13)); }), 1);
    EXPECT_EQ(daily.goal(), 12);
    EXPECT_EQ(run(table.load()).value("daily_goal"), "12");
    EXPECT_EQ(raised([&] { run(daily.setGoal(12)); }), 0);  // unchanged: nothing written
    EXPECT_EQ(raised([&] { run(daily.setGoal(-3)); }), 1);
    EXPECT_EQ(daily.goal(), 1);

    ThemeStore& theme = ThemeStore::instance();
    run(theme.setMode(settings::ThemeMode::Dark));
    EXPECT_EQ(raised([&] { run(theme.setMode(settings::ThemeMode::Dark)); }), 1);  // written again
    EXPECT_EQ(run(table.load()).value("theme_mode"), "dark");

    LocaleStore& locale = LocaleStore::instance();
    const std::pair<std::optional<QString>, const char*> locales[] = {
        {QString("zh_CN"), "zh"}, {QString("en"), "en"}, {QString("fr"), "system"}, {std::nullopt, "system"}};
    for (const auto& [code, stored] : locales) {
        run(locale.setLocale(code));
        EXPECT_EQ(run(table.load()).value("locale"), stored);
        EXPECT_EQ(locale.languageCode(), QString(stored) == "system" ? std::nullopt : std::optional<QString>(stored));
    }

    OnboardingStore& onboarding = OnboardingStore::instance();
    run(onboarding.load());
    EXPECT_EQ(raised([&] { run(onboarding.markCompleted()); }), 1);
    EXPECT_EQ(raised([&] { run(onboarding.markCompleted()); }), 0);
    EXPECT_TRUE(onboarding.completed());
    EXPECT_EQ(run(table.load()).value("onboarding_completed"), "1");

    EXPECT_FALSE(NotificationService::hasPermission());
    EXPECT_FALSE(NotificationService::openSystemSettings());
    run(syncDailyReminder());
}

}  // namespace
