#include "platform/desktop/tray.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tamrivel::desktop {

Tray::Tray(QObject* parent) : QObject(parent) {}

Tray::~Tray() { destroy(); }

bool Tray::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

QSystemTrayIcon& Tray::ensureIcon() {
    if (!available()) throw TrayUnavailableError("no system tray on this desktop");
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Trigger is the left button; the context menu opens on its own.
            if (reason == QSystemTrayIcon::Trigger) emit iconMouseDown();
        });
    }
    return *m_icon;
}

void Tray::setIcon(const QString& path) {
    QSystemTrayIcon& icon = ensureIcon();
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        throw std::runtime_error("tray icon not found: " + path.toStdString());
    // QIcon loads lazily and is never null for an existing file: decode it once here.
    if (!QImageReader(path).canRead()) throw std::runtime_error("tray icon cannot be read: " + path.toStdString());
    const QIcon picture(path);
    if (picture.isNull()) throw std::runtime_error("tray icon cannot be read: " + path.toStdString());
    icon.setIcon(picture);
    m_hasPicture = true;
    icon.show();
}

void Tray::setToolTip(const QString& text) {
    ensureIcon().setToolTip(text);
    m_toolTip = text;
}

void Tray::setMenu(const QList<TrayMenuItem>& items) {
    QSystemTrayIcon& icon = ensureIcon();
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : items) {
        if (item.type == TrayMenuItem::Type::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.label);
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] { emit menuItemClicked(key); });
    }
    icon.setContextMenu(menu.get());
    // The old menu goes only after the icon has let go of it.
    m_menu = std::move(menu);
    m_items = items;
    if (m_hasPicture) icon.show();
}

void Tray::destroy() {
    if (m_icon) {
        m_icon->hide();
        m_icon->setContextMenu(nullptr);
    }
    m_icon.reset();
    m_menu.reset();
    m_items.clear();
    m_toolTip.clear();
    m_hasPicture = false;
}

}  // namespace tamrivel::desktop
