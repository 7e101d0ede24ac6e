#include "services/settings/setting_stores.h"

#include <algorithm>

#include "services/settings/settings_keys.h"
#include "services/settings/timer_settings_store.h"

namespace tamrivel {

using namespace settings;

// ---- daily goal and reminder ----

DailySettingsStore& DailySettingsStore::instance() {
    static DailySettingsStore* store = new DailySettingsStore();
    return *store;
}

void DailySettingsStore::setGoalValue(int goal) {
    if (goal != m_goal) {
        m_goal = goal;
        emit goalChanged(goal);
    }
}

QCoro::Task<> DailySettingsStore::load() {
    const QMap<QString, QString> stored = co_await TimerSettingsStore::instance().load();
    setGoalValue(parseDailyGoal(value(stored, kDailyGoal)));
    const bool enabled = parseFlag(value(stored, kDailyReminderEnabled));
    if (enabled != m_reminderEnabled) {
        m_reminderEnabled = enabled;
        emit reminderEnabledChanged(enabled);
    }
    const int minutes = parseReminderMinutes(value(stored, kDailyReminderMinutes));
    if (minutes != m_reminderMinutes) {
        m_reminderMinutes = minutes;
        emit reminderMinutesChanged(minutes);
    }
}

QCoro::Task<> DailySettingsStore::setGoal(int goal) {
    const int clamped = std::clamp(goal, kMinDailyGoal, kMaxDailyGoal);
    if (clamped == m_goal) {
        co_return;
    }
    setGoalValue(clamped);
    const SettingsEntries entry{{kDailyGoal, QString::number(clamped)}};
    co_await TimerSettingsStore::instance().saveAll(entry);
}

// ---- theme ----

ThemeStore& ThemeStore::instance() {
    static ThemeStore* store = new ThemeStore();
    return *store;
}

void ThemeStore::setModeValue(ThemeMode mode) {
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
    }
}

QCoro::Task<> ThemeStore::load() {
    const QMap<QString, QString> stored = co_await TimerSettingsStore::instance().load();
    setModeValue(parseThemeMode(value(stored, kThemeMode)));
}

QCoro::Task<> ThemeStore::setMode(ThemeMode mode) {
    setModeValue(mode);
    const SettingsEntries entry{{kThemeMode, themeModeText(mode)}};
    co_await TimerSettingsStore::instance().saveAll(entry);
}

// ---- language ----

LocaleStore& LocaleStore::instance() {
    static LocaleStore* store = new LocaleStore();
    return *store;
}

void LocaleStore::setValue(std::optional<QString> languageCode) {
    if (languageCode != m_languageCode) {
        m_languageCode = std::move(languageCode);
        emit localeChanged();
    }
}

QCoro::Task<> LocaleStore::load() {
    const QMap<QString, QString> stored = co_await TimerSettingsStore::instance().load();
    setValue(parseLocale(value(stored, kLocale)));
}

QCoro::Task<> LocaleStore::setLocale(std::optional<QString> languageCode) {
    const QString text = localeText(languageCode);
    setValue(text == QLatin1String("system") ? std::nullopt : std::optional<QString>(text));
    const SettingsEntries entry{{kLocale, text}};
    co_await TimerSettingsStore::instance().saveAll(entry);
}

// ---- first run ----

OnboardingStore& OnboardingStore::instance() {
    static OnboardingStore* store = new OnboardingStore();
    return *store;
}

void OnboardingStore::setValue(bool completed) {
    if (completed != m_completed) {
        m_completed = completed;
        emit completedChanged(completed);
    }
}

QCoro::Task<> OnboardingStore::load() {
    const QMap<QString, QString> stored = co_await TimerSettingsStore::instance().load();
    setValue(parseFlag(value(stored, kOnboardingCompleted)));
}

QCoro::Task<> OnboardingStore::markCompleted() {
    if (m_completed) {
        co_return;
    }
    setValue(true);
    const SettingsEntries entry{{kOnboardingCompleted, QStringLiteral("1")}};
    try {
        co_await TimerSettingsStore::instance().saveAll(entry);
    } catch (...) {
        // Not stored: the first-run page comes back, so that it can be finished again.
        setValue(false);
        throw;
    }
}

void OnboardingStore::settingsCleared() { setValue(false); }

QCoro::Task<> syncDailyReminder() {
    co_return;
}

}  // namespace tamrivel
