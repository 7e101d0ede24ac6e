#include "app/ui_infra/screen_test.h"

#include <algorithm>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include "qml/controls_style.h"
#include "harness/spin.h"
#include "harness/test_env.h"
#include "services/device/assets.h"
#include "theme/fonts.h"
#include "utils/navigator.h"

Q_IMPORT_QML_PLUGIN(TamrivelPlugin)

#if defined(__SANITIZE_ADDRESS__)
// Programs with screens skip the leak check at exit (the unit tests keep it): Qt Quick
// keeps the last screen's images and textures (its pixmap cache, the scene graph's texture
// cache) past the check, and Qt's libraries have no frame pointers, so the reports stop
// inside Qt and no suppression can tell those from a leak of ours.
extern "C" int __lsan_is_turned_off() { return 1; }
#endif

namespace tamrivel::test {

Screen::Screen(const QString& qml, QSize size)
    : m_engine(std::make_unique<QQmlEngine>()), m_window(std::make_unique<QQuickWindow>()) {
    // The build tree's asset folder and fonts, as the program would have them.
    static const bool assetsReady = [] {
        setAppAssetDir(buildDir() + QStringLiteral("/data/app_assets"));
        registerAppFonts(appAssetDir());
        useAppControlsStyle();
        return true;
    }();
    (void)assetsReady;
    m_window->resize(size);
    // The app's themed root, as the root view has it.
    QQmlComponent themed(m_engine.get());
    themed.setData("import Tamrivel\nThemedRoot {}\n", QUrl(QStringLiteral("file:///screen-test/Themed.qml")));
    m_themedRoot = qobject_cast<QQuickItem*>(themed.create());
    if (!m_themedRoot) {
        ADD_FAILURE() << "the themed root did not load: " << themed.errorString().toStdString();
        return;
    }
    m_themedRoot->setParentItem(m_window->contentItem());
    m_themedRoot->setSize(QSizeF(size));
    QQmlComponent component(m_engine.get());
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("file:///screen-test/Root.qml")));
    QObject* object = component.create();
    m_root = qobject_cast<QQuickItem*>(object);
    if (!m_root) {
        delete object;
        ADD_FAILURE() << "QML did not load: " << component.errorString().toStdString();
        return;
    }
    m_root->setParentItem(m_themedRoot);
    if (m_root->width() <= 0) m_root->setWidth(size.width());
    if (m_root->height() <= 0) m_root->setHeight(size.height());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) ADD_FAILURE() << "the test window was not exposed";
    m_window->requestActivate();
    (void)QTest::qWaitForWindowActive(m_window.get(), 1000);
    m_pointer = std::make_unique<Pointer>(m_window.get());
    settle();
}

std::unique_ptr<Screen> Screen::ofType(const QString& type, QSize size) {
    return std::make_unique<Screen>(QStringLiteral("import Tamrivel\n%1 {}\n").arg(type), size);
}

Screen::~Screen() {
    m_pointer.reset();
    delete m_root.data();
    delete m_themedRoot.data();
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
    const qint64 limit = qint64(timeoutMs) * waitScale();
    while (!condition()) {
        if (timer.elapsed() > limit) return false;
        QTest::qWait(10);
    }
    return true;
}

namespace {
QCoro::Task<void> openPage(QString type, QObject* state, QPointer<QQuickItem>* item) {
    co_await Navigator::instance().push(type, state, PageTransition::None, item);
}
QCoro::Task<void> openSheet(QString type, QObject* state, QPointer<QQuickItem>* item) {
    co_await Navigator::instance().showSheet(type, state, item);
}
}  // namespace

QQuickItem* Screen::pushPage(const QString& type, QObject* state) {
    QPointer<QQuickItem> item;
    openPage(type, state, &item);
    settle();
    if (!item) ADD_FAILURE() << "the page " << type.toStdString() << " did not open";
    return item;
}

QQuickItem* Screen::showSheet(const QString& type, QObject* state) {
    QPointer<QQuickItem> item;
    openSheet(type, state, &item);
    // In once its frame's entrance (250 ms) is over.
    const auto frameOpaque = [&] {
        QQuickItem* frame = item;
        while (frame && frame->objectName() != QLatin1String("sheetFrame")) frame = frame->parentItem();
        return frame && frame->opacity() >= 1 && frame->y() == 0;
    };
    if (!waitFor(frameOpaque))
        ADD_FAILURE() << "the sheet " << type.toStdString() << " did not open";
    settle();
    return item;
}

bool Screen::click(QQuickItem* item, std::optional<QPointF> at) {
    const bool done = m_pointer && m_pointer->click(item, at);
    if (!done) ADD_FAILURE() << "click: " << (m_pointer ? m_pointer->lastError().toStdString() : "no window");
    settle();
    return done;
}

bool Screen::drag(QQuickItem* item, QPointF from, QPointF delta, int steps, bool releaseAtEnd) {
    const bool done = m_pointer && m_pointer->drag(item, delta, from, steps, releaseAtEnd);
    if (!done) ADD_FAILURE() << "drag: " << (m_pointer ? m_pointer->lastError().toStdString() : "no window");
    settle();
    return done;
}

bool Screen::release(QQuickItem* item, QPointF at) {
    const bool done = m_pointer && m_pointer->release(item->mapToScene(at));
    if (!done) ADD_FAILURE() << "release: " << (m_pointer ? m_pointer->lastError().toStdString() : "no window");
    settle();
    return done;
}

void Screen::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_window.get(), key, modifiers);
    settle();
}

QQuickItem* Screen::focused() const { return m_window->activeFocusItem(); }

QImage Screen::shoot(const QString& fileName) {
    settle(400);
    const QImage image = m_window->grabWindow();
    const QString file = artifactsDir() + u'/' + fileName;
    EXPECT_TRUE(image.save(file)) << file.toStdString();
    return image;
}

::testing::AssertionResult colourNear(const QImage& image, QPoint at, QColor expected, int tolerance) {
    const QColor actual = image.pixelColor(at);
    const int distance = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                                   std::abs(actual.blue() - expected.blue())});
    if (distance <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << at.x() << "," << at.y() << " is " << actual.name().toStdString()
                                         << ", expected " << expected.name().toStdString();
}

}  // namespace tamrivel::test
