// The real program under Xvfb with the stand-in server (sign-ups wait for the e-mailed
// code) and a real Secret Service on the session's bus: a guest completes a first
// session, takes the first-harvest prompt's "Sign in to keep it", registers, receives
// the code from the stand-in's outbox, signs in with it, is signed in on the Profile
// tab, and after a restart is still signed in, the session read from the keyring and
// in no file of the data folder. The guest's garden and session are the account's
// (read through tamrivel-db). And a first sign-in whose move of the device's rows the
// database refuses: the rows move at the next start. Clicks go through the X server at
// the control's visible centre; typing goes to the focused field.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

#include "app_e2e_support.h"
#include "devserver_process.h"
#include "harness/test_env.h"
#include "x_pointer.h"

namespace tamrivel::test::app {
namespace {

QJsonObject cmd(const QString& name, QJsonObject args = {}) {
    args.insert(QStringLiteral("cmd"), name);
    return args;
}

bool shown(const QJsonObject& s) {
    return s.value("rootPlaced").toBool() && s.value("windowVisible").toBool() && s.value("shell").toBool();
}

// gnome-keyring on the session bus this test runs on, unlocked, with its files in a
// folder of its own.
class SecretServiceDaemon {
public:
    SecretServiceDaemon() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.path() + "/data");
        env.insert("XDG_RUNTIME_DIR", m_home.path());
        env.remove("DISPLAY");  // nothing may ask the user
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
        if (!m_daemon.waitForStarted(5000)) return;
        m_daemon.write("e2e-keyring-password");
        // No event loop runs here: the password is written out before the pipe closes.
        m_daemon.waitForBytesWritten(3000);
        m_daemon.closeWriteChannel();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000 && !m_running) {
            QProcess probe;
            probe.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
            probe.waitForFinished(3000);
            m_running = probe.readAllStandardOutput().contains("boolean true");
            if (!m_running) QThread::msleep(100);
        }
    }
    ~SecretServiceDaemon() {
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
    bool running() const { return m_running; }

private:
    QTemporaryDir m_home;
    QProcess m_daemon;
    bool m_running = false;
};

class AccountApp : public ::testing::Test {
protected:
    // Brings the named control into sight with the wheel and clicks it through the X server.
    void press(AppProcess& app, const QString& name) {
        QJsonObject found;
        for (int turn = 0; turn < 40; ++turn) {
            found = app.command(cmd("find", {{"name", name}}));
            if (found.value("inSight").toBool() || !found.value("visible").toBool()) break;
            const QJsonObject window = app.command(cmd("find", {{"name", "authScroller"}}));
            const bool below = found.value("itemScreenY").toInt() > window.value("screenY").toInt();
            pointer.wheel({window.value("screenX").toInt(), window.value("screenY").toInt()}, below);
            QThread::msleep(120);
        }
        ASSERT_TRUE(found.value("inSight").toBool()) << name.toStdString() << ": " << QJsonDocument(found).toJson().toStdString();
        ASSERT_TRUE(found.value("enabled").toBool()) << name.toStdString();
        pointer.click({found.value("screenX").toInt(), found.value("screenY").toInt()});
    }
    void type(AppProcess& app, const QString& field, const QString& text) {
        press(app, field);
        ASSERT_TRUE(waitFor(app, [&] {
            return app.command(cmd("find", {{"name", field}, {"property", "activeFocus"}})).value("value").toBool();
        })) << field.toStdString();
        ASSERT_TRUE(app.command(cmd("type", {{"text", text}})).value("ok").toBool());
        ASSERT_TRUE(waitFor(app, [&] {
            return app.command(cmd("find", {{"name", field}})).value("text").toString() == text;
        })) << field.toStdString();
    }
    bool waitFor(AppProcess& app, const std::function<bool()>& check, int timeoutMs = 20000) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (check()) return true;
            if (!app.running()) return false;
            QThread::msleep(50);
        }
        return false;
    }
    bool inSight(AppProcess& app, const QString& name) {
        return app.command(cmd("find", {{"name", name}})).value("visible").toBool();
    }
    QString sql(const QString& statement) { return queryDatabase(home.databasePath(), statement, home.configPath()); }
    // A first start makes the device's default garden and settings; its user id.
    void firstStart(QString* deviceId) {
        AppProcess app(home);
        ASSERT_TRUE(app.start());
        const auto s = app.waitForState(shown);
        ASSERT_TRUE(s) << app.standardError().toStdString();
        *deviceId = s->value("userId").toString();
        app.terminate();
        ASSERT_EQ(app.waitForExit(), 0);
    }
    // A start that finds `account` (`email`) signed in; the program quits with 0.
    void startSignedIn(const QString& account, const QString& email) {
        AppProcess again(home);
        ASSERT_TRUE(again.start());
        const auto s = again.waitForState(shown);
        ASSERT_TRUE(s) << again.standardError().toStdString();
        EXPECT_TRUE(s->value("hasAccount").toBool());
        EXPECT_EQ(s->value("userId").toString(), account);
        EXPECT_EQ(s->value("email").toString(), email);
        again.terminate();
        EXPECT_EQ(again.waitForExit(), 0);
    }
    // On the sign-in page: code mode, the address, the code from the stand-in's outbox.
    // The state once signed in and off the sign-in page; empty when that never came.
    void signInByCode(AppProcess& app, const QString& email, QJsonObject* signedIn) {
        press(app, "loginModeSwitch");
        type(app, "loginEmailField", email);
        press(app, "authSubmit");
        ASSERT_TRUE(waitFor(app, [&] { return inSight(app, "loginCodeField"); }));
        const QString code = server.lastCode(email);
        ASSERT_EQ(code.size(), 8);
        type(app, "loginCodeField", code);
        press(app, "authSubmit");
        const auto state = app.waitForState([&](const QJsonObject& st) {
            return st.value("hasAccount").toBool() && st.value("topPage").toString() != "loginPage";
        });
        ASSERT_TRUE(state) << QJsonDocument(app.state()).toJson().toStdString();
        *signedIn = *state;
    }

    DevServerProcess server{{"--email-interval", "0", "--confirm-email"}};
    AppHome home{server.baseUrl()};
    XPointer pointer;
};

