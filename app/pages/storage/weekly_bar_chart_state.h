#pragma once

// What the week's bar chart draws for its seven values: each bar's height and kind
// (see storage::weekBars) and the weekday labels in the active language.

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class WeeklyBarChartState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Seven values, Monday first; any other count is shown as seven zeros.
    Q_PROPERTY(QList<int> values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(int highlightIndex READ highlightIndex WRITE setHighlightIndex NOTIFY highlightIndexChanged)
    // Each {value, height, kind ("empty", "normal", "highlight"), label, highlighted}.
    Q_PROPERTY(QVariantList bars READ bars NOTIFY barsChanged)

public:
    explicit WeeklyBarChartState(QObject* parent = nullptr);

    QList<int> values() const { return m_values; }
    void setValues(const QList<int>& values);
    int highlightIndex() const { return m_highlightIndex; }
    void setHighlightIndex(int index);
    QVariantList bars() const;

signals:
    void valuesChanged();
    void highlightIndexChanged();
    void barsChanged();

private:
    QList<int> m_values;
    int m_highlightIndex = 0;
};

}  // namespace tamrivel
