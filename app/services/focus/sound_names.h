#pragma once

// The alert sounds and white noises a session can play. The stored name is also the
// sound file's name (lower case), so a name from the preferences file is only used
// when it is one of these.

#include <QString>
#include <QStringList>

#include "services/focus/focus_environment.h"

namespace tamrivel::desktop {
class Preferences;
}

namespace tamrivel::focus {

const QStringList& alertSoundNames();  // Bell, Chime, Digital
const QStringList& whiteNoiseNames();  // Rain, Forest, Ocean, Wind

// The four sound keys with their defaults; an unknown or mistyped name gives the default.
SoundChoice readSoundChoice(const desktop::Preferences& preferences);
// "alertEnabled", "alertSound", "whiteNoiseEnabled", "whiteNoise", in this order.
void writeSoundChoice(desktop::Preferences& preferences, const SoundChoice& choice);

}  // namespace tamrivel::focus
