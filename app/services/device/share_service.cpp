#include "services/device/share_service.h"

#include <QDir>
#include <QSaveFile>

#include <exception>

#include "services/app_environment.h"
#include "services/log/app_file_logger.h"

namespace tamrivel {

namespace {
std::unique_ptr<desktop::ShareTarget>& slot() {
    static auto* t = new std::unique_ptr<desktop::ShareTarget>();
    return *t;
}

desktop::ShareTarget& target() {
    if (!slot()) setShareTarget(std::make_unique<desktop::DesktopShareTarget>());
    return *slot();
}

bool isBareFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

ShareImageResult failed(const QString& why, std::optional<QString> path = std::nullopt) {
    appFileLogger().warning(QStringLiteral("Sharing the image failed"), why);
    return {ShareImageOutcome::Failed, std::move(path)};
}
}  // namespace

void setShareTarget(std::unique_ptr<desktop::ShareTarget> next) {
    slot() = std::move(next);
    if (slot()) {
        QObject::connect(slot().get(), &desktop::ShareTarget::failed, slot().get(), [](const QString& error) {
            appFileLogger().warning(QStringLiteral("Sharing the image failed"), error);
        });
    }
}

ShareImageResult shareImageBytes(const QByteArray& bytes, const QString& fileName) {
    if (!isBareFileName(fileName)) return failed(QStringLiteral("not a file name: ") + fileName);
    QString path;
    try {
        path = QDir(desktop::privateShareFolder(QString::fromLatin1(kShareFolderName))).filePath(fileName);
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return failed(path + QStringLiteral(": ") + file.errorString());
    }
    try {
        if (!target().shareFile(path, bytes, QStringLiteral("image/png"))) {
            return failed(QStringLiteral("nothing took the file"), path);
        }
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()), path);
    }
    return {ShareImageOutcome::Shared, path};
}

}  // namespace tamrivel
