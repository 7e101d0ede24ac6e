#pragma once

#include <QString>

namespace tamrivel {

// Loads the font files of `<assetDir>/fonts` and maps the app's three family names
// ("PlusJakartaSans", "RobotoMono", "NotoSansSC") onto the loaded families, each with
// the CJK family behind it for Chinese characters. Missing files leave the system's
// fonts in their place. Returns how many files were loaded.
int registerAppFonts(const QString& assetDir);

}  // namespace tamrivel
