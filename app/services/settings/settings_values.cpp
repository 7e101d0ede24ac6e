#include "services/settings/settings_values.h"

#include <algorithm>
#include <limits>

namespace tamrivel::settings {

std::optional<qint64> parseDecimal(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size()) {
        return std::nullopt;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 magnitude = 0;
    bool saturated = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c - u'0';
        if (!saturated && magnitude > (kMax - digit) / 10) {
            saturated = true;
        }
        if (!saturated) {
            magnitude = magnitude * 10 + digit;
        }
    }
    if (saturated) {
        return negative ? std::numeric_limits<qint64>::min() : kMax;
    }
    return negative ? -magnitude : magnitude;
}

namespace {

int parseClamped(const std::optional<QString>& text, int fallback, int low, int high) {
    const std::optional<qint64> parsed = parseDecimal(text.value_or(QString()));
    const qint64 v = parsed.value_or(fallback);
    return static_cast<int>(std::clamp<qint64>(v, low, high));
}

int parseInterval(const std::optional<QString>& text, int fallback) {
    const std::optional<qint64> parsed = parseDecimal(text.value_or(QString()));
    if (!parsed || *parsed < std::numeric_limits<int>::min() ||
        *parsed > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(*parsed);
}

}  // namespace

int parseDailyGoal(const std::optional<QString>& text) {
    return parseClamped(text, kDefaultDailyGoal, kMinDailyGoal, kMaxDailyGoal);
}

int parseReminderMinutes(const std::optional<QString>& text) {
    return parseClamped(text, kDefaultReminderMinutes, 0, kMaxReminderMinutes);
}

bool parseFlag(const std::optional<QString>& text) {
    return text.value_or(QStringLiteral("0")) == QLatin1String("1");
}

ThemeMode parseThemeMode(const std::optional<QString>& text) {
    if (text == QLatin1String("light")) {
        return ThemeMode::Light;
    }
    if (text == QLatin1String("dark")) {
        return ThemeMode::Dark;
    }
    return ThemeMode::System;
}

std::optional<QString> parseLocale(const std::optional<QString>& text) {
    if (text == QLatin1String("zh") || text == QLatin1String("en")) {
        return *text;
    }
    return std::nullopt;
}

QString localeText(const std::optional<QString>& languageCode) {
    if (languageCode) {
        // "zh_CN", "zh-Hant" and the like: only the language part decides.
        const QString language = languageCode->section(u'_', 0, 0).section(u'-', 0, 0);
        if (language == QLatin1String("zh") || language == QLatin1String("en")) {
            return language;
        }
    }
    return QStringLiteral("system");
}

std::optional<QString> parseActiveGardenId(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> value(const QMap<QString, QString>& settings, const char* key) {
    const auto it = settings.constFind(QLatin1String(key));
    if (it == settings.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

TimerIntervals TimerIntervals::fromSettings(const QMap<QString, QString>& settings) {
    TimerIntervals t;
    t.workMinutes = parseInterval(value(settings, kWorkMinutes), kDefaultWorkMinutes);
    t.shortBreakMinutes =
        parseInterval(value(settings, kShortBreakMinutes), kDefaultShortBreakMinutes);
    t.longBreakMinutes =
        parseInterval(value(settings, kLongBreakMinutes), kDefaultLongBreakMinutes);
    t.longBreakAfter = parseInterval(value(settings, kLongBreakAfter), kDefaultLongBreakAfter);
    t.autoBreak = parseFlag(value(settings, kAutoBreak));
    return t;
}

TimerIntervals TimerIntervals::clampedToRanges() const {
    TimerIntervals t = *this;
    t.workMinutes = std::clamp(workMinutes, 1, 60);
    t.shortBreakMinutes = std::clamp(shortBreakMinutes, 1, 15);
    t.longBreakMinutes = std::clamp(longBreakMinutes, 1, 30);
    t.longBreakAfter = std::clamp(longBreakAfter, 2, 6);
    return t;
}

}  // namespace tamrivel::settings
