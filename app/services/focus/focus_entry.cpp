#include "services/focus/focus_entry.h"

#include "services/focus/timer_page_data.h"
#include "services/settings/settings_values.h"
#include "utils/navigator.h"

namespace tamrivel::focus {

namespace {
constexpr const char* kFocusPage = "FocusSessionPage";

QVariant optionalText(const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(QString()); }
std::optional<QString> textOrNone(const QVariant& v) {
    const QString s = v.toString();
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}
QVariant optionalMs(const std::optional<QDateTime>& t) {
    return t ? QVariant(double(t->toMSecsSinceEpoch())) : QVariant(-1.0);
}
std::optional<QDateTime> msOrNone(const QVariant& v) {
    if (!v.isValid()) return std::nullopt;
    const double ms = v.toDouble();
    if (ms < 0) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms));
}
}  // namespace

QVariantMap focusPageProperties(const FocusSessionParams& p) {
    return {{QStringLiteral("workMinutes"), p.workMinutes},
            {QStringLiteral("shortBreakMinutes"), p.shortBreakMinutes},
            {QStringLiteral("longBreakMinutes"), p.longBreakMinutes},
            {QStringLiteral("longBreakAfter"), p.longBreakAfter},
            {QStringLiteral("autoBreak"), p.autoBreak},
            {QStringLiteral("gardenId"), optionalText(p.gardenId)},
            {QStringLiteral("flowerId"), optionalText(p.flowerId)},
            {QStringLiteral("startedAtMs"), optionalMs(p.startedAt)},
            {QStringLiteral("pausedSeconds"), p.pausedSeconds},
            {QStringLiteral("pausedAtMs"), optionalMs(p.pausedAt)}};
}

FocusSessionParams focusParamsFromProperties(const QVariantMap& m) {
    FocusSessionParams p;
    p.workMinutes = m.value(QStringLiteral("workMinutes"), p.workMinutes).toInt();
    p.shortBreakMinutes = m.value(QStringLiteral("shortBreakMinutes"), p.shortBreakMinutes).toInt();
    p.longBreakMinutes = m.value(QStringLiteral("longBreakMinutes"), p.longBreakMinutes).toInt();
    p.longBreakAfter = m.value(QStringLiteral("longBreakAfter"), p.longBreakAfter).toInt();
    p.autoBreak = m.value(QStringLiteral("autoBreak"), false).toBool();
    p.gardenId = textOrNone(m.value(QStringLiteral("gardenId")));
    p.flowerId = textOrNone(m.value(QStringLiteral("flowerId")));
    p.startedAt = msOrNone(m.value(QStringLiteral("startedAtMs")));
    p.pausedSeconds = m.value(QStringLiteral("pausedSeconds"), 0).toInt();
    p.pausedAt = msOrNone(m.value(QStringLiteral("pausedAtMs")));
    return p;
}

QCoro::Task<void> startFocusSession(QPointer<QObject> context, std::optional<QString> flowerId,
                                    std::optional<QString> gardenId) {
    const auto stored = co_await TimerPageData::instance().loadSettings();
    if (!context) co_return;
    const auto params =
        FocusSessionParams::newSession(settings::TimerIntervals::fromSettings(stored), flowerId, gardenId);
    co_await Navigator::instance().push(QString::fromLatin1(kFocusPage), focusPageProperties(params));
}

QCoro::Task<void> resumeFocusSession(QPointer<QObject> context, ActiveFocusSession session) {
    const auto stored = co_await TimerPageData::instance().loadSettings();
    if (!context) co_return;
    const auto params =
        FocusSessionParams::reopened(session, settings::TimerIntervals::fromSettings(stored));
    co_await Navigator::instance().push(QString::fromLatin1(kFocusPage), focusPageProperties(params));
}

}  // namespace tamrivel::focus
