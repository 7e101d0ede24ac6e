#include "pages/timer/focus_sound_settings_sheet_state.h"

#include <QMetaObject>
#include <QVariantMap>

#include <exception>

#include "l10n/texts.h"
#include "services/focus/focus_environment.h"
#include "services/log/app_file_logger.h"

namespace tamrivel {

namespace {
struct Choice {
    const char* value;
    const char* icon;
    const char* en;
    const char* zh;
};

const Choice kAlerts[] = {{"Bell", "bell", "Bell", "铃声"},
                          {"Chime", "music_note", "Chime", "风铃"},
                          {"Digital", "alarm", "Digital", "数码"}};
const Choice kNoises[] = {{"Rain", "water_drop", "Rain", "雨声"},
                          {"Forest", "forest", "Forest", "森林"},
                          {"Ocean", "waves", "Ocean", "海浪"},
                          {"Wind", "air", "Wind", "风声"}};

template <size_t N>
QString labelIn(const Choice (&table)[N], const QString& value, bool zh) {
    for (const auto& c : table)
        if (value == QLatin1String(c.value)) return QString::fromUtf8(zh ? c.zh : c.en);
    return value;
}

template <size_t N>
QVariantList choicesOf(const Choice (&table)[N]) {
    const bool zh = Texts::instance().isZh();
    QVariantList out;
    for (const auto& c : table)
        out.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(c.value)},
                               {QStringLiteral("icon"), QString::fromLatin1(c.icon)},
                               {QStringLiteral("label"), QString::fromUtf8(zh ? c.zh : c.en)}});
    return out;
}

template <typename Fn>
void preview(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        appFileLogger().warning(QStringLiteral("Sound preview failed"), QString::fromUtf8(e.what()));
    }
}
}  // namespace

FocusSoundSettingsSheetState::FocusSoundSettingsSheetState(QObject* parent) : QObject(parent) {}

void FocusSoundSettingsSheetState::componentComplete() {
    m_alertEnabled = m_initAlertEnabled;
    m_alertSound = m_initAlertSound;
    m_whiteNoiseEnabled = m_initNoiseEnabled;
    m_whiteNoise = m_initNoise;
    emit changed();
}

QString FocusSoundSettingsSheetState::alertSoundLabel(const QString& value, bool zh) {
    return labelIn(kAlerts, value, zh);
}

QString FocusSoundSettingsSheetState::noiseLabel(const QString& value, bool zh) {
    return labelIn(kNoises, value, zh);
}

QVariantList FocusSoundSettingsSheetState::alertChoices() const { return choicesOf(kAlerts); }
QVariantList FocusSoundSettingsSheetState::noiseChoices() const { return choicesOf(kNoises); }

void FocusSoundSettingsSheetState::setAlertEnabled(bool on) {
    m_alertEnabled = on;
    emit changed();
    emitChange();
}

void FocusSoundSettingsSheetState::pickAlert(const QString& value) {
    m_alertSound = value;
    emit changed();
    preview([&] { focus::FocusEnvironment::instance().playAlert(value); });
    emitChange();
}

void FocusSoundSettingsSheetState::setWhiteNoiseEnabled(bool on) {
    m_whiteNoiseEnabled = on;
    emit changed();
    emitChange();
}

void FocusSoundSettingsSheetState::pickNoise(const QString& value) {
    m_whiteNoise = value;
    emit changed();
    preview([&] { focus::FocusEnvironment::instance().previewNoise(value); });
    emitChange();
}

void FocusSoundSettingsSheetState::emitChange() {
    if (!m_reporter) return;
    QMetaObject::invokeMethod(m_reporter, "applySoundChoice", Q_ARG(bool, m_alertEnabled),
                              Q_ARG(QString, m_alertSound), Q_ARG(bool, m_whiteNoiseEnabled),
                              Q_ARG(QString, m_whiteNoise));
}

}  // namespace tamrivel
