#include "services/focus/asset_url.h"

#include <QDir>

#include "services/app_environment.h"

namespace tamrivel::focus {

QUrl assetUrl(const QString& relativePath) {
    const QString base = AppEnvironment::instance().programDir();
    return QUrl::fromLocalFile(QDir(base).filePath(QStringLiteral("data/app_assets/") + relativePath));
}

}  // namespace tamrivel::focus
