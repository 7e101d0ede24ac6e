#pragma once

// The app shell's state: the selected tab, the four tab pages keyed by the effective
// user id (a new id gives new keys, so every page is built anew while the selected
// tab stays), the session reopened after the first frame, the close button (hide,
// leaving full screen first; quit when there is no tray), the tray's events and the
// tray menu's language. While the window is hidden the tray is looked at every two
// seconds: when it has gone (its host stopped) the window is shown again.

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "platform/clock/clock.h"

namespace tamrivel {

class AppShellState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QStringList tabKeys READ tabKeys NOTIFY tabKeysChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)
    Q_PROPERTY(bool closingFromFullScreen READ closingFromFullScreen NOTIFY closingFromFullScreenChanged)

public:
    static constexpr int kTabCount = 4;
    static constexpr int kTrayCheckMs = 2000;

    explicit AppShellState(QObject* parent = nullptr);
    ~AppShellState() override;

    void classBegin() override {}
    void componentComplete() override;

    int selectedIndex() const { return m_selectedIndex; }
    QStringList tabKeys() const;
    QString userId() const { return m_userId; }
    bool closingFromFullScreen() const { return m_closingFromFullScreen; }

    // "timer-", "garden-", "storage-", "profile-".
    static QString keyPrefix(int index);
    // The page to load for a tab: the timer page, or a titled empty page.
    Q_INVOKABLE QUrl tabSource(int index) const { return tabPage(index); }
    static QUrl tabPage(int index);

    Q_INVOKABLE void select(int index);

    // Window and tray events (also reachable from tests).
    Q_INVOKABLE void onWindowClose();
    void onWindowLeaveFullScreen();
    void onTrayIconMouseDown();
    void onTrayMenuItemClick(const QString& key);

signals:
    void selectedIndexChanged();
    void tabKeysChanged();
    void userIdChanged();
    void closingFromFullScreenChanged();
    // The tab pages were rebuilt for another user (tests and logs).
    void pagesRebuilt();

private:
    void onUserChanged(const QString& userId);
    void onLocaleChanged();
    void maybeResumeFocus();
    void followTrayWhileHidden(bool windowVisible);

    int m_selectedIndex = 0;
    QString m_userId;
    bool m_closingFromFullScreen = false;
    bool m_resumeScheduled = false;
    QList<QMetaObject::Connection> m_connections;
    TimerHandle m_trayCheck;
};

}  // namespace tamrivel
