#pragma once

#include <QString>
#include <QUrl>

namespace tamrivel::focus {

// A file of the asset folder (data/app_assets beside the program), such as
// "assets/icons/working.svg", as a URL for QML.
QUrl assetUrl(const QString& relativePath);

}  // namespace tamrivel::focus
