#pragma once

// The calendar dialog: one month as a grid of days, with the days outside the range
// [first, last] not selectable. A tap selects a day, OK returns it, Cancel, Escape or
// a tap outside return nothing. The keyboard moves the selection (arrows by a day or
// a week, Page Up and Page Down by a month, Home and End to the week's ends) and the
// shown month follows it; Enter returns it.
//
//   const std::optional<QDate> day = co_await showDatePicker(first, last, initial);

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tamrivel {

class DatePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showDatePicker")
    // "March 2026" / "2026年3月".
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY monthTitleChanged)
    // The selected day in words: "Thu, Mar 5" / "3月5日 周四".
    Q_PROPERTY(QString headline READ headline NOTIFY headlineChanged)
    // The seven column heads from the locale's first day of the week.
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY weekdaysChanged)
    // The shown month's cells in rows of seven: {iso, day, enabled, today}; cells before
    // the first and after the last day of the month have an empty iso.
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
    Q_PROPERTY(QString selectedIso READ selectedIso NOTIFY selectedIsoChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)

public:
    // `initial` outside the range opens at the nearest end of it.
    DatePickerState(QDate first, QDate last, QDate initial, QObject* parent = nullptr);

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    // A tap on a day; a day outside the range is ignored.
    Q_INVOKABLE void select(const QString& iso);
    // The keyboard: the selection moves by days or by months, within the range.
    Q_INVOKABLE void moveBy(int days);
    Q_INVOKABLE void moveMonths(int months);
    Q_INVOKABLE void moveToWeekStart();
    Q_INVOKABLE void moveToWeekEnd();
    // OK: closes the dialog with the selected day. Cancel: with nothing.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

    QDate first() const { return m_first; }
    QDate last() const { return m_last; }
    QDate selected() const { return m_selected; }
    QDate shownMonth() const { return m_month; }

    QString monthTitle() const;
    QString headline() const;
    QStringList weekdays() const;
    QVariantList days() const;
    QString selectedIso() const { return m_selected.toString(Qt::ISODate); }
    bool canGoBack() const;
    bool canGoForward() const;

signals:
    void monthTitleChanged();
    void headlineChanged();
    void weekdaysChanged();
    void daysChanged();
    void selectedIsoChanged();
    void canGoBackChanged();
    void canGoForwardChanged();

private:
    void setSelected(QDate day);
    void showMonth(QDate anyDayOfMonth);
    Qt::DayOfWeek firstDayOfWeek() const;

    QDate m_first;
    QDate m_last;
    QDate m_selected;
    QDate m_month;  // the first of the shown month
};

// Opens the calendar dialog; the picked day, or none when it was closed without one.
QCoro::Task<std::optional<QDate>> showDatePicker(QDate first, QDate last, QDate initial);

}  // namespace tamrivel
