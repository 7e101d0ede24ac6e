// A start that cannot go on ends with exit code 1 and exactly one line on standard
// error, and that line names the cause, whatever the cause is.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "app_e2e_support.h"
#include "devserver_process.h"

namespace tamrivel::test::app {
namespace {

const QString kOtherPassphrase = QStringLiteral("a passphrase that is not this file's");

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The app once started and quit, so that its encrypted database exists.
void runOnce(const AppHome& home) {
    AppProcess app(home);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.waitForState(shellShown)) << app.standardError().toStdString();
    app.terminate();
    ASSERT_EQ(app.waitForExit(), 0);
}

void writePlainDatabase(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES ('plain')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

class StartupFailuresE2e : public ::testing::Test {
protected:
    DevServerProcess server;
};

TEST_F(StartupFailuresE2e, EachCausePrintsOneLineThatNamesIt) {
    struct Case {
        const char* what;
        std::function<void(AppHome&, const QString& backend)> prepare;
        QString says;
    };
    const Case cases[] = {
        {"a configuration that is a JSON array",
         [](AppHome& h, const QString&) { writeFile(h.configPath(), "[\"backendUrl\"]"); }, "is not a JSON object"},
        {"a configuration that is not JSON",
         [](AppHome& h, const QString&) { writeFile(h.configPath(), "{\"backendUrl\": "); }, "is not valid JSON"},
        {"a data folder that cannot be written",
         // A file where the folder would be: no one can create it, root included.
         [](AppHome& h, const QString&) { writeFile(h.dataHome() + "/app.tamrivel", "in the way"); },
         "app.tamrivel"},
        {"a wrong passphrase",
         [](AppHome& h, const QString& backend) {
             runOnce(h);
             h.writeConfig(backend, kOtherPassphrase);
         },
         "the passphrase does not open it"},
        {"a plain, unencrypted file at the database path",
         [](AppHome& h, const QString&) { writePlainDatabase(h.databasePath()); },
         "plain SQLite database, not an encrypted one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppHome home(server.baseUrl());
        c.prepare(home, server.baseUrl());
        if (HasFatalFailure()) return;
        AppProcess app(home);
        ASSERT_TRUE(app.start());
        EXPECT_EQ(app.waitForExit(30000), 1);
        const QStringList lines = errorLines(app.standardError());
        ASSERT_EQ(lines.size(), 1) << app.standardError().toStdString();
        EXPECT_TRUE(lines[0].startsWith("tamrivel: start-up failed: ")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(c.says)) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains("no error occurred")) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains(kOtherPassphrase));
    }
}

}  // namespace
}  // namespace tamrivel::test::app
