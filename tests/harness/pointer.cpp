#include "harness/pointer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace tamrivel::test {

namespace {

// Counts the pointer events that reach a window, so a sender knows when Qt has them.
// It watches the application's events: a filter on the window itself would come after
// the filters that open popups put there, which may take the event.
class DeliveryCounter : public QObject {
public:
    explicit DeliveryCounter(QObject* window) : m_window(window) { QCoreApplication::instance()->installEventFilter(this); }
    int presses = 0, releases = 0, moves = 0, wheels = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: ++presses; break;
        case QEvent::MouseButtonRelease: ++releases; break;
        case QEvent::MouseMove: ++moves; break;
        case QEvent::Wheel: ++wheels; break;
        default: break;
        }
        return false;
    }

private:
    QObject* m_window;
};

}  // namespace

std::optional<QPointF> visibleCentre(const QQuickItem* item) {
    if (!item || !item->window() || !item->isVisible()) return std::nullopt;
    // Layouts and positioners place their children when they are polished (before the
    // next frame): take the place the item will be drawn at.
    std::vector<QQuickItem*> chain;
    for (QQuickItem* up = const_cast<QQuickItem*>(item); up; up = up->parentItem()) chain.push_back(up);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ensurePolished();
    QRectF seen = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    seen &= QRectF(QPointF(0, 0), QSizeF(item->window()->size()));
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0) return std::nullopt;
        if (up != item && up->clip()) seen &= up->mapRectToScene(up->clipRect());
    }
    if (seen.width() < 1 || seen.height() < 1) return std::nullopt;
    return seen.center();
}

namespace {

// One XTest connection for a gesture on another process's window.
class ScreenInput {
public:
    explicit ScreenInput(QString* error) : m_error(error) {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection)) {
            fail(QStringLiteral("cannot open the X display"));
            return;
        }
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
        if (!xtest || !xtest->present) {
            fail(QStringLiteral("the X server has no XTest extension"));
            return;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        m_root = screens.data->root;
        m_ok = true;
    }
    ~ScreenInput() {
        if (m_connection) xcb_disconnect(m_connection);
    }
    bool ok() const { return m_ok; }
    void send(uint8_t type, uint8_t detail, QPoint at) {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE,
                            int16_t(at.x()), int16_t(at.y()), 0);
        // A round trip: the server has acted on it before the next one.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    void fail(const QString& why) {
        if (m_error) *m_error = why;
    }
    QString* m_error;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_ok = false;
};

}  // namespace

bool clickOnScreen(QPoint global, QString* error) {
    ScreenInput input(error);
    if (!input.ok()) return false;
    input.send(XCB_MOTION_NOTIFY, 0, global);
    QTest::qWait(20);
    input.send(XCB_BUTTON_PRESS, 1, global);
    QTest::qWait(20);
    input.send(XCB_BUTTON_RELEASE, 1, global);
    return true;
}

bool dragOnScreen(QPoint global, QPoint delta, int steps, QString* error) {
    ScreenInput input(error);
    if (!input.ok()) return false;
    input.send(XCB_MOTION_NOTIFY, 0, global);
    QTest::qWait(20);
    input.send(XCB_BUTTON_PRESS, 1, global);
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(15);
        input.send(XCB_MOTION_NOTIFY, 0, global + delta * i / steps);
    }
    QTest::qWait(20);
    input.send(XCB_BUTTON_RELEASE, 1, global + delta);
    return true;
}

struct Pointer::X {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    std::unique_ptr<DeliveryCounter> counter;
    std::optional<QPoint> at;  // where the X pointer was last put
    ~X() {
        if (connection) xcb_disconnect(connection);
    }
};

Pointer::Pointer(QQuickWindow* window) : m_window(window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window) return;
    auto x = std::make_unique<X>();
    int screenNumber = 0;
    x->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x->connection)) {
        m_error = QStringLiteral("cannot open the X display");
        return;
    }
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(x->connection, &xcb_test_id);
    if (!xtest || !xtest->present) {
        m_error = QStringLiteral("the X server has no XTest extension");
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x->connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    x->root = screens.data->root;
    x->counter = std::make_unique<DeliveryCounter>(window);
    m_x = std::move(x);
}

