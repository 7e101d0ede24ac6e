#pragma once

// Pointer input as a person gives it: a press, moves and a release on the part of a
// control that can be seen. On the X server (the xcb platform, as under Xvfb) the
// events go through XTest, like a real mouse: the X server decides which window they
// reach and Qt delivers them as it delivers a person's clicks. On the offscreen
// platform they are handed to the window directly.
//
//   test::Pointer pointer(window);
//   ASSERT_TRUE(pointer.click(button)) << pointer.lastError();   // its visible centre
//   ASSERT_TRUE(pointer.drag(knob, {200, 0}));                    // press, move, release

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>
#include <optional>

namespace tamrivel::test {

// The centre of the part of `item` a person can see, in window coordinates: inside the
// window and every clipping ancestor. None when the item is hidden, fully transparent
// (itself or an ancestor) or clipped away.
std::optional<QPointF> visibleCentre(const QQuickItem* item);

// A click at a point of the X screen (root coordinates, device pixels) through XTest,
// as a person's mouse gives it: for the window of another process, such as the real
// program under Xvfb. The caller checks what the click did. False (and `error`) when
// there is no X display or no XTest.
bool clickOnScreen(QPoint global, QString* error = nullptr);
// A press there, moves by `delta` in `steps`, and a release at the end.
bool dragOnScreen(QPoint global, QPoint delta, int steps = 10, QString* error = nullptr);

class Pointer {
public:
    explicit Pointer(QQuickWindow* window);
    ~Pointer();
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // True when the events go through the X server.
    bool throughXServer() const { return m_x != nullptr; }

    // A click at `at` (item coordinates), or at the item's visible centre.
    bool click(const QQuickItem* item, std::optional<QPointF> at = std::nullopt);
    // Presses at `from` (item coordinates; the visible centre by default), moves by
    // `delta` in `steps` and releases (or stays pressed).
    bool drag(const QQuickItem* item, QPointF delta, std::optional<QPointF> from = std::nullopt, int steps = 10,
              bool release = true);
    // The same at window coordinates.
    bool press(QPointF windowPos);
    bool moveTo(QPointF windowPos);
    bool release(QPointF windowPos);
    // Turns the wheel over a point (one notch is 15 degrees; positive scrolls up).
    bool scroll(QPointF windowPos, int notches);

    // Why the last call returned false.
    QString lastError() const { return m_error; }

private:
    struct X;
    bool fail(const QString& why);
    std::optional<QPointF> target(const QQuickItem* item, std::optional<QPointF> at);
    bool send(int type, int detail, QPointF windowPos);

    QPointer<QQuickWindow> m_window;
    std::unique_ptr<X> m_x;
    std::optional<QPointF> m_pressedAt;
    QString m_error;
};

}  // namespace tamrivel::test
