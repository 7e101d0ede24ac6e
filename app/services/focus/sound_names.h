#pragma once

// The alert sounds and white noises, in the sound sheet's order: the stored value
// (also the sound file's name, in lower case), the chip's icon and its two texts.
// The one table of these names; the sound service plays only names from it.

#include <QString>
#include <QStringList>

#include <span>

#include "services/focus/focus_environment.h"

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
