#pragma once

// How the text values of the settings table read back. Every reader of a setting
// goes through these so that a malformed row means the same thing everywhere.

#include <QMap>
#include <QString>

#include <optional>

#include "services/settings/settings_keys.h"
#include "theme/theme_mode.h"

namespace tamrivel::settings {

using tamrivel::ThemeMode;
using tamrivel::themeModeText;

// A decimal integer with an optional sign, white space around it allowed. A value
// beyond the 64-bit range saturates (it is still a number, only a very large one);
// anything else gives none.
std::optional<qint64> parseDecimal(const QString& text);

// "daily_goal": 3 when missing or not a number, then clamped to 1..12.
int parseDailyGoal(const std::optional<QString>& text);
// "daily_reminder_minutes": 540 when missing or not a number, then clamped to 0..1439.
int parseReminderMinutes(const std::optional<QString>& text);
// "auto_break", "onboarding_completed", "daily_reminder_enabled": on exactly for "1".
bool parseFlag(const std::optional<QString>& text);
// "theme_mode": exactly "light" or "dark", anything else follows the system.
ThemeMode parseThemeMode(const std::optional<QString>& text);
// "locale": exactly "zh" or "en"; none (follow the system) for anything else.
std::optional<QString> parseLocale(const std::optional<QString>& text);
// What "locale" stores for a language code: "zh", "en", or "system" for none or any
// other language. Only the language part of a code such as "zh_CN" counts.
QString localeText(const std::optional<QString>& languageCode);
// "active_garden_id": none when missing or empty.
std::optional<QString> parseActiveGardenId(const std::optional<QString>& text);

// The four interval settings and the auto-break switch as a focus session takes
// them: parsed without a range check; missing or not a number gives the default.
// A number beyond the int range is not a usable interval and gives the default too.
struct TimerIntervals {
    int workMinutes = kDefaultWorkMinutes;
    int shortBreakMinutes = kDefaultShortBreakMinutes;
    int longBreakMinutes = kDefaultLongBreakMinutes;
    int longBreakAfter = kDefaultLongBreakAfter;
    bool autoBreak = false;

    static TimerIntervals fromSettings(const QMap<QString, QString>& settings);
    // The ranges the timer page keeps: focus 1..60, short break 1..15, long break
    // 1..30, long break after 2..6.
    TimerIntervals clampedToRanges() const;
    // What the long-break rule divides by: a stored 0 or a negative value counts as 1.
    int longBreakDivisor() const { return longBreakAfter < 1 ? 1 : longBreakAfter; }
};

// Looks a key up in a loaded settings map.
std::optional<QString> value(const QMap<QString, QString>& settings, const char* key);

}  // namespace tamrivel::settings
