#include "harness/qml_guard.h"

#include <QtGlobal>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace tamrivel::test {

namespace {
QtMessageHandler previousHandler = nullptr;

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && isQmlMessage(context.category, message)) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (info) {
            ADD_FAILURE() << "QML warning: " << message.toStdString();
        } else {
            std::fprintf(stderr, "QML warning outside a test: %s\n", qPrintable(message));
        }
    }
    if (previousHandler) previousHandler(type, context, message);
}
}  // namespace

bool isQmlMessage(const char* category, const QString& message) {
    if (category) {
        if (std::strcmp(category, "qml") == 0 || std::strcmp(category, "js") == 0 ||
            std::strncmp(category, "qt.qml", 6) == 0)
            return true;
    }
    // Engine errors reach the default category with the file position in front.
    return message.contains(QLatin1String(".qml:")) || message.startsWith(QLatin1String("qrc:/")) ||
           message.contains(QLatin1String("ReferenceError")) || message.contains(QLatin1String("TypeError"));
}

void installQmlWarningGuard() { previousHandler = qInstallMessageHandler(guardHandler); }

}  // namespace tamrivel::test