Pointer::~Pointer() {
    // A drag left pressed must not hold the X pointer for the next test.
    if (!m_pressedAt) return;
    if (m_window) {
        release(*m_pressedAt);
    } else if (m_x) {
        xcb_test_fake_input(m_x->connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        free(xcb_get_input_focus_reply(m_x->connection, xcb_get_input_focus(m_x->connection), nullptr));
    }
}

bool Pointer::fail(const QString& why) {
    m_error = why;
    return false;
}

std::optional<QPointF> Pointer::target(const QQuickItem* item, std::optional<QPointF> at) {
    if (!item) {
        fail(QStringLiteral("no item"));
        return std::nullopt;
    }
    if (!m_window || item->window() != m_window) {
        fail(QStringLiteral("%1 is not in the pointer's window").arg(item->objectName()));
        return std::nullopt;
    }
    const auto centre = visibleCentre(item);
    if (!centre) {
        fail(QStringLiteral("%1 cannot be seen").arg(item->objectName()));
        return std::nullopt;
    }
    return at ? item->mapToScene(*at) : *centre;
}

bool Pointer::send(int type, int detail, QPointF windowPos) {
    if (!m_window) return fail(QStringLiteral("the window is gone"));
    const QPoint local = windowPos.toPoint();
    if (!m_x) {
        if (type == XCB_BUTTON_PRESS) {
            QTest::mousePress(m_window, Qt::LeftButton, {}, local);
        } else if (type == XCB_BUTTON_RELEASE) {
            QTest::mouseRelease(m_window, Qt::LeftButton, {}, local);
        } else if (type == XCB_MOTION_NOTIFY) {
            QTest::mouseMove(m_window, local);
        }
        return true;
    }
    X& x = *m_x;
    const QPoint global = m_window->mapToGlobal(local);
    const int before = type == XCB_BUTTON_PRESS     ? x.counter->presses
                       : type == XCB_BUTTON_RELEASE ? x.counter->releases
                                                    : x.counter->moves;
    if (type == XCB_MOTION_NOTIFY) {
        // The pointer may be there already (left by an earlier window): then no event comes.
        if (!x.at) {
            xcb_query_pointer_reply_t* where =
                xcb_query_pointer_reply(x.connection, xcb_query_pointer(x.connection, x.root), nullptr);
            if (where) x.at = QPoint(where->root_x, where->root_y);
            free(where);
        }
        if (x.at == global) return true;
    }
    if (type != XCB_MOTION_NOTIFY && x.at != global) {
        // A button goes down or up where the pointer is: move there first.
        if (!send(XCB_MOTION_NOTIFY, 0, windowPos)) return false;
    }
    xcb_test_fake_input(x.connection, uint8_t(type), uint8_t(detail), XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? x.root : XCB_NONE, int16_t(global.x()), int16_t(global.y()), 0);
    if (type == XCB_MOTION_NOTIFY) x.at = global;
    // A round trip: the server has acted on the input before we wait for Qt.
    free(xcb_get_input_focus_reply(x.connection, xcb_get_input_focus(x.connection), nullptr));
    QDeadlineTimer deadline(3000);
    while (true) {
        const int now = type == XCB_BUTTON_PRESS     ? x.counter->presses
                        : type == XCB_BUTTON_RELEASE ? x.counter->releases
                                                     : x.counter->moves;
        if (now > before) return true;
        if (deadline.hasExpired())
            return fail(QStringLiteral("the X server's pointer event did not reach the window at %1,%2")
                            .arg(global.x())
                            .arg(global.y()));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

bool Pointer::press(QPointF windowPos) {
    // Pressed from now on, also when Qt never hears of it: the release must follow.
    m_pressedAt = windowPos;
    return send(XCB_BUTTON_PRESS, 1, windowPos);
}

bool Pointer::moveTo(QPointF windowPos) {
    if (!send(XCB_MOTION_NOTIFY, 0, windowPos)) return false;
    if (m_pressedAt) m_pressedAt = windowPos;
    return true;
}

bool Pointer::release(QPointF windowPos) {
    m_pressedAt.reset();
    return send(XCB_BUTTON_RELEASE, 1, windowPos);
}

bool Pointer::click(const QQuickItem* item, std::optional<QPointF> at) {
    const auto p = target(item, at);
    if (!p) return false;
    if (!press(*p)) return false;
    QTest::qWait(20);
    return release(*p);
}

bool Pointer::drag(const QQuickItem* item, QPointF delta, std::optional<QPointF> from, int steps, bool releaseAtEnd) {
    const auto start = target(item, from);
    if (!start) return false;
    if (!press(*start)) return false;
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(10);
        if (!moveTo(*start + delta * (double(i) / steps))) return false;
    }
    if (!releaseAtEnd) return true;
    QTest::qWait(10);
    return release(*start + delta);
}

bool Pointer::scroll(QPointF windowPos, int notches) {
    if (!m_window) return fail(QStringLiteral("the window is gone"));
    if (!m_x) {
        const QPointF global = m_window->mapToGlobal(windowPos);
        QWheelEvent wheel(windowPos, global, {}, QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // A real time stamp: Flickable drops a wheel event that seems to come at the same
        // moment as the one before it.
        static QElapsedTimer sinceStart;
        if (!sinceStart.isValid()) sinceStart.start();
        wheel.setTimestamp(ulong(1000 + sinceStart.elapsed()));
        QCoreApplication::sendEvent(m_window, &wheel);
        return true;
    }
    if (!moveTo(windowPos)) return false;
    const int button = notches > 0 ? 4 : 5;  // X's wheel buttons: 4 up, 5 down
    for (int i = 0; i < std::abs(notches); ++i) {
        const int before = m_x->counter->wheels;
        xcb_test_fake_input(m_x->connection, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_x->connection, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        free(xcb_get_input_focus_reply(m_x->connection, xcb_get_input_focus(m_x->connection), nullptr));
        QDeadlineTimer deadline(3000);
        while (m_x->counter->wheels <= before) {
            if (deadline.hasExpired()) return fail(QStringLiteral("the wheel event did not reach the window"));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    return true;
}

}  // namespace tamrivel::test
