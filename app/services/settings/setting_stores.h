#pragma once

// One setting each in observable form: the daily goal and reminder, the theme, the
// language and the first-run flag. Each loads once at start-up and afterwards
// changes only through its own setter, which sets the value first (listeners see
// it at once) and then stores it; a failed store leaves the new value shown and
// the error goes to the caller.

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

#include "services/settings/settings_values.h"

namespace tamrivel {

class DailySettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(int goal READ goal NOTIFY goalChanged)
    Q_PROPERTY(bool reminderEnabled READ reminderEnabled NOTIFY reminderEnabledChanged)
    Q_PROPERTY(int reminderMinutes READ reminderMinutes NOTIFY reminderMinutesChanged)

public:
    static DailySettingsStore& instance();

    int goal() const { return m_goal; }
    bool reminderEnabled() const { return m_reminderEnabled; }
    int reminderMinutes() const { return m_reminderMinutes; }

    QCoro::Task<> load();
    // Clamped to 1..12; an unchanged goal writes nothing.
    QCoro::Task<> setGoal(int goal);

signals:
    void goalChanged(int goal);
    void reminderEnabledChanged(bool enabled);
    void reminderMinutesChanged(int minutes);

private:
    DailySettingsStore() = default;
    void setGoalValue(int goal);

    int m_goal = settings::kDefaultDailyGoal;
    bool m_reminderEnabled = false;
    int m_reminderMinutes = settings::kDefaultReminderMinutes;
};

class ThemeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString mode READ modeText NOTIFY modeChanged)

public:
    static ThemeStore& instance();

    settings::ThemeMode mode() const { return m_mode; }
    QString modeText() const { return settings::themeModeText(m_mode); }

    QCoro::Task<> load();
    // Stores the mode every time, also when it is unchanged.
    QCoro::Task<> setMode(settings::ThemeMode mode);

signals:
    void modeChanged();

private:
    ThemeStore() = default;
    void setModeValue(settings::ThemeMode mode);

    settings::ThemeMode m_mode = settings::ThemeMode::System;
};

class LocaleStore : public QObject {
    Q_OBJECT
    // "zh", "en", or empty to follow the system.
    Q_PROPERTY(QString languageCode READ languageCodeText NOTIFY localeChanged)

public:
    static LocaleStore& instance();

    // "zh" or "en"; none follows the system.
    std::optional<QString> languageCode() const { return m_languageCode; }
    QString languageCodeText() const { return m_languageCode.value_or(QString()); }

    QCoro::Task<> load();
    // A code such as "zh", "en" or "zh_CN" (only the language counts); none or any
    // other language follows the system. Stored every time.
    QCoro::Task<> setLocale(std::optional<QString> languageCode);

signals:
    void localeChanged();

private:
    LocaleStore() = default;
    void setValue(std::optional<QString> languageCode);

    std::optional<QString> m_languageCode;
};

class OnboardingStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)

public:
    static OnboardingStore& instance();

    bool completed() const { return m_completed; }

    QCoro::Task<> load();
    // Sets and stores the flag once; later calls do nothing. Should the store fail, the
    // flag goes back to not completed and the error goes to the caller.
    QCoro::Task<> markCompleted();
    // The settings table was emptied (local data cleared): onboarding is not completed
    // any more, at once.
    void settingsCleared();

signals:
    void completedChanged(bool completed);

private:
    OnboardingStore() = default;
    void setValue(bool completed);

    bool m_completed = false;
};

// Schedules or cancels the daily reminder. Desktop notifications of this kind do
// not exist on this platform, so it does nothing; it never fails.
QCoro::Task<> syncDailyReminder();

// Notifications and haptics are not offered on this platform.
class NotificationService {
public:
    static bool hasPermission() { return false; }
    static bool openSystemSettings() { return false; }
};

}  // namespace tamrivel
