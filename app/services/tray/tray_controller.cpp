#include "services/tray/tray_controller.h"

#include "services/device/assets.h"
#include "services/log/app_file_logger.h"

namespace tamrivel {

bool trayMenuInChinese(const std::optional<QString>& savedLocale) {
    if (!savedLocale) return false;
    const QString language = savedLocale->section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    return language.compare(QStringLiteral("zh"), Qt::CaseInsensitive) == 0;
}

QList<desktop::TrayMenuItem> trayMenuItems(bool chinese) {
    using desktop::TrayMenuItem;
    return {
        TrayMenuItem::normal(QStringLiteral("show"), chinese ? QStringLiteral("显示主界面") : QStringLiteral("Show Window")),
        TrayMenuItem::separator(),
        TrayMenuItem::normal(QStringLiteral("quit"), chinese ? QStringLiteral("退出") : QStringLiteral("Quit")),
    };
}

TrayController& TrayController::instance() {
    static TrayController* controller = new TrayController();
    return *controller;
}

QString TrayController::iconPath() const { return assetPath(QStringLiteral("icons/tray_icon.png")); }

void TrayController::initTray(const std::optional<QString>& savedLocale) {
    const bool chinese = trayMenuInChinese(savedLocale);
    try {
        m_tray.setIcon(iconPath());
        m_tray.setToolTip(QStringLiteral("tamrivel"));
        m_tray.setMenu(trayMenuItems(chinese));
    } catch (const desktop::TrayUnavailableError& e) {
        if (!m_missingLogged) {
            m_missingLogged = true;
            appFileLogger().warning(QStringLiteral("系统托盘不可用，已跳过初始化：") + QString::fromUtf8(e.what()));
        }
    }
}

}  // namespace tamrivel
