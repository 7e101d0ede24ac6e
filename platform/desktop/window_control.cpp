#include "platform/desktop/window_control.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace tamrivel::desktop {

WindowControl::WindowControl(QWindow* window, QObject* parent) : QObject(parent), m_window(window) {
    if (m_window) {
        m_window->installEventFilter(this);
        m_ready = m_window->isExposed();
    }
}

void WindowControl::show() {
    if (m_window) m_window->show();
}

void WindowControl::hide() {
    if (m_window) m_window->hide();
}

void WindowControl::focus() {
    if (!m_window) return;
    if (!m_window->isVisible()) m_window->show();
    if (m_window->windowState() & Qt::WindowMinimized) m_window->showNormal();
    m_window->raise();
    m_window->requestActivate();
}

void WindowControl::setFullScreen(bool fullScreen) {
    if (!m_window) return;
    if (fullScreen) m_window->showFullScreen();
    else m_window->showNormal();
}

bool WindowControl::isFullScreen() const {
    return m_window && (m_window->windowStates() & Qt::WindowFullScreen);
}

bool WindowControl::isVisible() const { return m_window && m_window->isVisible(); }

void WindowControl::centerOnScreenUnderPointer() {
    if (!m_window) return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = m_window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = m_window->frameGeometry();
    const QPoint offset = m_window->position() - frame.topLeft();  // the frame's left and top borders
    QRect target(QPoint(0, 0), frame.size());
    target.moveCenter(area.center());
    m_window->setScreen(screen);
    m_window->setPosition(target.topLeft() + offset);
}

void WindowControl::setPreventClose(bool prevent) { m_preventClose = prevent; }

void WindowControl::destroy() {
    if (!m_window) return;
    m_window->removeEventFilter(this);
    m_window->close();
    m_window->destroy();
}

bool WindowControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Close && m_preventClose) {
            event->ignore();
            emit closeRequested();
            return true;
        }
        if (event->type() == QEvent::Expose && !m_ready && m_window->isExposed()) {
            m_ready = true;
            emit readyToShow();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tamrivel::desktop
