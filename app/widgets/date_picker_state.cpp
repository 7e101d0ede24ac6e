#include "widgets/date_picker_state.h"

#include <QLocale>
#include <QVariantMap>

#include "l10n/texts.h"
#include "platform/clock/clock.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
QLocale uiLocale() {
    return Texts::instance().isZh() ? QLocale(QLocale::Chinese, QLocale::China)
                                    : QLocale(QLocale::English, QLocale::UnitedStates);
}
QDate firstOfMonth(QDate day) { return QDate(day.year(), day.month(), 1); }
// Outside the coroutines (GCC 12: see services/app_db.h).
QString dialogType() { return QStringLiteral("DatePickerDialog"); }
}  // namespace

DatePickerState::DatePickerState(QDate first, QDate last, QDate initial, QObject* parent)
    : QObject(parent), m_first(first), m_last(last < first ? first : last) {
    m_selected = qBound(m_first, initial.isValid() ? initial : m_first, m_last);
    m_month = firstOfMonth(m_selected);
    connect(&Texts::instance(), &Texts::languageChanged, this, [this] {
        emit monthTitleChanged();
        emit headlineChanged();
        emit weekdaysChanged();
        emit daysChanged();
    });
}

Qt::DayOfWeek DatePickerState::firstDayOfWeek() const { return uiLocale().firstDayOfWeek(); }

QString DatePickerState::monthTitle() const {
    if (Texts::instance().isZh()) return QStringLiteral("%1年%2月").arg(m_month.year()).arg(m_month.month());
    return uiLocale().toString(m_month, QStringLiteral("MMMM yyyy"));
}

QString DatePickerState::headline() const {
    if (Texts::instance().isZh())
        return QStringLiteral("%1月%2日 %3")
            .arg(m_selected.month())
            .arg(m_selected.day())
            .arg(uiLocale().dayName(m_selected.dayOfWeek(), QLocale::ShortFormat));
    return uiLocale().toString(m_selected, QStringLiteral("ddd, MMM d"));
}

QStringList DatePickerState::weekdays() const {
    const QLocale locale = uiLocale();
    QStringList out;
    for (int i = 0; i < 7; ++i) {
        const int day = (firstDayOfWeek() - 1 + i) % 7 + 1;
        out << locale.standaloneDayName(day, QLocale::NarrowFormat);
    }
    return out;
}

QVariantList DatePickerState::days() const {
    QVariantList cells;
    const int lead = (m_month.dayOfWeek() - firstDayOfWeek() + 7) % 7;
    for (int i = 0; i < lead; ++i)
        cells.append(QVariantMap{{QStringLiteral("iso"), QString()}, {QStringLiteral("day"), 0},
                                 {QStringLiteral("enabled"), false}, {QStringLiteral("today"), false}});
    const QDate now = Clock::instance().now().toLocalTime().date();
    for (int d = 1; d <= m_month.daysInMonth(); ++d) {
        const QDate day(m_month.year(), m_month.month(), d);
        cells.append(QVariantMap{{QStringLiteral("iso"), day.toString(Qt::ISODate)},
                                 {QStringLiteral("day"), d},
                                 {QStringLiteral("enabled"), day >= m_first && day <= m_last},
                                 {QStringLiteral("today"), day == now}});
    }
    while (cells.size() % 7 != 0)
        cells.append(QVariantMap{{QStringLiteral("iso"), QString()}, {QStringLiteral("day"), 0},
                                 {QStringLiteral("enabled"), false}, {QStringLiteral("today"), false}});
    return cells;
}

bool DatePickerState::canGoBack() const { return m_month > firstOfMonth(m_first); }
bool DatePickerState::canGoForward() const { return m_month < firstOfMonth(m_last); }

void DatePickerState::showMonth(QDate anyDayOfMonth) {
    const QDate month = qBound(firstOfMonth(m_first), firstOfMonth(anyDayOfMonth), firstOfMonth(m_last));
    if (month == m_month) return;
    const bool couldGoBack = canGoBack();
    const bool couldGoForward = canGoForward();
    m_month = month;
    emit monthTitleChanged();
    emit daysChanged();
    if (canGoBack() != couldGoBack) emit canGoBackChanged();
    if (canGoForward() != couldGoForward) emit canGoForwardChanged();
}

void DatePickerState::setSelected(QDate day) {
    day = qBound(m_first, day, m_last);
    showMonth(day);
    if (day == m_selected) return;
    m_selected = day;
    emit selectedIsoChanged();
    emit headlineChanged();
}

void DatePickerState::previousMonth() {
    if (canGoBack()) showMonth(m_month.addMonths(-1));
}

void DatePickerState::nextMonth() {
    if (canGoForward()) showMonth(m_month.addMonths(1));
}

void DatePickerState::select(const QString& iso) {
    const QDate day = QDate::fromString(iso, Qt::ISODate);
    if (!day.isValid() || day < m_first || day > m_last) return;
    setSelected(day);
}

void DatePickerState::moveBy(int days) { setSelected(m_selected.addDays(days)); }
void DatePickerState::moveMonths(int months) { setSelected(m_selected.addMonths(months)); }

void DatePickerState::moveToWeekStart() {
    setSelected(m_selected.addDays(-((m_selected.dayOfWeek() - firstDayOfWeek() + 7) % 7)));
}

void DatePickerState::moveToWeekEnd() {
    setSelected(m_selected.addDays(6 - (m_selected.dayOfWeek() - firstDayOfWeek() + 7) % 7));
}

void DatePickerState::confirm() { Navigator::instance().close(this, QVariant::fromValue(m_selected)); }
void DatePickerState::cancel() { Navigator::instance().close(this); }

QCoro::Task<std::optional<QDate>> showDatePicker(QDate first, QDate last, QDate initial) {
    const std::optional<QVariant> picked =
        co_await Navigator::instance().showDialog(dialogType(), new DatePickerState(first, last, initial));
    if (!picked || picked->typeId() != QMetaType::QDate) co_return std::nullopt;
    co_return picked->toDate();
}

}  // namespace tamrivel
