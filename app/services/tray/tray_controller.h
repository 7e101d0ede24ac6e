#pragma once

// The app's tray icon: picture, tooltip "tamrivel" and the menu (show, separator,
// quit) in the language of the saved setting. The saved setting decides, not the
// language the screens resolve: "system" (no saved language) gives English.

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "platform/desktop/tray.h"

namespace tamrivel {

// Chinese when the saved locale's language code is "zh" ("zh", "zh_CN", "zh-Hant").
bool trayMenuInChinese(const std::optional<QString>& savedLocale);
QList<desktop::TrayMenuItem> trayMenuItems(bool chinese);

class TrayController : public QObject {
    Q_OBJECT
public:
    static TrayController& instance();

    // "icons/tray_icon.png" of the asset folder.
    QString iconPath() const;

    // Sets icon, tooltip and menu. A desktop without a tray is written to the log once
    // and otherwise ignored; any other failure reaches the caller.
    void initTray(const std::optional<QString>& savedLocale);

    desktop::Tray& tray() { return m_tray; }
    // The icon is up: initTray got through and the desktop's tray is still there (a
    // panel or tray host that stopped takes it away).
    bool active() const { return m_tray.exists() && m_tray.available(); }
    void destroy() { m_tray.destroy(); }

private:
    TrayController() = default;

    desktop::Tray m_tray;
    bool m_missingLogged = false;
};

}  // namespace tamrivel
