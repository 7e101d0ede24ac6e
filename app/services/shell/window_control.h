#pragma once

// The main window as the app drives it: the ready-to-show step, close prevention
// (the close button then only reports a request), full screen and its end, show,
// focus, hide and destroy. The runner owns the window; this holds a guarded pointer.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWindow>



namespace tamrivel {

class WindowControl : public QObject {
    Q_OBJECT
public:
    static WindowControl& instance();

    // Starts following the window (its close requests and full-screen changes).
    void attach(QWindow* view);
    QWindow* view() const { return m_view.data(); }

    // Waits until the native window exists, leaves full screen, un-maximises,
    // restores and centres it on the display under the pointer, then turns close
    // prevention on, shows and focuses it.
    QCoro::Task<void> readyToShow();

    void setPreventClose(bool prevent) { m_preventClose = prevent; }
    bool preventClose() const { return m_preventClose; }

    bool isFullScreen() const;
    void leaveFullScreen();
    bool isVisible() const;
    void show();
    void focus();
    void showAndActivate();
    void hide();
    // Releases the native window; the object itself stays with the runner.
    void destroy();

    // Centre of `available` for a window of `size` (both in the same coordinates).
    static QPoint centred(const QRect& available, const QSize& size);

signals:
    // The close button was pressed while close prevention is on.
    void closeRequested();
    void leftFullScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowControl() = default;
    void centreUnderPointer();

    QPointer<QWindow> m_view;
    bool m_preventClose = false;
    QWindow::Visibility m_lastVisibility = QWindow::Hidden;
};

}  // namespace tamrivel
