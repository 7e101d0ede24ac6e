#pragma once

// Sharing a file on the Linux desktop, which has no share sheet: the file goes to the
// clipboard (its data and its address) and is revealed in the file manager over
// org.freedesktop.FileManager1 ShowItems; without a file manager on the bus it is
// opened with the desktop's default application instead.

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace tamrivel::desktop {

class ShareTarget : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ShareTarget() override = default;
    // Hands the file over; false when nothing could take it.
    virtual bool shareFile(const QString& path, const QByteArray& bytes, const QString& mimeType) = 0;

signals:
    void failed(const QString& error);
};

class DesktopShareTarget final : public ShareTarget {
    Q_OBJECT
public:
    explicit DesktopShareTarget(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    bool shareFile(const QString& path, const QByteArray& bytes, const QString& mimeType) override;

private:
    QDBusConnection m_bus;
};

// The per-user folder for shared files, created with mode 0700 (and narrowed to it
// when it exists wider): $XDG_CACHE_HOME (default ~/.cache) / `relativePath`.
// Throws std::runtime_error with the reason when it cannot be made.
QString privateShareFolder(const QString& relativePath);

}  // namespace tamrivel::desktop
