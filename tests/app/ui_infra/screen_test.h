#pragma once

// Screen tests: load a QML view of the `Tamrivel` module offscreen (or in a real
// window under Xvfb), with its state class, inside the app's themed root (the
// controls' style and colours as the app has them), and look into its object tree by
// objectName. Any QML warning fails the test (the harness's guard). Input goes in as
// a person gives it: pointer clicks and drags at the visible control (the harness's
// Pointer, through the X server under Xvfb) and keys to the focused item.
//
//   tamrivel::test::Screen screen("import Tamrivel\nSlideToConfirm { width: 240 }");
//   auto* knob = screen.find<QQuickItem>("slideKnob");
//   ASSERT_TRUE(screen.drag(knob, {0, 0}, {200, 0}));

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "harness/pointer.h"

namespace tamrivel::test {

class Screen {
public:
    // `qml` is the source of the root object (imports included). Fails the running
    // test when it does not load.
    explicit Screen(const QString& qml, QSize size = {800, 600});
    // Root object as a type of the module: Screen::ofType("SlideToConfirm").
    static std::unique_ptr<Screen> ofType(const QString& type, QSize size = {800, 600});
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    QQuickItem* root() const { return m_root; }
    QQuickWindow* window() const { return m_window.get(); }
    QQmlEngine* engine() const { return m_engine.get(); }

    // The object with this objectName: the root or one of its descendants (visual
    // children included). Null when there is none.
    QObject* findObject(const QString& objectName) const;
    template <typename T>
    T* find(const QString& objectName) const {
        return qobject_cast<T*>(findObject(objectName));
    }

    // Lets pending events, bindings and a frame run.
    void settle(int ms = 0);
    // Spins the loop until `condition` holds or `timeoutMs` passed; returns it.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000);

    // Opens a page or a sheet of the module with its state (see Navigator) on the
    // navigator of this screen, whose QML must hold a NavigatorHost; no transition for
    // a page. The view's item once it is in, or null.
    QQuickItem* pushPage(const QString& type, QObject* state);
    QQuickItem* showSheet(const QString& type, QObject* state);

    // A pointer click at a point of `item` (the centre of its visible part by
    // default). Fails the test when the item cannot be seen or the click is lost.
    bool click(QQuickItem* item, std::optional<QPointF> at = std::nullopt);
    // Press at `from` (item coordinates), move by `delta` in `steps`, then release
    // (or leave pressed when `release` is false).
    bool drag(QQuickItem* item, QPointF from, QPointF delta, int steps = 10, bool release = true);
    bool release(QQuickItem* item, QPointF at);
    Pointer& pointer() { return *m_pointer; }
    // A key press and release to the item that has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The item with the keyboard focus; null when none.
    QQuickItem* focused() const;
    // The window's picture once its frames have settled, kept as <artifacts>/<fileName>.
    QImage shoot(const QString& fileName);

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_themedRoot;
    QPointer<QQuickItem> m_root;
    std::unique_ptr<Pointer> m_pointer;
};

// The pixel at `at` is within `tolerance` of `expected` in each channel.
::testing::AssertionResult colourNear(const QImage& image, QPoint at, QColor expected, int tolerance = 2);

}  // namespace tamrivel::test
