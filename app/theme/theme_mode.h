#pragma once

// How the theme chooses its scheme: always light, always dark, or following the
// platform's brightness.

#include <QString>

namespace tamrivel {

enum class ThemeMode { System, Light, Dark };

// "system", "light" or "dark": the mode's name, as QML sees it and the settings store it.
QString themeModeText(ThemeMode mode);

}  // namespace tamrivel
