#include "platform/desktop/window_control.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <malloc.h>

#include "platform/clock/clock.h"

namespace tamrivel::desktop {

namespace {
constexpr int kNativeWindowPollMs = 10;
constexpr int kNativeWindowPolls = 100;
}  // namespace

WindowControl::WindowControl(QWindow* window, QObject* parent) : QObject(parent) { attach(window); }

void WindowControl::attach(QWindow* window) {
    if (m_window == window) return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    m_exposed = false;
    m_releasedOnHide = false;
    if (!window) return;
    window->installEventFilter(this);
    m_exposed = window->isExposed();
    m_lastStates = window->windowStates();
    connect(window, &QWindow::windowStateChanged, this, [this] {
        if (!m_window) return;
        const bool wasFullScreen = m_lastStates & Qt::WindowFullScreen;
        m_lastStates = m_window->windowStates();
        if (wasFullScreen && !(m_lastStates & Qt::WindowFullScreen)) emit leftFullScreen();
    });
}

QCoro::Task<void> WindowControl::waitUntilReadyToShow() {
    QPointer<WindowControl> self(this);
    // The first wait also lets the caller go on before the window changes. The runner
    // makes the native window before the app starts; a late one is waited for a while.
    int polls = 0;
    do {
        co_await Clock::instance().sleep(kNativeWindowPollMs);
    } while (self && m_window && !m_window->handle() && ++polls < kNativeWindowPolls);
    if (!self || !m_window) co_return;
    clearStates(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
    centerOnScreenUnderPointer();
}

void WindowControl::clearStates(Qt::WindowStates states) {
    if (m_window && (m_window->windowStates() & states)) m_window->setWindowStates(m_window->windowStates() & ~states);
}

void WindowControl::show() {
    if (!m_window) return;
    if (auto* quick = qobject_cast<QQuickWindow*>(m_window.data()); quick && m_releasedOnHide) {
        quick->setPersistentGraphics(m_persistentGraphics);
        quick->setPersistentSceneGraph(m_persistentSceneGraph);
        m_releasedOnHide = false;
    }
    if (!m_window->isVisible()) m_window->setVisible(true);
}

void WindowControl::hide() {
    if (!m_window || !m_window->isVisible()) return;
    auto* quick = qobject_cast<QQuickWindow*>(m_window.data());
    // A window hidden to the tray may stay hidden for hours: it holds no textures,
    // nodes or graphics context meanwhile.
    if (quick && !m_releasedOnHide) {
        m_persistentGraphics = quick->isPersistentGraphics();
        m_persistentSceneGraph = quick->isPersistentSceneGraph();
        quick->setPersistentGraphics(false);
        quick->setPersistentSceneGraph(false);
        m_releasedOnHide = true;
    }
    m_window->hide();
    if (quick) {
        // Returns once the render thread has let go of the scene graph and the graphics
        // context; the heap then gives the freed pages back, or they would stay counted.
        quick->releaseResources();
        malloc_trim(0);
    }
}

void WindowControl::focus() {
    if (!m_window) return;
    show();
    clearStates(Qt::WindowMinimized);
    m_window->raise();
    m_window->requestActivate();
}

void WindowControl::showAndActivate() { focus(); }

void WindowControl::setFullScreen(bool fullScreen) {
    if (!m_window) return;
    if (fullScreen) m_window->showFullScreen();
    else m_window->showNormal();
}

bool WindowControl::isFullScreen() const {
    return m_window && (m_window->windowStates() & Qt::WindowFullScreen);
}

void WindowControl::leaveFullScreen() {
    if (isFullScreen()) m_window->showNormal();
}

bool WindowControl::isVisible() const { return m_window && m_window->isVisible(); }

void WindowControl::centerOnScreenUnderPointer() {
    if (!m_window) return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    if (m_window->screen() != screen) m_window->setScreen(screen);
    const QRect area = screen->availableGeometry();
    const QRect frame = m_window->frameGeometry();
    const QPoint offset = m_window->position() - frame.topLeft();  // the frame's left and top borders
    QRect target(QPoint(0, 0), frame.size());
    target.moveCenter(area.center());
    m_window->setPosition(target.topLeft() + offset);
}

void WindowControl::setPreventClose(bool prevent) { m_preventClose = prevent; }

void WindowControl::destroy() {
    if (!m_window) return;
    m_window->hide();
    m_window->destroy();
}

bool WindowControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Close && m_preventClose) {
            event->ignore();
            emit closeRequested();
            return true;
        }
        if (event->type() == QEvent::Expose && !m_exposed && m_window->isExposed()) {
            m_exposed = true;
            emit firstExposed();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tamrivel::desktop
