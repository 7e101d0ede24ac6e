#include "services/garden/garden_formats.h"

#include <QColor>

#include "l10n/texts.h"
#include "models/garden_icons.h"
#include "platform/clock/clock.h"

namespace tamrivel::garden {

QString blooms(int completedPomodoros) {
    QString out;
    for (int i = 0; i < completedPomodoros; ++i) out += QStringLiteral("🌼");
    return out;
}

QString harvestTime(const QDateTime& completedAt) {
    const QDateTime local = completedAt.toLocalTime();
    return QStringLiteral("%1/%2 %3:%4")
        .arg(local.date().month())
        .arg(local.date().day())
        .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

QString formatYmd(const QDate& date) {
    return QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QDateTime dayStart(const QDate& date) { return date.startOfDay(); }

QString dateLabel(const std::optional<QDateTime>& scheduled, const QDate& today) {
    if (!scheduled) return t(QStringLiteral("Scheduled (no date)"), QStringLiteral("计划（无日期）"));
    const QDate day = scheduled->toLocalTime().date();
    if (day == today) return t(QStringLiteral("Today"), QStringLiteral("今天"));
    if (day == today.addDays(1)) return t(QStringLiteral("Tomorrow"), QStringLiteral("明天"));
    if (day == today.addDays(-1)) return t(QStringLiteral("Yesterday"), QStringLiteral("昨天"));
    return formatYmd(day);
}

namespace {
QVariantMap choice(const QString& id, const QString& name, const QString& icon, quint32 iconColor) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("iconColor"), QColor::fromRgba(iconColor)}};
}
}  // namespace

QVariantList gardenChoices(const QList<Garden>& gardens, const QString& selectedId, bool zh) {
    QVariantList out;
    bool listed = selectedId.isEmpty();
    for (const Garden& g : gardens) {
        if (g.id && *g.id == selectedId) listed = true;
        out.append(choice(g.id.value_or(QString()), g.displayName(zh), g.iconKey, g.iconColor));
    }
    if (!listed) {
        out.prepend(choice(selectedId, Garden::defaultName(zh), QString::fromLatin1(GardenIcons::kDefaultKey),
                           Garden::kDefaultIconColor));
    }
    return out;
}

QDate today() { return Clock::instance().now().toLocalTime().date(); }

}  // namespace tamrivel::garden
