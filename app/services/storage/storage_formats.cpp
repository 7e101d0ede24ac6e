#include "services/storage/storage_formats.h"

#include <algorithm>

#include "platform/backend/endpoint.h"

namespace tamrivel::storage {

namespace {
QString pick(bool zh, const char* en, const char* cn) {
    return zh ? QString::fromUtf8(cn) : QString::fromUtf8(en);
}

QString halfOfDay(int hour, bool zh) {
    return hour < 12 ? pick(zh, "AM", "上午") : pick(zh, "PM", "下午");
}

int twelveHour(int hour) {
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

QString monthDay(const QDate& day) { return QStringLiteral("%1/%2").arg(day.month()).arg(day.day()); }
}  // namespace

QString clockText(const QTime& time, bool zh) {
    return QStringLiteral("%1:%2 %3")
        .arg(twelveHour(time.hour()))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(halfOfDay(time.hour(), zh));
}

QString harvestTime(const QDateTime& completedAt, const QDate& today, bool zh) {
    const QDateTime local = completedAt.toLocalTime();
    const QString clock = clockText(local.time(), zh);
    const qint64 days = local.date().daysTo(today);
    if (days == 0) return pick(zh, "Today, ", "今天 ") + clock;
    if (days == 1) return pick(zh, "Yesterday, ", "昨天 ") + clock;
    return monthDay(local.date()) + QStringLiteral(", ") + clock;
}

QString dayPeriod(int hour, bool zh) {
    if (hour >= 5 && hour <= 11) return pick(zh, "Morning", "上午");
    if (hour >= 12 && hour <= 17) return pick(zh, "Afternoon", "下午");
    if (hour >= 18 && hour <= 21) return pick(zh, "Evening", "晚上");
    return pick(zh, "Night", "夜间");
}

QString hourRange(int hour, bool zh) {
    const auto onTheHour = [zh](int h) {
        return QStringLiteral("%1:00 %2").arg(twelveHour(h)).arg(halfOfDay(h, zh));
    };
    const int h = ((hour % 24) + 24) % 24;
    return onTheHour(h) + QStringLiteral(" - ") + onTheHour((h + 1) % 24);
}

QString monthTitle(const QDate& day, bool zh) {
    static const char* const en[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
    static const char* const cn[] = {"一月", "二月", "三月", "四月",   "五月",   "六月",
                                     "七月", "八月", "九月", "十月", "十一月", "十二月"};
    const int m = std::clamp(day.month(), 1, 12) - 1;
    return pick(zh, en[m], cn[m]) + u' ' + QString::number(day.year());
}

QString weekdayLabel(int weekday, bool zh) {
    static const char* const en[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const cn[] = {"一", "二", "三", "四", "五", "六", "日"};
    const int d = std::clamp(weekday, 1, 7) - 1;
    return pick(zh, en[d], cn[d]);
}

QString focusLabel(const QDate& day, const QDate& today, bool zh) {
    if (day == today) return pick(zh, "TODAY'S FOCUS", "今日专注");
    return monthDay(day) + pick(zh, " FOCUS", " 专注");
}

QString flowersLabel(const QDate& day, const QDate& today, bool zh) {
    if (day == today) return pick(zh, "TODAY'S FLOWERS", "今日花朵");
    return monthDay(day) + pick(zh, " FLOWERS", " 花朵");
}

QDateTime nextRollover(const QDateTime& now) {
    return now.toLocalTime().date().addDays(1).startOfDay().addSecs(1);
}

std::array<Bar, 7> weekBars(const std::array<int, 7>& values, int highlightIndex) {
    const int max = *std::max_element(values.begin(), values.end());
    std::array<Bar, 7> bars;
    for (size_t i = 0; i < bars.size(); ++i) {
        Bar& bar = bars[i];
        bar.value = values[i];
        bar.height = max > 0 ? std::max(0, values[i]) * kTallestBar / max : kFlatBar;
        bar.kind = values[i] < 1                          ? BarKind::Empty
                   : static_cast<int>(i) == highlightIndex ? BarKind::Highlight
                                                           : BarKind::Normal;
    }
    return bars;
}

Comparison comparison(const WeeklyReport& report, bool zh) {
    if (report.previousWeekMinutes > 0) {
        const int diff = report.totalMinutes - report.previousWeekMinutes;
        if (diff >= 1) {
            return {QStringLiteral("trending_up"), zh ? QStringLiteral("比上周多 %1 分钟").arg(diff)
                                                      : QStringLiteral("%1 min more than last week").arg(diff)};
        }
        if (diff < 0) {
            return {QStringLiteral("trending_down"), zh ? QStringLiteral("比上周少 %1 分钟").arg(-diff)
                                                        : QStringLiteral("%1 min less than last week").arg(-diff)};
        }
        return {QStringLiteral("trending_flat"), pick(zh, "Same as last week", "与上周持平")};
    }
    if (report.sessions > 0) {
        return {QStringLiteral("auto_awesome"), pick(zh, "No focus time last week", "上周没有专注记录")};
    }
    return {QStringLiteral("flag"),
            pick(zh, "No honey yet this week — start a session!", "本周还没有采到蜂蜜，去专注一次吧")};
}

QString weekDates(const WeeklyReport& report) {
    return monthDay(report.weekStart.toLocalTime().date()) + QStringLiteral(" – ") +
           monthDay(report.weekEnd().date());
}

QStringList reportChips(int streak, int activeDays, bool zh) {
    QStringList chips;
    if (streak > 0) {
        chips << (zh ? QStringLiteral("连续 %1 天").arg(streak) : QStringLiteral("%1-day streak").arg(streak));
    }
    if (activeDays > 0) {
        chips << (zh ? QStringLiteral("%1 天有收获").arg(activeDays)
                     : QStringLiteral("%1 days with harvest").arg(activeDays));
    }
    return chips;
}

QString mostTimeIn(const QString& gardenName, bool zh) {
    return zh ? QStringLiteral("最常在「") + gardenName + QStringLiteral("」采蜜")
              : QStringLiteral("Most time in \"") + gardenName + u'"';
}

QString reportFileName(const QDate& day) {
    return QStringLiteral("tamrivel-weekly-%1%2%3.png")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QUrl> reportSiteAddress(const QString& configuredSite) {
    const QUrl site(configuredSite.trimmed(), QUrl::StrictMode);
    if (!site.isValid() || site.host().isEmpty()) return std::nullopt;
    const QString scheme = site.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return std::nullopt;
    const bool local = scheme == QLatin1String("http") && backend::isLoopbackHost(site.host());
    QUrl address;
    address.setHost(site.host());
    if (local || scheme == QLatin1String("https")) {
        address.setScheme(scheme);
        if (site.port() != (local ? 80 : 443)) address.setPort(site.port());
    } else {
        // A remote site is only ever shown over https (its http port means nothing there).
        address.setScheme(QStringLiteral("https"));
    }
    address.setPath(QStringLiteral("/"));
    return address;
}

}  // namespace tamrivel::storage
