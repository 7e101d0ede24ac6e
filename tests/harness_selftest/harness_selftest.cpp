// The harness itself: a QML error must fail the test that caused it, and each
// test's data folders are private and put back afterwards.
#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest-spi.h>
#include <sys/stat.h>

#include "harness/qml_guard.h"
#include "harness/test_env.h"

using namespace tamrivel::test;

TEST(QmlGuard, AQmlErrorFailsTheRunningTest) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nItem { width: missingThing.width }", QUrl("qrc:/broken.qml"));
    EXPECT_NONFATAL_FAILURE(
        {
            std::unique_ptr<QObject> obj(component.create());
        },
        "QML warning");
}

TEST(QmlGuard, ClassifiesMessages) {
    struct Case {
        const char* category;
        const char* text;
        bool qml;
    } cases[] = {
        {"qml", "anything", true},
        {"js", "anything", true},
        {"qt.qml.binding", "anything", true},
        {"default", "qrc:/Page.qml:3: ReferenceError: x is not defined", true},
        {"default", "file:///a/Page.qml:10:5: Unable to assign", true},
        {"default", "QSqlDatabase: unrelated", false},
        {nullptr, "plain warning", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isQmlMessage(c.category, QString::fromUtf8(c.text)), c.qml) << c.text;
    }
}

TEST(TempDataDir, GivesPrivateFoldersAndRestoresTheEnvironment) {
    const QByteArray oldHome = qgetenv("HOME");
    QString runtime;
    {
        TempDataDir dir;
        EXPECT_EQ(qEnvironmentVariable("XDG_DATA_HOME"), dir.dataHome());
        EXPECT_EQ(qEnvironmentVariable("XDG_CONFIG_HOME"), dir.configHome());
        EXPECT_EQ(qEnvironmentVariable("HOME"), dir.home());
        runtime = dir.runtimeDir();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(runtime).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(qgetenv("HOME"), oldHome);
    EXPECT_FALSE(QFileInfo::exists(runtime));
}
