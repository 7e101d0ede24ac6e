#include "suite_logs.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "harness/test_env.h"
#include "services/log/app_file_logger.h"

namespace tamrivel::test {

namespace {

SuiteLogs* s_current = nullptr;
QtMessageHandler s_previous = nullptr;
std::mutex s_secretsMutex;
thread_local bool s_inHandler = false;

LogLevel levelOf(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return LogLevel::Debug;
        case QtInfoMsg:
            return LogLevel::Info;
        case QtWarningMsg:
            return LogLevel::Warning;
        case QtCriticalMsg:
            return LogLevel::Error;
        case QtFatalMsg:
            return LogLevel::Fatal;
    }
    return LogLevel::Info;
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!s_inHandler) {
        s_inHandler = true;
        appFileLogger().log(levelOf(type), message);
        s_inHandler = false;
    }
    if (s_previous) s_previous(type, context, message);
}

}  // namespace

SuiteLogs::SuiteLogs(const QString& suite)
    : m_folder(buildDir() + QStringLiteral("/test-logs/") + suite) {
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder);
    QFile secrets(m_folder + QStringLiteral("/secrets.txt"));
    if (secrets.open(QIODevice::WriteOnly)) secrets.close();

    FileLogOptions options;
    options.folder = m_folder;
    options.startTimers = false;
    auto output = std::make_shared<FileLogOutput>(options);
    output->start();
    appFileLogger().setFileOutput(output);
    s_current = this;
    s_previous = qInstallMessageHandler(&handleMessage);
    appFileLogger().info(QStringLiteral("suite ") + suite + QStringLiteral(" started"));
}

SuiteLogs::~SuiteLogs() {
    qInstallMessageHandler(s_previous);
    s_previous = nullptr;
    flush();
    appFileLogger().setFileOutput(nullptr);
    s_current = nullptr;
}

void SuiteLogs::flush() {
    if (auto output = appFileLogger().fileOutput()) output->writeBuffer();
}

SuiteLogs* SuiteLogs::current() {
    return s_current;
}

void SuiteLogs::addSecret(const QString& secret) {
    if (!s_current || secret.trimmed().isEmpty()) return;
    std::lock_guard lock(s_secretsMutex);
    QFile file(s_current->m_folder + QStringLiteral("/secrets.txt"));
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write(secret.toUtf8() + '\n');
}

namespace {
class SuiteLogsEnvironment : public ::testing::Environment {
public:
    explicit SuiteLogsEnvironment(QString suite) : m_suite(std::move(suite)) {}
    void SetUp() override { m_logs = std::make_unique<SuiteLogs>(m_suite); }
    void TearDown() override { m_logs.reset(); }

private:
    QString m_suite;
    std::unique_ptr<SuiteLogs> m_logs;
};
}  // namespace

::testing::Environment* registerSuiteLogs(const QString& suite) {
    return ::testing::AddGlobalTestEnvironment(new SuiteLogsEnvironment(suite));
}

}  // namespace tamrivel::test
