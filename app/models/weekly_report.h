#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tamrivel {

// The statistics of one week, from Monday 00:00 local time.
struct WeeklyReport {
    QDateTime weekStart;
    int sessions = 0;
    int totalMinutes = 0;
    int activeDays = 0;
    int previousWeekMinutes = 0;
    std::optional<QString> topGardenId;

    // 00:00 local time of the calendar day six days after weekStart (the Sunday).
    QDateTime weekEnd() const;

    bool operator==(const WeeklyReport&) const = default;
};

}  // namespace tamrivel
