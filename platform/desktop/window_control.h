#pragma once

// Control of the app's top-level window: the ready-to-show step, show, hide, focus,
// full screen and its end, centring on the screen under the pointer, close prevention
// and destroy. The window belongs to whoever created it; this holds a guarded pointer.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace tamrivel::desktop {

class WindowControl : public QObject {
    Q_OBJECT
public:
    explicit WindowControl(QWindow* window = nullptr, QObject* parent = nullptr);

    // Starts following `window` (its close requests, state changes and exposure).
    void attach(QWindow* window);
    QWindow* window() const { return m_window; }

    // Waits until the native window exists, then leaves full screen, un-maximises,
    // restores and centres it on the display under the pointer. Shows nothing.
    QCoro::Task<void> waitUntilReadyToShow();

    // Shows the window as it was (a hidden full-screen window comes back full screen).
    void show();
    // Hides the window; a Qt Quick window gives up its scene graph and graphics
    // resources while hidden and builds them again when shown.
    void hide();
    // Shows and un-minimises the window, raises it and asks the window manager for the
    // keyboard focus.
    void focus();
    void showAndActivate();
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const;
    void leaveFullScreen();
    bool isVisible() const;
    // Centres the window's frame on the available area of the screen that holds the
    // pointer (the primary screen when none does).
    void centerOnScreenUnderPointer();
    // While on, a close request (the title bar's close button) does not close the
    // window: closeRequested() is emitted instead.
    void setPreventClose(bool prevent);
    bool preventClose() const { return m_preventClose; }
    // Hides the window and releases the native one; the QWindow itself stays.
    void destroy();
    // Whether the window has been exposed (drawn) at least once.
    bool hasBeenExposed() const { return m_exposed; }

signals:
    void closeRequested();
    // The window's state lost full screen.
    void leftFullScreen();
    // The first exposure of the window.
    void firstExposed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearStates(Qt::WindowStates states);

    QPointer<QWindow> m_window;
    bool m_preventClose = false;
    bool m_exposed = false;
    Qt::WindowStates m_lastStates;
    // What a Qt Quick window kept while shown, put back when it is shown again.
    bool m_releasedOnHide = false;
    bool m_persistentGraphics = true;
    bool m_persistentSceneGraph = true;
};

}  // namespace tamrivel::desktop
