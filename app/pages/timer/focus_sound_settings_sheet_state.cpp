#include "pages/timer/focus_sound_settings_sheet_state.h"

#include <QVariantMap>

#include <exception>

#include "l10n/texts.h"
#include "services/focus/sound_names.h"
#include "services/log/app_file_logger.h"

namespace tamrivel {

namespace {
QVariantList choicesOf(std::span<const focus::SoundName> table) {
    const bool zh = Texts::instance().isZh();
    QVariantList out;
    for (const auto& c : table)
        out.append(QVariantMap{{QStringLiteral("value"), QString::fromLatin1(c.value)},
                               {QStringLiteral("icon"), QString::fromLatin1(c.icon)},
                               {QStringLiteral("label"), focus::soundLabel(table, QString::fromLatin1(c.value), zh)}});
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

FocusSoundSettingsSheetState::FocusSoundSettingsSheetState(focus::SoundChoice initial, QObject* parent)
    : QObject(parent), m_choice(std::move(initial)) {
    connect(&Texts::instance(), &Texts::languageChanged, this, [this] {
        emit alertChoicesChanged();
        emit noiseChoicesChanged();
    });
}

QVariantList FocusSoundSettingsSheetState::alertChoices() const { return choicesOf(focus::alertSounds()); }
QVariantList FocusSoundSettingsSheetState::noiseChoices() const { return choicesOf(focus::whiteNoises()); }

void FocusSoundSettingsSheetState::setAlertEnabled(bool on) {
    if (m_choice.alertEnabled != on) {
        m_choice.alertEnabled = on;
        emit alertEnabledChanged();
    }
    emit reported(m_choice);
}

void FocusSoundSettingsSheetState::pickAlert(const QString& value) {
    if (m_choice.alertSound != value) {
        m_choice.alertSound = value;
        emit alertSoundChanged();
    }
    preview([&] { focus::FocusEnvironment::instance().playAlert(value); });
    emit reported(m_choice);
}

void FocusSoundSettingsSheetState::setWhiteNoiseEnabled(bool on) {
    if (m_choice.whiteNoiseEnabled != on) {
        m_choice.whiteNoiseEnabled = on;
        emit whiteNoiseEnabledChanged();
    }
    emit reported(m_choice);
}

void FocusSoundSettingsSheetState::pickNoise(const QString& value) {
    if (m_choice.whiteNoise != value) {
        m_choice.whiteNoise = value;
        emit whiteNoiseChanged();
    }
    preview([&] { focus::FocusEnvironment::instance().previewNoise(value); });
    emit reported(m_choice);
}

}  // namespace tamrivel
