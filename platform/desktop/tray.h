#pragma once

// The tray icon: icon, tooltip and a menu of keyed items over QSystemTrayIcon, with
// the icon's left click and the menu's choices as signals. On a desktop without a
// tray (no status notifier host, no X11 tray manager) every setter throws
// TrayUnavailableError, so the caller can tell "no tray here" from a real failure.

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>

class QMenu;
class QSystemTrayIcon;

namespace tamrivel::desktop {

class TrayUnavailableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TrayMenuItem {
    enum class Type { Normal, Separator };
    QString key;  // empty for a separator
    Type type = Type::Normal;
    QString label;

    static TrayMenuItem normal(const QString& key, const QString& label) { return {key, Type::Normal, label}; }
    static TrayMenuItem separator() { return {QString(), Type::Separator, QString()}; }
    bool operator==(const TrayMenuItem&) const = default;
};

class Tray : public QObject {
    Q_OBJECT
public:
    explicit Tray(QObject* parent = nullptr);
    ~Tray() override;

    // Whether the desktop offers a tray at all (asked each time: a panel can come later).
    virtual bool available() const;

    // A missing or unreadable picture is an error (std::runtime_error).
    void setIcon(const QString& path);
    void setToolTip(const QString& text);
    // Replaces the whole menu; shows the icon once it has a picture.
    void setMenu(const QList<TrayMenuItem>& items);
    // Removes the icon and its menu; a later setter starts over.
    void destroy();

    bool exists() const { return m_icon != nullptr; }
    QString toolTip() const { return m_toolTip; }
    QList<TrayMenuItem> menu() const { return m_items; }

signals:
    void iconMouseDown();
    void menuItemClicked(const QString& key);

private:
    QSystemTrayIcon& ensureIcon();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    QString m_toolTip;
    QList<TrayMenuItem> m_items;
    bool m_hasPicture = false;
};

}  // namespace tamrivel::desktop
