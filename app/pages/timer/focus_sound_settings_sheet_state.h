#pragma once

// The sound sheet of a running session: its own copy of the four sound values, taken
// once from the sheet's properties; every change plays its preview and is reported to
// the `reporter` (the session page) with all four values. It stores nothing.

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class FocusSoundSettingsSheetState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool initialAlertEnabled MEMBER m_initAlertEnabled)
    Q_PROPERTY(QString initialAlertSound MEMBER m_initAlertSound)
    Q_PROPERTY(bool initialWhiteNoiseEnabled MEMBER m_initNoiseEnabled)
    Q_PROPERTY(QString initialWhiteNoise MEMBER m_initNoise)
    Q_PROPERTY(QObject* reporter MEMBER m_reporter)

    Q_PROPERTY(bool alertEnabled READ alertEnabled NOTIFY changed)
    Q_PROPERTY(QString alertSound READ alertSound NOTIFY changed)
    Q_PROPERTY(bool whiteNoiseEnabled READ whiteNoiseEnabled NOTIFY changed)
    Q_PROPERTY(QString whiteNoise READ whiteNoise NOTIFY changed)
    // Each entry: {value, label, icon}; labels in the active language.
    Q_PROPERTY(QVariantList alertChoices READ alertChoices NOTIFY changed)
    Q_PROPERTY(QVariantList noiseChoices READ noiseChoices NOTIFY changed)

public:
    explicit FocusSoundSettingsSheetState(QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void setAlertEnabled(bool on);
    Q_INVOKABLE void pickAlert(const QString& value);
    Q_INVOKABLE void setWhiteNoiseEnabled(bool on);
    Q_INVOKABLE void pickNoise(const QString& value);

    bool alertEnabled() const { return m_alertEnabled; }
    QString alertSound() const { return m_alertSound; }
    bool whiteNoiseEnabled() const { return m_whiteNoiseEnabled; }
    QString whiteNoise() const { return m_whiteNoise; }
    QVariantList alertChoices() const;
    QVariantList noiseChoices() const;

    // The text of a stored value; a value outside the table is shown as it is.
    static QString alertSoundLabel(const QString& value, bool zh);
    static QString noiseLabel(const QString& value, bool zh);

signals:
    void changed();

private:
    void emitChange();

    bool m_initAlertEnabled = false;
    QString m_initAlertSound = QStringLiteral("Bell");
    bool m_initNoiseEnabled = false;
    QString m_initNoise = QStringLiteral("Rain");
    QPointer<QObject> m_reporter;

    bool m_alertEnabled = false;
    QString m_alertSound;
    bool m_whiteNoiseEnabled = false;
    QString m_whiteNoise;
};

}  // namespace tamrivel
