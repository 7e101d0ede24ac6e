#pragma once

// The timer page's settings sheet: its own copies of the four intervals, the chosen
// garden and the automatic break, taken once when it opens. A slider being dragged
// changes only the copy; releasing it, restoring the defaults, choosing a garden or
// switching the break reports to the page (`page`), which stores the change.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class TimerSettingsSheetState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject* page MEMBER m_page)
    Q_PROPERTY(QVariantList initialValues MEMBER m_initValues)
    Q_PROPERTY(QString initialGardenId MEMBER m_initGardenId)
    Q_PROPERTY(bool initialAutoBreak MEMBER m_initAutoBreak)

    Q_PROPERTY(QList<int> values READ values NOTIFY changed)
    Q_PROPERTY(QString selectedGardenId READ selectedGardenId NOTIFY changed)
    Q_PROPERTY(bool autoBreak READ autoBreak NOTIFY changed)

public:
    explicit TimerSettingsSheetState(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void dragValue(int index, double value);
    Q_INVOKABLE void commitValue(int index, double value);
    Q_INVOKABLE void restoreDefaults();
    Q_INVOKABLE void pickGarden(const QString& gardenId);
    Q_INVOKABLE void setAutoBreak(bool on);
    Q_INVOKABLE QString valueText(int index) const;

    QList<int> values() const { return m_values; }
    QString selectedGardenId() const { return m_selectedGardenId; }
    bool autoBreak() const { return m_autoBreak; }

signals:
    void changed();

private:
    void report();

    QPointer<QObject> m_page;
    QVariantList m_initValues;
    QString m_initGardenId;
    bool m_initAutoBreak = false;

    QList<int> m_values;
    QString m_selectedGardenId;
    bool m_autoBreak = false;
};

}  // namespace tamrivel
