#pragma once

// Statistics of the effective user's recorded sessions and flowers. Only reads; no
// state and no cache, so every call asks the database anew. Days are local calendar
// days (see local_days.h); weeks start on Monday; today is the app's Clock's.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

#include "models/focus_session.h"
#include "models/weekly_report.h"

namespace tamrivel {

class StatsRepository {
public:
    static StatsRepository& instance();

    // Completed sessions of the day of `date`, or of all time.
    QCoro::Task<int> totalHoneyDrops(std::optional<QDate> date = std::nullopt);
    // Interrupted sessions of the day, or of all time.
    QCoro::Task<int> interruptedSessions(std::optional<QDate> day);
    QCoro::Task<int> dayFocusMinutes(QDate day);
    QCoro::Task<int> flowersPlantedOnDay(QDate day);
    // Distinct gardens of the completed sessions (a deleted garden's id still counts).
    QCoro::Task<int> gardensVisited(std::optional<QDate> day);
    // At most 10 completed sessions, newest first.
    QCoro::Task<QList<FocusSession>> recentSessions(std::optional<QDate> day);
    // The titles of the user's flowers among `ids` (id to title); ids of no flower of
    // the user are left out. For the few flowers a screen shows, not the whole list.
    QCoro::Task<QHash<QString, QString>> flowerTitles(QStringList ids);
    // The local hour (0..23) with the most completed sessions; of equal hours the
    // earliest. None without sessions.
    QCoro::Task<std::optional<int>> peakFocusHour(std::optional<QDate> day);
    // Minutes of completed sessions on each of the seven calendar days from `start`.
    QCoro::Task<std::array<int, 7>> weekFocusMinutes(QDate start);
    // Consecutive days with a completed session ending today, or yesterday while
    // today has none yet.
    QCoro::Task<int> currentStreak();
    // The current week's report. Its top garden has the most focus minutes; of equal
    // minutes the one with more sessions, then the one whose first session came first.
    QCoro::Task<WeeklyReport> weekReport();

private:
    StatsRepository() = default;
    QDate today() const;
};

}  // namespace tamrivel
