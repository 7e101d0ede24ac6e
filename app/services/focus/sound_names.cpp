#include "services/focus/sound_names.h"

#include <functional>

#include "platform/desktop/preferences.h"
#include "services/settings/settings_keys.h"

namespace tamrivel::focus {

namespace {
QStringList valuesOf(std::span<const SoundName> table) {
    QStringList names;
    for (const SoundName& s : table) names << QString::fromLatin1(s.value);
    return names;
}

template <typename T>
std::optional<T> readOrNone(const std::function<std::optional<T>()>& read) {
    try {
        return read();
    } catch (const desktop::PreferencesError&) {
        return std::nullopt;  // a value of another type reads as missing
    }
}
}  // namespace

std::span<const SoundName> alertSounds() { return kAlertSounds; }
std::span<const SoundName> whiteNoises() { return kWhiteNoises; }
QStringList alertSoundNames() { return valuesOf(kAlertSounds); }
QStringList whiteNoiseNames() { return valuesOf(kWhiteNoises); }

QString soundLabel(std::span<const SoundName> table, const QString& value, bool zh) {
    for (const SoundName& s : table)
        if (value == QLatin1String(s.value)) return QString::fromUtf8(zh ? s.zh : s.en);
    return value;
}

SoundChoice readSoundChoice(const desktop::Preferences& p) {
    SoundChoice c;
    c.alertEnabled = readOrNone<bool>([&] { return p.getBool(prefs::kAlertEnabled); }).value_or(false);
    c.alertSound = readOrNone<QString>([&] { return p.getString(prefs::kAlertSound); })
                       .value_or(QString::fromLatin1(prefs::kDefaultAlertSound));
    c.whiteNoiseEnabled = readOrNone<bool>([&] { return p.getBool(prefs::kWhiteNoiseEnabled); }).value_or(false);
    c.whiteNoise = readOrNone<QString>([&] { return p.getString(prefs::kWhiteNoise); })
                       .value_or(QString::fromLatin1(prefs::kDefaultWhiteNoise));
    return c;
}

void writeSoundChoice(desktop::Preferences& p, const SoundChoice& c) {
    p.setBool(prefs::kAlertEnabled, c.alertEnabled);
    p.setString(prefs::kAlertSound, c.alertSound);
    p.setBool(prefs::kWhiteNoiseEnabled, c.whiteNoiseEnabled);
    p.setString(prefs::kWhiteNoise, c.whiteNoise);
}

}  // namespace tamrivel::focus
