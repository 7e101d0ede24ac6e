#pragma once

// The timer page's settings sheet, made by the page when it opens the sheet with what
// the sheet offers: the four intervals (with their ranges and labels), the gardens,
// the active garden and the automatic break. The sheet works on its own copies. A
// slider being dragged changes only the copy; releasing it, restoring the defaults,
// choosing a garden or switching the break reports the choice by a signal, which the
// page has connected and acts on (it stores the change).

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

#include "models/garden.h"

namespace tamrivel {

class TimerSettingsSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the timer page")
    // Each entry {key, defaultValue, min, max, label}, in the sliders' order.
    Q_PROPERTY(QVariantList settings READ settings NOTIFY settingsChanged)
    // Each entry {id, name, icon, iconColor}; the default garden named in the active language.
    Q_PROPERTY(QVariantList gardens READ gardens NOTIFY gardensChanged)
    Q_PROPERTY(QList<int> values READ values NOTIFY valuesChanged)
    // The value of each slider as text ("25 min", "4 intervals").
    Q_PROPERTY(QStringList valueTexts READ valueTexts NOTIFY valueTextsChanged)
    Q_PROPERTY(QString selectedGardenId READ selectedGardenId NOTIFY selectedGardenIdChanged)
    Q_PROPERTY(bool autoBreak READ autoBreak NOTIFY autoBreakChanged)

public:
    TimerSettingsSheetState(std::array<int, 4> values, QList<Garden> gardens, QString selectedGardenId,
                            bool autoBreak, QObject* parent = nullptr);

    // A slider moved while dragged: the copy follows, rounded; nothing is reported.
    Q_INVOKABLE void dragValue(int index, double value);
    // A slider released (or stepped with a key): reported with all four values.
    Q_INVOKABLE void commitValue(int index, double value);
    Q_INVOKABLE void restoreDefaults();
    Q_INVOKABLE void pickGarden(const QString& gardenId);
    Q_INVOKABLE void setAutoBreak(bool on);

    QVariantList settings() const;
    QVariantList gardens() const;
    QList<int> values() const { return m_values; }
    QStringList valueTexts() const;
    QString selectedGardenId() const { return m_selectedGardenId; }
    bool autoBreak() const { return m_autoBreak; }

signals:
    void settingsChanged();
    void gardensChanged();
    void valuesChanged();
    void valueTextsChanged();
    void selectedGardenIdChanged();
    void autoBreakChanged();
    // The user's choices, for the page.
    void gardenChosen(const tamrivel::Garden& garden);
    void valuesChosen(const QList<int>& values);
    void autoBreakChosen(bool on);

private:
    void setValues(const QList<int>& values);

    QList<Garden> m_gardens;
    QList<int> m_values;
    QString m_selectedGardenId;
    bool m_autoBreak = false;
};

}  // namespace tamrivel
