#include "app/ui_infra/screen_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include "harness/test_env.h"
#include "services/device/assets.h"
#include "theme/fonts.h"

Q_IMPORT_QML_PLUGIN(TamrivelPlugin)

namespace tamrivel::test {

Screen::Screen(const QString& qml, QSize size)
    : m_engine(std::make_unique<QQmlEngine>()), m_window(std::make_unique<QQuickWindow>()) {
    // The build tree's asset folder and fonts, as the program would have them.
    static const bool assetsReady = [] {
        setAppAssetDir(buildDir() + QStringLiteral("/data/app_assets"));
        registerAppFonts(appAssetDir());
        return true;
    }();
    (void)assetsReady;
    m_window->resize(size);
    QQmlComponent component(m_engine.get());
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("file:///screen-test/Root.qml")));
    QObject* object = component.create();
    m_root = qobject_cast<QQuickItem*>(object);
    if (!m_root) {
        delete object;
        ADD_FAILURE() << "QML did not load: " << component.errorString().toStdString();
        return;
    }
    m_root->setParentItem(m_window->contentItem());
    if (m_root->width() <= 0) m_root->setWidth(size.width());
    if (m_root->height() <= 0) m_root->setHeight(size.height());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) ADD_FAILURE() << "the test window was not exposed";
    settle();
}

std::unique_ptr<Screen> Screen::ofType(const QString& type, QSize size) {
    return std::make_unique<Screen>(QStringLiteral("import Tamrivel\n%1 {}\n").arg(type), size);
}

Screen::~Screen() {
    delete m_root.data();
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_engine.reset();
}

QObject* Screen::findObject(const QString& objectName) const {
    if (!m_root) return nullptr;
    if (m_root->objectName() == objectName) return m_root;
    // Visual children need not be QObject children (reparented content), so walk both.
    std::function<QObject*(QObject*)> walk = [&](QObject* o) -> QObject* {
        for (QObject* child : o->children()) {
            if (child->objectName() == objectName) return child;
            if (QObject* found = walk(child)) return found;
        }
        if (auto* item = qobject_cast<QQuickItem*>(o)) {
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName() == objectName) return child;
                if (QObject* found = walk(child)) return found;
            }
        }
        return nullptr;
    };
    return walk(m_window->contentItem());
}

void Screen::settle(int ms) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, 0);
    if (ms > 0) QTest::qWait(ms);
    QCoreApplication::processEvents();
}

bool Screen::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(10);
    }
    return true;
}

void Screen::click(QQuickItem* item, std::optional<QPointF> at) {
    const QPointF local = at ? *at : QPointF(item->width() / 2, item->height() / 2);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, item->mapToScene(local).toPoint());
    settle();
}

void Screen::drag(QQuickItem* item, QPointF from, QPointF delta, int steps, bool releaseAtEnd) {
    QWindow* w = m_window.get();
    const QPointF start = item->mapToScene(from);
    QTest::mousePress(w, Qt::LeftButton, {}, start.toPoint());
    for (int i = 1; i <= steps; ++i) {
        const QPointF p = start + delta * (double(i) / steps);
        QTest::mouseMove(w, p.toPoint(), 5);
    }
    if (releaseAtEnd) QTest::mouseRelease(w, Qt::LeftButton, {}, (start + delta).toPoint(), 5);
    settle();
}

void Screen::release(QQuickItem* item, QPointF at) {
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    settle();
}

}  // namespace tamrivel::test
