#pragma once

// Control of the app's top-level window: show, hide, focus, full screen, centring on
// the screen under the pointer, close prevention and the first exposure.

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace tamrivel::desktop {

class WindowControl : public QObject {
    Q_OBJECT
public:
    explicit WindowControl(QWindow* window, QObject* parent = nullptr);

    QWindow* window() const { return m_window; }

    void show();
    void hide();
    // Raises the window and asks the window manager to give it the keyboard focus.
    void focus();
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const;
    bool isVisible() const;
    // Centres the window on the screen that holds the pointer (or its own screen).
    void centerOnScreenUnderPointer();
    // While on, a close request (the title bar's close button) does not close the
    // window: closeRequested() is emitted instead.
    void setPreventClose(bool prevent);
    bool preventClose() const { return m_preventClose; }
    // Closes and destroys the native window.
    void destroy();
    // Whether the window has been exposed (drawn) at least once.
    bool isReadyToShow() const { return m_ready; }

signals:
    void closeRequested();
    // The first exposure of the window.
    void readyToShow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> m_window;
    bool m_preventClose = false;
    bool m_ready = false;
};

}  // namespace tamrivel::desktop
