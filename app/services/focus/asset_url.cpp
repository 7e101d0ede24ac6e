#include "services/focus/asset_url.h"

#include "services/device/assets.h"

namespace tamrivel::focus {

QUrl assetUrl(const QString& relativePath) {
    static const QString prefix = QStringLiteral("assets/");
    const QString rel = relativePath.startsWith(prefix) ? relativePath.mid(prefix.size()) : relativePath;
    return QUrl::fromLocalFile(assetPath(rel));
}

}  // namespace tamrivel::focus
