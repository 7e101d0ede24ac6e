#pragma once

// Registers the app's fonts from the asset folder's "fonts" folder and sets up the
// three family names the styles use: "PlusJakartaSans", "RobotoMono" and
// "NotoSansSC" (Debian's "Noto Sans CJK SC"), each falling back to the CJK font.

#include <QString>
#include <QStringList>

namespace tamrivel {

// Returns the families that loaded. Safe to call more than once.
QStringList registerAppFonts(const QString& assetDir);

}  // namespace tamrivel
