#include "models/weekly_report.h"

namespace tamrivel {

QDateTime WeeklyReport::weekEnd() const {
    const QDate start = weekStart.toLocalTime().date();
    return QDateTime(start.addDays(6), QTime(0, 0), Qt::LocalTime);
}

}  // namespace tamrivel
