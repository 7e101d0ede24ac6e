#pragma once

// Screen tests: load a QML view of the `Tamrivel` module offscreen, with its state
// class, and look into its object tree by objectName. Any QML warning fails the test
// (the harness's guard).
//
//   tamrivel::test::Screen screen("import Tamrivel\nSlideToConfirm { width: 240 }");
//   auto* knob = screen.find<QQuickItem>("slideKnob");
//   screen.drag(knob, {200, 0});

#include <QPointF>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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

    // Pointer input in the window, at a point of `item` (its centre by default).
    void click(QQuickItem* item, std::optional<QPointF> at = std::nullopt);
    // Press at `from` (item coordinates), move by `delta` in `steps`, then release
    // (or leave pressed when `release` is false).
    void drag(QQuickItem* item, QPointF from, QPointF delta, int steps = 10, bool release = true);
    void release(QQuickItem* item, QPointF at);

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_root;
};

}  // namespace tamrivel::test
