#include "services/focus/timer_page_data.h"

#include <atomic>

#include "services/garden_repository.h"
#include "services/settings/setting_stores.h"
#include "services/settings/timer_settings_store.h"
#include "services/stats_repository.h"

namespace tamrivel::focus {

namespace {

// The settings store, the repositories and the daily goal of the app.
class AppTimerPageData final : public TimerPageData {
public:
    AppTimerPageData() {
        connect(&TimerSettingsStore::instance().changeCounter(), &ChangeCounter::changed, this,
                &TimerPageData::settingsChanged);
        connect(&GardenRepository::instance().changeCounter(), &ChangeCounter::changed, this,
                &TimerPageData::gardensChanged);
        connect(&DailySettingsStore::instance(), &DailySettingsStore::goalChanged, this,
                &TimerPageData::dailyGoalChanged);
    }
    QCoro::Task<QMap<QString, QString>> loadSettings() override {
        co_return co_await TimerSettingsStore::instance().load();
    }
    QCoro::Task<void> saveSettings(QMap<QString, QString> values) override {
        SettingsEntries entries;
        for (auto it = values.cbegin(); it != values.cend(); ++it) entries.append({it.key(), it.value()});
        co_await TimerSettingsStore::instance().saveAll(entries);
    }
    QCoro::Task<QList<Garden>> allGardens() override { co_return co_await GardenRepository::instance().getAllGardens(); }
    QCoro::Task<int> totalHoneyDrops(QDate day) override {
        co_return co_await StatsRepository::instance().totalHoneyDrops(day);
    }
    QCoro::Task<int> currentStreak() override { co_return co_await StatsRepository::instance().currentStreak(); }
    int dailyGoal() const override { return DailySettingsStore::instance().goal(); }
};

std::atomic<TimerPageData*> g_installed{nullptr};

}  // namespace

TimerPageData& TimerPageData::instance() {
    static AppTimerPageData* app = new AppTimerPageData;  // lives as long as the process
    TimerPageData* d = g_installed.load();
    return d ? *d : *app;
}

void TimerPageData::setInstance(TimerPageData* data) { g_installed.store(data); }

}  // namespace tamrivel::focus
