#include "services/device/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <mutex>

#include "services/app_environment.h"

namespace tamrivel {

namespace {
std::mutex assetMutex;
QString assetDirOverride;
}  // namespace

QString appAssetDir() {
    {
        std::lock_guard lock(assetMutex);
        if (!assetDirOverride.isEmpty()) return assetDirOverride;
    }
    QString programDir = AppEnvironment::instance().programDir();
    if (programDir.isEmpty()) programDir = QCoreApplication::applicationDirPath();
    return QDir(programDir).filePath(QStringLiteral("data/app_assets"));
}

void setAppAssetDir(const QString& dir) {
    std::lock_guard lock(assetMutex);
    assetDirOverride = dir;
}

QString assetPath(const QString& relative) {
    return QDir(appAssetDir()).filePath(QStringLiteral("assets/") + relative);
}

Assets& Assets::instance() {
    static Assets* assets = new Assets();
    return *assets;
}

}  // namespace tamrivel
