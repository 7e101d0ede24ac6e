#include "platform/desktop/share.h"

#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace tamrivel::desktop {

DesktopShareTarget::DesktopShareTarget(QDBusConnection bus, QObject* parent)
    : ShareTarget(parent), m_bus(std::move(bus)) {}

bool DesktopShareTarget::shareFile(const QString& path, const QByteArray& bytes, const QString& mimeType) {
    const QUrl url = QUrl::fromLocalFile(path);
    bool handed = false;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        auto* data = new QMimeData();
        data->setData(mimeType, bytes);
        data->setUrls({url});
        clipboard->setMimeData(data);
        handed = true;
    }
    if (!m_bus.isConnected()) {
        return QDesktopServices::openUrl(url) || handed;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{url.toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, url](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!w->isError()) return;
        if (!QDesktopServices::openUrl(url)) {
            emit failed(QStringLiteral("no file manager or viewer took ") + url.toLocalFile() + QStringLiteral(": ") +
                        w->error().message());
        }
    });
    return true;
}

QString privateShareFolder(const QString& relativePath) {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = QDir(cache).filePath(relativePath);
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    const QByteArray native = QFile::encodeName(folder);
    if (::chmod(native.constData(), 0700) != 0) {
        throw std::runtime_error("cannot restrict " + folder.toStdString() + ": " + std::strerror(errno));
    }
    return folder;
}

}  // namespace tamrivel::desktop
