// A Qt Quick window hidden through the window control under Xvfb's GL renderer: it
// gives up its scene graph while hidden and, shown again, draws its content anew.
#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "platform/desktop/window_control.h"

using namespace tamrivel;

namespace {

// The pixel at the window's centre as the X server holds it (what a person sees).
QColor shownCentre(QQuickWindow& window) {
    const QImage image = window.screen()->grabWindow(window.winId()).toImage();
    if (image.isNull()) return {};
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool showsCentre(QQuickWindow& window, const QColor& colour) {
    return QTest::qWaitFor([&] { return shownCentre(window) == colour; }, 5000);
}

TEST(WindowRelease, AWindowHiddenToTheTrayReleasesItsSceneGraphAndDrawsAgainWhenShown) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nRectangle { width: 80; height: 80; color: \"#2040c0\" }", QUrl());
    QQuickWindow window;
    window.resize(240, 160);
    window.setColor(QColor(0xc0, 0x30, 0x20));
    std::unique_ptr<QObject> object(component.create());
    auto* square = qobject_cast<QQuickItem*>(object.get());
    ASSERT_TRUE(square) << component.errorString().toStdString();
    square->setParentItem(window.contentItem());
    square->setPosition(QPointF(80, 40));

    desktop::WindowControl control(&window);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(showsCentre(window, QColor(0x20, 0x40, 0xc0))) << shownCentre(window).name().toStdString();

    QSignalSpy invalidated(&window, &QQuickWindow::sceneGraphInvalidated);
    control.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return invalidated.count() > 0; }, 5000));
    EXPECT_FALSE(window.isVisible());

    // Changed while hidden: only a newly built scene graph shows it.
    square->setProperty("color", QColor(0x30, 0xa0, 0x40));
    control.showAndActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(showsCentre(window, QColor(0x30, 0xa0, 0x40))) << shownCentre(window).name().toStdString();
    EXPECT_TRUE(window.isPersistentSceneGraph());
    EXPECT_TRUE(window.isPersistentGraphics());

    // A second round works the same.
    control.hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return invalidated.count() > 1; }, 5000));
    control.show();
    EXPECT_TRUE(showsCentre(window, QColor(0x30, 0xa0, 0x40)));
}

}  // namespace
