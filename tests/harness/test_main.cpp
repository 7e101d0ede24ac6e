// One main for every test program: a Qt application on the offscreen platform
// (unless the environment already chose one, as the Xvfb tests do), then GoogleTest.
#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include "harness/qml_guard.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    tamrivel::test::installQmlWarningGuard();
    const int result = RUN_ALL_TESTS();
    // What the last test left queued (a coroutine's resumption, a deferred delete) runs
    // before the application goes, so that it ends and frees what it holds. Only posted
    // events: the event loop itself would also deliver the end of a private session bus
    // a test has stopped, on which GLib's D-Bus client raises SIGTERM.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