TEST_F(AccountApp, AGuestRegistersSignsInByCodeAndStaysSignedInAcrossARestart) {
    ASSERT_TRUE(pointer.ok()) << "no X display";
    SecretServiceDaemon keyring;
    ASSERT_TRUE(keyring.running()) << "gnome-keyring-daemon did not take the Secret Service's name";
    const QString email = QStringLiteral("e2e%1@example.test").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("Pw-e2e-%1-secret").arg(QCoreApplication::applicationPid());

    // A first start, then a one-minute focus.
    QString deviceId;
    firstStart(&deviceId);
    ASSERT_FALSE(deviceId.isEmpty());
    sql("UPDATE timer_settings SET value = '1' WHERE key = 'work_minutes'");
    ASSERT_EQ(sql("SELECT value FROM timer_settings WHERE key = 'work_minutes'"), "1");

    QString account;
    {
        // Ten times real time: the minute takes six seconds.
        AppProcess app(home, {{"TAMRIVEL_TEST_TIME_SCALE", "10"}});
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForState(shown)) << app.standardError().toStdString();
        ASSERT_TRUE(waitFor(app, [&] { return inSight(app, "startButton"); }));
        press(app, "startButton");
        ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return st.value("topPage").toString() == "focusSessionPage"; }));

        // The first drop of honey: the invitation.
        ASSERT_TRUE(waitFor(app, [&] { return inSight(app, "firstHarvestDialog"); }, 60000))
            << QJsonDocument(app.state()).toJson().toStdString();
        QThread::msleep(400);  // it has faded in
        press(app, "firstHarvestSignIn");
        ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return st.value("topPage").toString() == "loginPage"; }));

        // Registration: the server waits for the e-mailed code.
        QThread::msleep(400);
        press(app, "loginRegister");
        ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return st.value("topPage").toString() == "registerPage"; }));
        QThread::msleep(400);
        type(app, "registerNameField", "Eve");
        type(app, "registerEmailField", email);
        type(app, "registerPasswordField", password);
        type(app, "registerConfirmField", password);
        press(app, "authSubmit");
        ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return st.value("topPage").toString() == "loginPage"; }))
            << QJsonDocument(app.state()).toJson().toStdString();
        EXPECT_FALSE(app.state().value("hasAccount").toBool());
        EXPECT_FALSE(server.lastCode(email).isEmpty());

        // Sign-in with a code from the outbox.
        QThread::msleep(400);
        QJsonObject signedIn;
        signInByCode(app, email, &signedIn);
        ASSERT_FALSE(signedIn.isEmpty());
        account = signedIn.value("userId").toString();
        EXPECT_NE(account, deviceId);
        EXPECT_EQ(signedIn.value("email").toString(), email);
        // The Profile tab is the account's (no profile page exists yet: read through the
        // shell's tab keys).
        EXPECT_TRUE(signedIn.value("tabKeys").toArray().contains(QJsonValue("profile-" + account)))
            << QJsonDocument(signedIn).toJson().toStdString();
        app.terminate();
        ASSERT_EQ(app.waitForExit(), 0);
    }

    // The guest's garden and session are the account's now.
    EXPECT_EQ(sql("SELECT count(*) FROM gardens WHERE user_id = '" + deviceId + "'"), "0");
    EXPECT_EQ(sql("SELECT count(*) FROM gardens WHERE user_id = '" + account + "' AND is_default = 1"), "1");
    EXPECT_EQ(sql("SELECT count(*) FROM focus_sessions WHERE user_id = '" + account + "' AND is_completed = 1"), "1");

    // The session is in the keyring, in no file of the data folder.
    QFile log(home.logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("No Secret Service answers"));
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray content = file.readAll();
        EXPECT_FALSE(content.contains("refresh_token")) << file.fileName().toStdString();
        EXPECT_FALSE(content.contains("-auth-token")) << file.fileName().toStdString();
    }

    // A restart: still signed in, as the same account.
    startSignedIn(account, email);
}

