#pragma once

// The day choices of the flower form, as a sheet: Today, Tomorrow (each with its date),
// no date, or a day from the calendar. It closes with the key of the chosen row
// ("today", "tomorrow", "none", "custom"); dismissed, with nothing.

#include <QDate>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class DateChoicesSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the flower form")
    // Each {key, title, subtitle, icon}, in the sheet's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    DateChoicesSheetState(QDate today, QDate tomorrow, QObject* parent = nullptr);

    Q_INVOKABLE void pick(const QString& key);

    QVariantList rows() const;

signals:
    void rowsChanged();

private:
    QDate m_today;
    QDate m_tomorrow;
};

}  // namespace tamrivel
