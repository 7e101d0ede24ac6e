#include "services/focus/sound_names.h"

#include <functional>

#include "platform/desktop/preferences.h"
#include "services/settings/settings_keys.h"

namespace tamrivel::focus {

const QStringList& alertSoundNames() {
    static const QStringList names{QStringLiteral("Bell"), QStringLiteral("Chime"),
                                   QStringLiteral("Digital")};
    return names;
}

const QStringList& whiteNoiseNames() {
    static const QStringList names{QStringLiteral("Rain"), QStringLiteral("Forest"),
                                   QStringLiteral("Ocean"), QStringLiteral("Wind")};
    return names;
}

namespace {
template <typename T>
std::optional<T> readOrNone(const std::function<std::optional<T>()>& read) {
    try {
        return read();
    } catch (const desktop::PreferencesError&) {
        return std::nullopt;  // a value of another type reads as missing
    }
}

QString knownOr(const std::optional<QString>& name, const QStringList& known, const char* fallback) {
    return name && known.contains(*name) ? *name : QString::fromLatin1(fallback);
}
}  // namespace

SoundChoice readSoundChoice(const desktop::Preferences& p) {
    SoundChoice c;
    c.alertEnabled =
        readOrNone<bool>([&] { return p.getBool(prefs::kAlertEnabled); }).value_or(false);
    c.alertSound = knownOr(readOrNone<QString>([&] { return p.getString(prefs::kAlertSound); }),
                           alertSoundNames(), prefs::kDefaultAlertSound);
    c.whiteNoiseEnabled =
        readOrNone<bool>([&] { return p.getBool(prefs::kWhiteNoiseEnabled); }).value_or(false);
    c.whiteNoise = knownOr(readOrNone<QString>([&] { return p.getString(prefs::kWhiteNoise); }),
                           whiteNoiseNames(), prefs::kDefaultWhiteNoise);
    return c;
}

void writeSoundChoice(desktop::Preferences& p, const SoundChoice& c) {
    p.setBool(prefs::kAlertEnabled, c.alertEnabled);
    p.setString(prefs::kAlertSound, c.alertSound);
    p.setBool(prefs::kWhiteNoiseEnabled, c.whiteNoiseEnabled);
    p.setString(prefs::kWhiteNoise, c.whiteNoise);
}

}  // namespace tamrivel::focus
