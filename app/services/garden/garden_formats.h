#pragma once

// The texts and day rules of the garden screens that are no screen themselves: a
// flower's blooms, a harvest's time, a scheduled day's label, the gardens offered to
// a form, and local midnight as the flower forms store it.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "models/garden.h"

namespace tamrivel::garden {

// One daisy per completed pomodoro, nothing between them; empty below one.
QString blooms(int completedPomodoros);

// A completion time in local time: month/day hour:minute, "3/7 09:05".
QString harvestTime(const QDateTime& completedAt);

// A calendar day as year/month/day without leading zeros: "2026/3/5".
QString formatYmd(const QDate& date);

// The first instant of a local calendar day (its midnight, or the first moment that
// exists on a day whose midnight a clock change skips).
QDateTime dayStart(const QDate& date);

// How a flower form names its scheduled day: "Scheduled (no date)" for none, "Today",
// "Tomorrow", "Yesterday" by local calendar day, else year/month/day. In the active
// language.
QString dateLabel(const std::optional<QDateTime>& scheduled, const QDate& today);

// The garden drop-downs' entries: {id, name, icon, iconColor}, the default garden under
// its shown name. When `selectedId` names no garden of the list, an entry for it comes
// first, shown as the default garden (it was deleted and its rows go there).
QVariantList gardenChoices(const QList<Garden>& gardens, const QString& selectedId, bool zh);

// The user's local calendar day now (the app's clock).
QDate today();

}  // namespace tamrivel::garden
