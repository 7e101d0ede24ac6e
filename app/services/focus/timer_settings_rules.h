#pragma once

// The timer page's rules: the four adjustable intervals with their ranges, how stored
// values come back into the page, which garden is active, and their texts.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

#include "models/garden.h"

namespace tamrivel::focus {

struct TimerSetting {
    const char* key;
    int defaultValue;
    int min;
    int max;
};

// work_minutes 25 (1..60), short_break_minutes 5 (1..15), long_break_minutes 15
// (1..30), long_break_after 4 (2..6), in this order.
const std::array<TimerSetting, 4>& timerSettings();

// Each stored value parsed (missing or not a number: the default) and clamped.
std::array<int, 4> valuesFromSettings(const QMap<QString, QString>& settings);
std::array<int, 4> defaultValues();
int valueOf(const std::array<int, 4>& values, const QString& key);

// The garden with `id`; else the first default garden; else the first one.
std::optional<Garden> findActiveGarden(const QList<Garden>& gardens, const std::optional<QString>& id);

QString labelOf(const QString& key, bool zh);
QString formatOf(const QString& key, int value, bool zh);
// "05:00" for 5 minutes.
QString workDisplay(int workMinutes);

// One second after the next local midnight.
QDateTime nextRollover(const QDateTime& now);

}  // namespace tamrivel::focus
