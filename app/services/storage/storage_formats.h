#pragma once

// The texts and rules of the Storage tab and the weekly report that are no screen
// themselves: clock times and hour ranges, the parts of the day, the week strip's
// labels, the bar chart's bars, the report's comparison line and chips, the shared
// image's file name and the site address the report's QR code carries. Texts come in
// the language asked for (`zh`), so the screens can follow a language switch.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <optional>

#include "models/weekly_report.h"

namespace tamrivel::storage {

// 12-hour clock: "9:05 AM", "12:05 AM"; "9:05 上午", "9:05 下午".
QString clockText(const QTime& time, bool zh);
// When a harvest came in, by local calendar day against `today`: "Today, 9:05 AM" /
// "今天 9:05 上午", "Yesterday, ..." / "昨天 ...", otherwise "3/7, 9:05 PM" in both.
QString harvestTime(const QDateTime& completedAt, const QDate& today, bool zh);
// 5-11 "Morning", 12-17 "Afternoon", 18-21 "Evening", else "Night" (Chinese alike).
QString dayPeriod(int hour, bool zh);
// The hour and the next, on the hour: "11:00 PM - 12:00 AM", "11:00 上午 - 12:00 下午".
QString hourRange(int hour, bool zh);
// "March 2026" / "三月 2026".
QString monthTitle(const QDate& day, bool zh);
// 1 (Monday) to 7: "Mon" .. "Sun" / "一" .. "日".
QString weekdayLabel(int weekday, bool zh);
// "TODAY'S FOCUS" / "今日专注" for today, else "3/7 FOCUS" / "3/7 专注".
QString focusLabel(const QDate& day, const QDate& today, bool zh);
// "TODAY'S FLOWERS" / "今日花朵", else "3/7 FLOWERS" / "3/7 花朵".
QString flowersLabel(const QDate& day, const QDate& today, bool zh);
// One second after the local midnight that follows `now`.
QDateTime nextRollover(const QDateTime& now);

// One bar of the week's chart: 120 high for the week's largest value, the others in
// proportion, 0 for a day without minutes; 2 for every bar of a week without any.
enum class BarKind { Empty, Normal, Highlight };
struct Bar {
    int value = 0;
    double height = 0;
    BarKind kind = BarKind::Empty;
    bool operator==(const Bar&) const = default;
};
inline constexpr double kTallestBar = 120;
inline constexpr double kFlatBar = 2;
std::array<Bar, 7> weekBars(const std::array<int, 7>& values, int highlightIndex);

// The weekly report's comparison with the week before: the icon's name and the text.
struct Comparison {
    QString icon;
    QString text;
    bool operator==(const Comparison&) const = default;
};
Comparison comparison(const WeeklyReport& report, bool zh);
// "3/3 – 3/9".
QString weekDates(const WeeklyReport& report);
// The card's chips: the streak, then the active days, each only above 0.
QStringList reportChips(int streak, int activeDays, bool zh);
// Most time in "Name" / 最常在「Name」采蜜.
QString mostTimeIn(const QString& gardenName, bool zh);
// "tamrivel-weekly-20260310.png" for the local day of sharing.
QString reportFileName(const QDate& day);

// The address the report's QR code carries: the configured product site's host (and
// port) with the path "/", over https; plain http only for a loopback host. None
// when the configuration names no usable site.
std::optional<QUrl> reportSiteAddress(const QString& configuredSite);

}  // namespace tamrivel::storage
