#pragma once

// The real program under test: the build's own `tamrivel` with its data/app.so, a
// private data folder, a configuration pointing at a devserver on loopback, and the
// app's test control socket (TAMRIVEL_TEST_CONTROL) to read the shell's state.

#include <QJsonObject>
#include <QLocalSocket>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <optional>
#include <functional>
#include <string>

#include "runner_e2e_support.h"

namespace tamrivel::test::app {

// A private home folder and a configuration file (backend and sync service at
// `backendUrl`, `passphrase` when given). The folder lives as long as the object.
class AppHome {
public:
    explicit AppHome(const QString& backendUrl = {});
    QString path() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
    QString configPath() const { return m_dir.path() + QStringLiteral("/config.json"); }
    QString runtimeDir() const { return m_dir.path() + QStringLiteral("/runtime"); }
    // The app's data folder (company / product beneath XDG_DATA_HOME).
    QString appDataFolder() const;
    QString databasePath() const;
    QString logPath() const;
    void writeConfig(const QString& backendUrl, const std::optional<QString>& passphrase = std::nullopt);
    QProcessEnvironment env() const;

private:
    QTemporaryDir m_dir;
};

class AppProcess {
public:
    explicit AppProcess(const AppHome& home, std::map<std::string, std::string> extraEnv = {});
    ~AppProcess();

    bool start();
    // A program started in a fresh data folder shows the first-run page first. Unless it
    // is kept, waiting for a state goes past that page as a returning user already has:
    // "Start foraging" with the default 25 minutes (a starter flower in the default
    // garden), so that tests of the shell begin in the shell.
    void keepOnboarding() { m_passOnboarding = false; }
    // One command to the control socket and its answer (empty on failure).
    QJsonObject command(const QJsonObject& command, int timeoutMs = 5000);
    QJsonObject state() { return command({{QStringLiteral("cmd"), QStringLiteral("state")}}); }
    // Waits until `check` holds for the state (polled); the last state seen. Goes past
    // the first-run page unless it is kept (see keepOnboarding).
    std::optional<QJsonObject> waitForState(const std::function<bool(const QJsonObject&)>& check,
                                            int timeoutMs = 20000);
    // Sends the window manager's close request until `done` holds: one right after the
    // window was mapped can be lost on a bare X server.
    bool closeWindowUntil(const std::function<bool(const QJsonObject&)>& done);
    // Clicks the named item until `check` holds: under load a click can land while the
    // screen is still settling and be lost. False when it never holds within timeoutMs.
    bool clickUntil(const QString& name, const std::function<bool(const QJsonObject&)>& check,
                    int timeoutMs = 20000);
    // The visible centre of the named item on the screen (from the control socket).
    std::optional<QPoint> screenCentre(const QString& name);
    // A pointer click through the X server at the named item's visible centre, as a
    // person's mouse gives it; false when the item cannot be seen.
    bool pointerClick(const QString& name);
    // Pointer clicks until `check` holds (a click under load can land while the screen
    // is still settling). False when it never holds within timeoutMs.
    bool pointerClickUntil(const QString& name, const std::function<bool(const QJsonObject&)>& check,
                           int timeoutMs = 20000);
    // The property of the named object, read over the control socket.
    QJsonValue property(const QString& name, const QString& property);
    void terminate() { m_process.terminate(); }  // SIGTERM
    void interrupt();                             // SIGINT, as Ctrl+C in a terminal
    void kill() { m_process.kill(); m_process.waitForFinished(5000); }
    qint64 pid() const { return m_process.processId(); }
    // The exit code after a normal exit; none on a time-out or a crash.
    std::optional<int> waitForExit(int timeoutMs = 15000);
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QString standardError();
    // The window's X id, from the state.
    QString winId();

private:
    const AppHome& m_home;
    std::map<std::string, std::string> m_extraEnv;
    QString m_socketPath;
    QTemporaryDir m_socketDir;
    QProcess m_process;
    QByteArray m_stderr;
    std::unique_ptr<QLocalSocket> m_socket;
    bool m_passOnboarding = true;
};

// The program of this build (build/<dir>/tamrivel).
QString programPath();

// The root view placed, the window visible and the shell built.
bool shellShown(const QJsonObject& state);
// A control command: {"cmd": name, ...args}.
QJsonObject controlCommand(const QString& name, QJsonObject args = {});
QString readTextFile(const QString& path);
// The non-empty lines of a program's standard error.
QStringList errorLines(const QString& standardError);
// "focusCount" in the app's preferences file; none when it is not there.
std::optional<qint64> storedFocusCount(const AppHome& home);

// Owns the X11 system-tray selection for the life of the object, so that Qt sees a
// tray on the Xvfb display (no icon is ever drawn).
class FakeTrayManager {
public:
    FakeTrayManager();
    ~FakeTrayManager();
    bool active() const { return m_active; }

private:
    void* m_connection = nullptr;
    unsigned m_window = 0;
    bool m_active = false;
};

// Runs an SQL query against the encrypted database with the tamrivel-db tool.
// (the passphrase from the configuration file at `configPath`).
QString queryDatabase(const QString& databasePath, const QString& sql, const QString& configPath);

}  // namespace tamrivel::test::app
