#include "services/shell/window_control.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>

#include <QScreen>
#include <QTimer>

#include <QCoroSignal>
#include <QCoroTimer>

namespace tamrivel {

WindowControl& WindowControl::instance() {
    static WindowControl* control = new WindowControl();
    return *control;
}

void WindowControl::attach(QWindow* view) {
    if (m_view == view) return;
    if (m_view) {
        m_view->removeEventFilter(this);
        disconnect(m_view, nullptr, this, nullptr);
    }
    m_view = view;
    if (!view) return;
    view->installEventFilter(this);
    m_lastVisibility = view->visibility();
    connect(view, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
        const bool wasFullScreen = m_lastVisibility == QWindow::FullScreen;
        m_lastVisibility = visibility;
        if (wasFullScreen && visibility != QWindow::FullScreen) emit leftFullScreen();
    });
}

bool WindowControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Close && m_preventClose) {
        event->ignore();
        emit closeRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QPoint WindowControl::centred(const QRect& available, const QSize& size) {
    return {available.x() + (available.width() - size.width()) / 2,
            available.y() + (available.height() - size.height()) / 2};
}

void WindowControl::centreUnderPointer() {
    if (!m_view) return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    if (m_view->screen() != screen) m_view->setScreen(screen);
    m_view->setPosition(centred(screen->availableGeometry(), m_view->frameGeometry().size()));
}

QCoro::Task<void> WindowControl::readyToShow() {
    QPointer<WindowControl> self(this);
    // The runner makes the native window before the app starts; wait a turn of the
    // loop in any case so the start sequence goes on first.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    for (int i = 0; self && m_view && !m_view->handle() && i < 100; ++i) {
        turn.start(10);
        co_await turn;
    }
    if (!self || !m_view) co_return;
    if (isFullScreen()) leaveFullScreen();
    const Qt::WindowStates states = m_view->windowStates();
    if (states & (Qt::WindowMaximized | Qt::WindowMinimized)) m_view->setWindowStates(Qt::WindowNoState);
    centreUnderPointer();
    setPreventClose(true);
    show();
    focus();
}

bool WindowControl::isFullScreen() const { return m_view && m_view->visibility() == QWindow::FullScreen; }

void WindowControl::leaveFullScreen() {
    if (m_view && isFullScreen()) m_view->showNormal();
}

bool WindowControl::isVisible() const { return m_view && m_view->isVisible(); }

void WindowControl::show() {
    if (!m_view) return;
    // A hidden full-screen window comes back as it was.
    if (!m_view->isVisible()) m_view->setVisible(true);
}

void WindowControl::focus() {
    if (!m_view) return;
    m_view->raise();
    m_view->requestActivate();
}

void WindowControl::showAndActivate() {
    show();
    focus();
}

void WindowControl::hide() {
    if (m_view) m_view->hide();
}

void WindowControl::destroy() {
    if (!m_view) return;
    m_view->hide();
    m_view->destroy();
}

}  // namespace tamrivel
