#pragma once

// Helpers of the runner's end-to-end tests: start the real program from a test layout
// with exact argument bytes, read the fixture app's event log, and look at its window
// on the X server with xwininfo and xprop.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tamrivel::test::runner {

// The program inside the named test layout (build/test-layouts/<name>/tamrivel).
QString layoutProgram(const QString& layout);

// Runs `until` while spinning the Qt event loop, every 20 ms, for at most `timeoutMs`.
bool waitUntil(const std::function<bool()>& until, int timeoutMs = 10000);

class RunnerProcess {
public:
    RunnerProcess() = default;
    ~RunnerProcess();  // kills the program if it still runs
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    // Starts `program` with exactly these argument bytes (after argv[0]) and the test's
    // environment plus `env` (an empty value removes the variable). Standard error goes
    // to a file.
    bool start(const QString& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& env = {});
    // Waits for the program's end; its exit code, or nothing on a time-out or a signal.
    std::optional<int> waitForExit(int timeoutMs = 10000);
    bool running();
    QString standardError() const;
    // Lines of standard error that the program itself wrote ("tamrivel: ...").
    QStringList runnerErrorLines() const;

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    QTemporaryDir m_dir;
};

// The JSON lines the fixture app wrote to its log.
QList<QJsonObject> readEvents(const QString& logFile);
// The first event named `name` (and matching `match`, when given), waiting for it.
std::optional<QJsonObject> waitForEvent(const QString& logFile, const QString& name,
                                        const std::function<bool(const QJsonObject&)>& match = {},
                                        int timeoutMs = 10000);

struct WindowInfo {
    bool exists = false;
    int x = 0, y = 0, width = 0, height = 0;  // absolute, device pixels
    QString mapState;                         // IsUnMapped, IsUnviewable, IsViewable
};
WindowInfo windowInfo(const QString& winId);
// The text of an X property of the window as xprop prints it, e.g. `"dark"`.
QString windowProperty(const QString& winId, const QString& property);
// Sends the window manager's close request (WM_DELETE_WINDOW) to the window.
bool sendCloseRequest(const QString& winId);

// The stand-in settings portal (TAMRIVEL_FAKE_PORTAL) on the session bus, telling the
// desktop's light/dark preference: "--scheme=1" dark, "--scheme=2" light; command()
// sends it a line such as "scheme 2". Stopped with the object.
class FakePortal {
public:
    explicit FakePortal(const QStringList& arguments);
    ~FakePortal() { stop(); }
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    bool ready() const { return m_ready; }
    bool command(const QByteArray& line);
    void stop();

private:
    bool expectLine(const QByteArray& expected);
    QProcess m_process;
    bool m_ready = false;
};

}  // namespace tamrivel::test::runner
