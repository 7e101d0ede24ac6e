// A start that cannot go on shows its cause in a window of its own (the message, the
// file it concerns, the log file when there is one), and ends with exit code 1 and
// exactly one line on standard error naming the cause once that window is closed.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "app_e2e_support.h"
#include "devserver_process.h"
#include "harness/test_env.h"
#include "runner_e2e_support.h"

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

QString preferencesPath(const AppHome& home) { return home.appDataFolder() + "/preferences.json"; }

QString artifactsDir() {
    QString dir = qEnvironmentVariable("TAMRIVEL_ARTIFACTS_DIR");
    if (dir.isEmpty()) dir = buildDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir;
}

// The text the failure window shows in the named field; empty while it is not shown.
QString shownText(AppProcess& app, const QString& name) {
    const QJsonObject found = app.command(controlCommand(QStringLiteral("find"), {{"name", name}}));
    return found.value("visible").toBool() ? found.value("text").toString() : QString();
}

// The program's own lines of standard error: the account's debug line about a damaged
// preferences file may come before them.
QStringList ownLines(const QString& standardError) {
    return errorLines(standardError).filter(QRegularExpression(QStringLiteral("^tamrivel: ")));
}

bool failureShown(AppProcess& app) { return !shownText(app, "startFailureMessage").isEmpty(); }

class StartupFailuresE2e : public ::testing::Test {
protected:
    DevServerProcess server;
};

TEST_F(StartupFailuresE2e, EachCauseIsShownInItsWindowAndItsCloseButtonEndsWithOneLine) {
    struct Case {
        const char* what;
        std::function<void(AppHome&, const QString& backend)> prepare;
        QString says;
        std::function<QString(const AppHome&)> file;
        bool logged;  // the log is open by then
    };
    const auto configFile = [](const AppHome& h) { return h.configPath(); };
    const auto databaseFile = [](const AppHome& h) { return h.databasePath(); };
    const Case cases[] = {
        {"a configuration that is a JSON array",
         [](AppHome& h, const QString&) { writeFile(h.configPath(), "[\"backendUrl\"]"); }, "is not a JSON object",
         configFile, false},
        {"a configuration that is not JSON",
         [](AppHome& h, const QString&) { writeFile(h.configPath(), "{\"backendUrl\": "); }, "is not valid JSON",
         configFile, false},
        {"a data folder that cannot be written",
         // A file where the folder would be: no one can create it, root included.
         [](AppHome& h, const QString&) { writeFile(h.dataHome() + "/app.tamrivel", "in the way"); },
         "app.tamrivel", [](const AppHome& h) { return h.appDataFolder(); }, false},
        {"a preferences file and its last good copy both damaged",
         [](AppHome& h, const QString&) {
             writeFile(preferencesPath(h), "{\"device_id\": ");
             writeFile(preferencesPath(h) + ".bak", "not JSON either");
         },
         "the last good copy", preferencesPath, true},
        {"a wrong passphrase",
         [](AppHome& h, const QString& backend) {
             runOnce(h);
             h.writeConfig(backend, kOtherPassphrase);
         },
         "the passphrase does not open it", databaseFile, true},
        {"a plain, unencrypted file at the database path",
         [](AppHome& h, const QString&) { writePlainDatabase(h.databasePath()); },
         "plain SQLite database, not an encrypted one", databaseFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppHome home(server.baseUrl());
        c.prepare(home, server.baseUrl());
        if (HasFatalFailure()) return;
        AppProcess app(home);
        ASSERT_TRUE(app.start());

        // The window, mapped on the X server, with the cause, the file and the log.
        ASSERT_TRUE(app.waitForState([&](const QJsonObject&) { return failureShown(app); }, 30000))
            << app.standardError().toStdString();
        const QString message = shownText(app, "startFailureMessage");
        EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
        EXPECT_FALSE(message.contains(kOtherPassphrase));
        EXPECT_EQ(shownText(app, "startFailureFile"), c.file(home));
        EXPECT_EQ(shownText(app, "startFailureLog"), c.logged ? home.logPath() : QString());
        EXPECT_EQ(runner::windowInfo(app.winId()).mapState, "IsViewable");
        EXPECT_FALSE(app.state().value("shell").toBool());

        // A person's click on its close button ends the program.
        ASSERT_TRUE(app.pointerClick("startFailureClose"));
        EXPECT_EQ(app.waitForExit(10000), 1);
        const QStringList lines = ownLines(app.standardError());
        ASSERT_EQ(lines.size(), 1) << app.standardError().toStdString();
        EXPECT_TRUE(lines[0].startsWith("tamrivel: start-up failed: ")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(c.says)) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains("no error occurred")) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains(kOtherPassphrase));
        if (c.logged) {
            const QString log = readTextFile(home.logPath());
            EXPECT_TRUE(log.contains("[ERROR] Start-up failed")) << log.toStdString();
            EXPECT_FALSE(log.contains(kOtherPassphrase));
        }
    }
}

// In both palettes, as the desktop asks for them; SIGTERM or the window manager's close
// end it with 1 as well, so an unattended run never hangs on the window.
TEST_F(StartupFailuresE2e, TheWindowFollowsThePlatformsBrightnessAndEndsOnSigtermOrClose) {
    struct Case {
        const char* palette;
        const char* scheme;
        bool bySignal;
    };
    for (const Case& c : {Case{"light", "--scheme=2", true}, Case{"dark", "--scheme=1", false}}) {
        SCOPED_TRACE(c.palette);
        runner::FakePortal portal({c.scheme});
        ASSERT_TRUE(portal.ready());
        AppHome home(server.baseUrl());
        writeFile(preferencesPath(home), "{\"device_id\": ");
        writeFile(preferencesPath(home) + ".bak", "not JSON either");
        AppProcess app(home);
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForState([&](const QJsonObject&) { return failureShown(app); }, 30000))
            << app.standardError().toStdString();
        EXPECT_EQ(app.state().value("isDark").toBool(), QString(c.palette) == "dark");
        const QString shot = artifactsDir() + "/start-failure-" + c.palette + ".png";
        EXPECT_TRUE(app.command(controlCommand("screenshot", {{"path", shot}})).value("ok").toBool());
        std::optional<int> code;
        if (c.bySignal) {
            app.terminate();
            code = app.waitForExit(10000);
        }
        // A close request right after the window was mapped can be lost on a bare X server.
        const QString winId = app.winId();
        for (int attempt = 0; attempt < 4 && !code; ++attempt) {
            ASSERT_TRUE(runner::sendCloseRequest(winId));
            code = app.waitForExit(2500);
        }
        EXPECT_EQ(code, 1);
        EXPECT_EQ(ownLines(app.standardError()).size(), 1) << app.standardError().toStdString();
    }
}

// Where no window can be shown, the start ends at once with its line.
TEST_F(StartupFailuresE2e, WithoutADisplayTheFailureEndsAtOnce) {
    AppHome home(server.baseUrl());
    writeFile(home.configPath(), "{\"backendUrl\": ");
    AppProcess app(home, {{"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.waitForExit(30000), 1);
    const QStringList lines = errorLines(app.standardError());
    ASSERT_EQ(lines.size(), 1) << app.standardError().toStdString();
    EXPECT_TRUE(lines[0].contains("is not valid JSON")) << lines[0].toStdString();
}

}  // namespace
}  // namespace tamrivel::test::app