// The database refuses to move rows to another owner (as a full disk would).
const char* const kClaimFault =
    "CREATE TRIGGER e2e_claim_fault BEFORE UPDATE OF user_id ON gardens "
    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END";

// An entry of the preferences file; none when it is not there.
std::optional<QString> preference(const AppHome& home, const QString& key) {
    const QJsonObject prefs =
        QJsonDocument::fromJson(readTextFile(home.appDataFolder() + QStringLiteral("/preferences.json")).toUtf8())
            .object();
    const QJsonValue value = prefs.value("values").toObject().value(key).toObject().value("value");
    if (value.isUndefined()) return std::nullopt;
    return value.toString();
}

// No keyring on this bus: the session stays in the preferences file. The first sign-in
// (by code) meets a database that refuses the move of the device's rows: the user is
// signed in all the same and told so, the rows stay the device's. The next start, the
// database willing again, moves them to the account before the shell shows.
TEST_F(AccountApp, ASignInWhoseMoveOfTheDeviceRowsFailedMovesThemAtTheNextStart) {
    ASSERT_TRUE(pointer.ok()) << "no X display";
    const QString email = QStringLiteral("e2e-deferred%1@example.test").arg(QCoreApplication::applicationPid());

    QString deviceId;
    firstStart(&deviceId);
    ASSERT_FALSE(deviceId.isEmpty());
    const QString deviceGardens = "SELECT count(*) FROM gardens WHERE user_id = '" + deviceId + "'";
    ASSERT_EQ(sql(deviceGardens).toStdString(), "1");
    ASSERT_EQ(sql(QString::fromLatin1(kClaimFault)).toStdString(), "");

    QString account;
    {
        AppProcess app(home);
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(app.waitForState(shown)) << app.standardError().toStdString();
        // Where the Profile tab's sign-in button will lead.
        app.command(cmd("openLogin"));
        ASSERT_TRUE(app.waitForState([](const QJsonObject& st) { return st.value("topPage").toString() == "loginPage"; }));
        QThread::msleep(400);  // the page has come in
        QJsonObject signedIn;
        signInByCode(app, email, &signedIn);
        ASSERT_FALSE(signedIn.isEmpty());
        account = signedIn.value("userId").toString();
        EXPECT_NE(account, deviceId);
        EXPECT_TRUE(waitFor(app, [&] {
            return app.command(cmd("find", {{"name", "noticeText"}})).value("text").toString() ==
                   "You're signed in, but this device's data couldn't be moved to your account yet. It will be moved "
                   "the next time the app starts.";
        })) << QJsonDocument(app.command(cmd("find", {{"name", "noticeText"}}))).toJson().toStdString();
        app.terminate();
        ASSERT_EQ(app.waitForExit(), 0);
    }
    EXPECT_EQ(sql(deviceGardens).toStdString(), "1");
    EXPECT_EQ(sql("SELECT count(*) FROM gardens WHERE user_id = '" + account + "'").toStdString(), "0");
    EXPECT_EQ(preference(home, "deferred_claim_account").value_or("(none)").toStdString(), account.toStdString());
    EXPECT_TRUE(readTextFile(home.logPath()).contains("Moving this device's data to the account failed"));

    // The next start, the database willing again.
    ASSERT_EQ(sql("DROP TRIGGER e2e_claim_fault").toStdString(), "");
    startSignedIn(account, email);
    EXPECT_EQ(sql(deviceGardens).toStdString(), "0");
    EXPECT_EQ(sql("SELECT count(*) FROM gardens WHERE user_id = '" + account + "' AND is_default = 1").toStdString(),
              "1");
    EXPECT_EQ(preference(home, "deferred_claim_account").value_or("(none)").toStdString(), "(none)");
    EXPECT_TRUE(readTextFile(home.logPath()).contains("rows of this device to the account"));
}

}  // namespace
}  // namespace tamrivel::test::app
