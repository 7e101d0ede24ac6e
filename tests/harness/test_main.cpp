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
    return RUN_ALL_TESTS();
}
