#pragma once

// The alert sounds and white noises, in the sound sheet's order: the stored value
// (also the sound file's name, in lower case), the chip's icon and its two texts.
// The one table of these names; the sound service plays only names from it, and the
// first of each is the default.

#include <QString>
#include <QStringList>

#include <span>

namespace tamrivel::desktop {
class Preferences;
}

namespace tamrivel::focus {

struct SoundName {
    const char* value;
    const char* icon;
    const char* en;
    const char* zh;
};

inline constexpr SoundName kAlertSounds[] = {{"Bell", "bell", "Bell", "铃声"},
                                            {"Chime", "music_note", "Chime", "风铃"},
                                            {"Digital", "alarm", "Digital", "数码"}};
inline constexpr SoundName kWhiteNoises[] = {{"Rain", "water_drop", "Rain", "雨声"},
                                             {"Forest", "forest", "Forest", "森林"},
                                             {"Ocean", "waves", "Ocean", "海浪"},
                                             {"Wind", "air", "Wind", "风声"}};
inline constexpr const char* kDefaultAlertSound = kAlertSounds[0].value;
inline constexpr const char* kDefaultWhiteNoise = kWhiteNoises[0].value;

// The four sound preferences of a session.
struct SoundChoice {
    bool alertEnabled = false;
    QString alertSound = QString::fromLatin1(kDefaultAlertSound);
    bool whiteNoiseEnabled = false;
    QString whiteNoise = QString::fromLatin1(kDefaultWhiteNoise);

    bool operator==(const SoundChoice&) const = default;
};

std::span<const SoundName> alertSounds();  // Bell, Chime, Digital
std::span<const SoundName> whiteNoises();  // Rain, Forest, Ocean, Wind
QStringList alertSoundNames();
QStringList whiteNoiseNames();
// The text of a stored value in the language; a value outside the table as it is.
QString soundLabel(std::span<const SoundName> table, const QString& value, bool zh);

// The four sound keys with their defaults when missing or of another type. A stored
// name outside the tables is kept as it is (the sound service plays the default for it).
SoundChoice readSoundChoice(const desktop::Preferences& preferences);
// "alertEnabled", "alertSound", "whiteNoiseEnabled", "whiteNoise", in this order.
void writeSoundChoice(desktop::Preferences& preferences, const SoundChoice& choice);

}  // namespace tamrivel::focus
