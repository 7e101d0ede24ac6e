#include "services/focus/timer_settings_rules.h"

#include "services/settings/settings_values.h"

namespace tamrivel::focus {

const std::array<TimerSetting, 4>& timerSettings() {
    static const std::array<TimerSetting, 4> table{{
        {settings::kWorkMinutes, settings::kDefaultWorkMinutes, 1, 60},
        {settings::kShortBreakMinutes, settings::kDefaultShortBreakMinutes, 1, 15},
        {settings::kLongBreakMinutes, settings::kDefaultLongBreakMinutes, 1, 30},
        {settings::kLongBreakAfter, settings::kDefaultLongBreakAfter, 2, 6},
    }};
    return table;
}

std::array<int, 4> defaultValues() {
    std::array<int, 4> v{};
    for (size_t i = 0; i < v.size(); ++i) v[i] = timerSettings()[i].defaultValue;
    return v;
}

std::array<int, 4> valuesFromSettings(const QMap<QString, QString>& stored) {
    std::array<int, 4> v{};
    for (size_t i = 0; i < v.size(); ++i) {
        const auto& s = timerSettings()[i];
        const auto parsed = settings::parseDecimal(settings::value(stored, s.key).value_or(QString()));
        const qint64 raw = parsed.value_or(s.defaultValue);
        v[i] = static_cast<int>(qBound<qint64>(qint64(s.min), raw, qint64(s.max)));
    }
    return v;
}

int valueOf(const std::array<int, 4>& values, const QString& key) {
    for (size_t i = 0; i < values.size(); ++i)
        if (key == QLatin1String(timerSettings()[i].key)) return values[i];
    return 0;
}

std::optional<Garden> findActiveGarden(const QList<Garden>& gardens, const std::optional<QString>& id) {
    if (gardens.isEmpty()) return std::nullopt;
    if (id) {
        for (const auto& g : gardens)
            if (g.id == *id) return g;
    }
    for (const auto& g : gardens)
        if (g.isDefault) return g;
    return gardens.first();
}

QString labelOf(const QString& key, bool zh) {
    if (key == QLatin1String(settings::kWorkMinutes))
        return zh ? QStringLiteral("专注时长") : QStringLiteral("Work interval duration");
    if (key == QLatin1String(settings::kShortBreakMinutes))
        return zh ? QStringLiteral("短休息时长") : QStringLiteral("Short break duration");
    if (key == QLatin1String(settings::kLongBreakMinutes))
        return zh ? QStringLiteral("长休息时长") : QStringLiteral("Long break duration");
    if (key == QLatin1String(settings::kLongBreakAfter))
        return zh ? QStringLiteral("多少次后长休息") : QStringLiteral("Long break after");
    return key;
}

QString formatOf(const QString& key, int value, bool zh) {
    if (key == QLatin1String(settings::kLongBreakAfter)) {
        if (zh) return QString::number(value) + QStringLiteral(" 个间隔");
        return value == 1 ? QStringLiteral("1 interval") : QString::number(value) + QStringLiteral(" intervals");
    }
    return QString::number(value) + (zh ? QStringLiteral(" 分钟") : QStringLiteral(" min"));
}

QString workDisplay(int workMinutes) {
    return QStringLiteral("%1:00").arg(workMinutes, 2, 10, QLatin1Char('0'));
}

QDateTime nextRollover(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    return QDateTime(local.date().addDays(1), QTime(0, 0), Qt::LocalTime).addSecs(1);
}

}  // namespace tamrivel::focus
