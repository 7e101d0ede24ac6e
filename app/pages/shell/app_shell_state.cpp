#include "pages/shell/app_shell_state.h"

#include <QQuickWindow>

#include "services/device/window_service.h"
#include "services/log/app_file_logger.h"
#include "services/shell/app_lifecycle.h"
#include "services/shell/shell_context.h"
#include "services/tray/tray_controller.h"
#include "services/user_store.h"
#include "utils/detached.h"

namespace tamrivel {

AppShellState::AppShellState(QObject* parent) : QObject(parent), m_userId(UserStore::instance().userId()) {}

AppShellState::~AppShellState() {
    for (const auto& connection : m_connections) disconnect(connection);
}

void AppShellState::componentComplete() {
    desktop::WindowControl& window = WindowService::control();
    m_connections << connect(&window, &desktop::WindowControl::closeRequested, this, &AppShellState::onWindowClose)
                  << connect(&window, &desktop::WindowControl::leftFullScreen, this,
                             &AppShellState::onWindowLeaveFullScreen)
                  << connect(&TrayController::instance().tray(), &desktop::Tray::iconMouseDown, this,
                             &AppShellState::onTrayIconMouseDown)
                  << connect(&TrayController::instance().tray(), &desktop::Tray::menuItemClicked, this,
                             &AppShellState::onTrayMenuItemClick)
                  << connect(&ShellContext::instance(), &ShellContext::savedLocaleChanged, this,
                             &AppShellState::onLocaleChanged)
                  << connect(&UserStore::instance(), &UserStore::userIdChanged, this, &AppShellState::onUserChanged);
    if (QWindow* view = window.window())
        m_connections << connect(view, &QWindow::visibleChanged, this, &AppShellState::followTrayWhileHidden);
    // The id may have changed between construction and now.
    onUserChanged(UserStore::instance().userId());
    maybeResumeFocus();
}

QString AppShellState::keyPrefix(int index) {
    static const char* const prefixes[kTabCount] = {"timer-", "garden-", "storage-", "profile-"};
    return index >= 0 && index < kTabCount ? QString::fromLatin1(prefixes[index]) : QString();
}

QStringList AppShellState::tabKeys() const {
    QStringList keys;
    for (int i = 0; i < kTabCount; ++i) keys << keyPrefix(i) + m_userId;
    return keys;
}

QUrl AppShellState::tabPage(int index) {
    if (index == 0) {
        const QString timer = qmlModuleUrl(QStringLiteral("pages/timer/TimerPage.qml"));
        if (!timer.isEmpty()) return QUrl(timer);
    }
    if (index == 1) return QUrl(qmlModuleUrl(QStringLiteral("pages/garden/GardenPage.qml")));
    if (index == 2) return QUrl(qmlModuleUrl(QStringLiteral("pages/storage/StoragePage.qml")));
    if (index == 3) return QUrl(qmlModuleUrl(QStringLiteral("pages/profile/ProfilePage.qml")));
    return QUrl(qmlModuleUrl(QStringLiteral("pages/shell/EmptyTabPage.qml")));
}

void AppShellState::select(int index) {
    if (index < 0 || index >= kTabCount) return;
    // A tap on the shown tab selects it again; nothing changes then.
    if (index == m_selectedIndex) return;
    m_selectedIndex = index;
    emit selectedIndexChanged();
}

void AppShellState::onUserChanged(const QString& userId) {
    if (userId == m_userId) return;
    m_userId = userId;
    emit userIdChanged();
    emit tabKeysChanged();
    emit pagesRebuilt();
}

void AppShellState::onLocaleChanged() {
    const auto saved = ShellContext::instance().savedLocale ? ShellContext::instance().savedLocale() : std::nullopt;
    try {
        TrayController::instance().initTray(saved);
    } catch (const std::exception& e) {
        // Nobody waits for this one.
        appFileLogger().warning(QStringLiteral("Tray menu update failed"), QString::fromUtf8(e.what()));
    }
}

void AppShellState::maybeResumeFocus() {
    ShellContext& context = ShellContext::instance();
    if (m_resumeScheduled || !context.restoredSession) return;
    m_resumeScheduled = true;
    auto* window = qobject_cast<QQuickWindow*>(WindowService::control().window());
    const auto resume = [self = QPointer<AppShellState>(this)] {
        if (!self) return;
        ShellContext& context = ShellContext::instance();
        if (!context.restoredSession) return;
        const ActiveFocusSession session = *context.restoredSession;
        if (context.resumeFocusSession)
            context.resumeFocusSession(session, self.data());
        else
            appFileLogger().warning(QStringLiteral("A saved focus session cannot be reopened: no focus screen"));
    };
    if (window)
        connect(window, &QQuickWindow::frameSwapped, this, resume, Qt::SingleShotConnection);
    else
        QMetaObject::invokeMethod(this, resume, Qt::QueuedConnection);
}

void AppShellState::onWindowClose() {
    desktop::WindowControl& window = WindowService::control();
    // Hidden with no tray icon, the window could never come back.
    if (!TrayController::instance().active()) {
        detached(quitApp(), QStringLiteral("Quit from the close button"));
        return;
    }
    if (window.isFullScreen()) {
        m_closingFromFullScreen = true;
        emit closingFromFullScreenChanged();
        window.leaveFullScreen();
        return;
    }
    window.hide();
}

void AppShellState::followTrayWhileHidden(bool windowVisible) {
    if (windowVisible || quitInProgress()) {
        m_trayCheck.cancel();
        return;
    }
    m_trayCheck = Clock::instance().periodic(kTrayCheckMs, [this] {
        if (quitInProgress()) {
            m_trayCheck.cancel();
            return;
        }
        if (TrayController::instance().active()) return;
        // Hidden with the tray gone, the window could never come back.
        m_trayCheck.cancel();
        appFileLogger().info(QStringLiteral("The tray is gone; showing the window"));
        WindowService::control().showAndActivate();
    });
}

void AppShellState::onWindowLeaveFullScreen() {
    if (!m_closingFromFullScreen) return;
    m_closingFromFullScreen = false;
    emit closingFromFullScreenChanged();
    QMetaObject::invokeMethod(
        this, [] { WindowService::control().hide(); }, Qt::QueuedConnection);
}

void AppShellState::onTrayIconMouseDown() { WindowService::control().showAndActivate(); }

void AppShellState::onTrayMenuItemClick(const QString& key) {
    if (key == QStringLiteral("show"))
        WindowService::control().showAndActivate();
    else if (key == QStringLiteral("quit"))
        detached(quitApp(), QStringLiteral("Quit from the tray"));
}

}  // namespace tamrivel
