#pragma once

// The sound sheet of a running session, made by the session's page with the four
// current sound values. It keeps its own copy; every change plays its preview (a
// picked chip) and is reported with all four values. It stores nothing: the page
// applies and saves what it reports.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "services/focus/focus_environment.h"

namespace tamrivel {

class FocusSoundSettingsSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the focus session page")
    Q_PROPERTY(bool alertEnabled READ alertEnabled NOTIFY alertEnabledChanged)
    Q_PROPERTY(QString alertSound READ alertSound NOTIFY alertSoundChanged)
    Q_PROPERTY(bool whiteNoiseEnabled READ whiteNoiseEnabled NOTIFY whiteNoiseEnabledChanged)
    Q_PROPERTY(QString whiteNoise READ whiteNoise NOTIFY whiteNoiseChanged)
    // Each entry: {value, label, icon}; labels in the active language.
    Q_PROPERTY(QVariantList alertChoices READ alertChoices NOTIFY alertChoicesChanged)
    Q_PROPERTY(QVariantList noiseChoices READ noiseChoices NOTIFY noiseChoicesChanged)

public:
    explicit FocusSoundSettingsSheetState(focus::SoundChoice initial, QObject* parent = nullptr);

    Q_INVOKABLE void setAlertEnabled(bool on);
    Q_INVOKABLE void pickAlert(const QString& value);
    Q_INVOKABLE void setWhiteNoiseEnabled(bool on);
    Q_INVOKABLE void pickNoise(const QString& value);

    focus::SoundChoice choice() const { return m_choice; }
    bool alertEnabled() const { return m_choice.alertEnabled; }
    QString alertSound() const { return m_choice.alertSound; }
    bool whiteNoiseEnabled() const { return m_choice.whiteNoiseEnabled; }
    QString whiteNoise() const { return m_choice.whiteNoise; }
    QVariantList alertChoices() const;
    QVariantList noiseChoices() const;

signals:
    void alertEnabledChanged();
    void alertSoundChanged();
    void whiteNoiseEnabledChanged();
    void whiteNoiseChanged();
    void alertChoicesChanged();
    void noiseChoicesChanged();
    // After every change, with the four current values.
    void reported(const tamrivel::focus::SoundChoice& choice);

private:
    focus::SoundChoice m_choice;
};

}  // namespace tamrivel
