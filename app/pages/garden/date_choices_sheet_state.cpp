#include "pages/garden/date_choices_sheet_state.h"

#include <QVariantMap>

#include "l10n/texts.h"
#include "services/garden/garden_formats.h"
#include "utils/navigator.h"

namespace tamrivel {

DateChoicesSheetState::DateChoicesSheetState(QDate today, QDate tomorrow, QObject* parent)
    : QObject(parent), m_today(today), m_tomorrow(tomorrow) {
    connect(&Texts::instance(), &Texts::languageChanged, this, &DateChoicesSheetState::rowsChanged);
}

QVariantList DateChoicesSheetState::rows() const {
    const auto row = [](const char* key, const QString& title, const QString& subtitle, const char* icon) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("subtitle"), subtitle},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)}};
    };
    return {row("today", t(QStringLiteral("Today"), QStringLiteral("今天")), garden::formatYmd(m_today), "today"),
            row("tomorrow", t(QStringLiteral("Tomorrow"), QStringLiteral("明天")), garden::formatYmd(m_tomorrow),
                "event"),
            row("none", t(QStringLiteral("Scheduled (no date)"), QStringLiteral("计划（无日期）")), QString(),
                "event_busy"),
            row("custom", t(QStringLiteral("Custom..."), QStringLiteral("自定义...")),
                t(QStringLiteral("Pick a date using the calendar"), QStringLiteral("使用日历挑选日期")),
                "calendar_month")};
}

void DateChoicesSheetState::pick(const QString& key) { Navigator::instance().close(this, key); }

}  // namespace tamrivel
