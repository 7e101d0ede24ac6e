#include "runner_e2e_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "harness/test_env.h"

extern char** environ;

namespace tamrivel::test::runner {

QString layoutProgram(const QString& layout) {
    return QDir(buildDir()).filePath(QStringLiteral("test-layouts/%1/tamrivel").arg(layout));
}

bool waitUntil(const std::function<bool()>& until, int timeoutMs) {
    for (int waited = 0;; waited += 20) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (until()) return true;
        if (waited >= timeoutMs) return false;
        QThread::msleep(20);
    }
}

RunnerProcess::~RunnerProcess() {
    if (m_pid > 0 && !m_status) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool RunnerProcess::start(const QString& program, const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const auto eq = text.find('=');
        if (eq != std::string::npos) environment[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [key, value] : env) {
        if (value.empty()) environment.erase(key);
        else environment[key] = value;
    }
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : environment) envStrings.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    const std::string path = QFile::encodeName(program).toStdString();
    std::vector<std::string> argStrings{path};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::string errPath = QFile::encodeName(m_dir.filePath("stderr")).toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int rc = ::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) m_pid = -1;
    return rc == 0;
}

bool RunnerProcess::running() {
    if (m_pid <= 0 || m_status) return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = status;
        return false;
    }
    return true;
}

std::optional<int> RunnerProcess::waitForExit(int timeoutMs) {
    if (!waitUntil([this] { return !running(); }, timeoutMs) || !m_status) return std::nullopt;
    if (!WIFEXITED(*m_status)) return std::nullopt;
    return WEXITSTATUS(*m_status);
}

QString RunnerProcess::standardError() const {
    QFile file(m_dir.filePath("stderr"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QStringList RunnerProcess::runnerErrorLines() const {
    QStringList result;
    for (const QString& line : standardError().split('\n'))
        if (line.startsWith(QLatin1String("tamrivel: "))) result.append(line);
    return result;
}

QList<QJsonObject> readEvents(const QString& logFile) {
    QList<QJsonObject> events;
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly)) return events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject()) events.append(doc.object());
    }
    return events;
}

std::optional<QJsonObject> waitForEvent(const QString& logFile, const QString& name,
                                        const std::function<bool(const QJsonObject&)>& match, int timeoutMs) {
    std::optional<QJsonObject> found;
    waitUntil(
        [&] {
            for (const QJsonObject& event : readEvents(logFile))
                if (event.value("event").toString() == name && (!match || match(event))) {
                    found = event;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

namespace {
QString runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

int field(const QString& text, const QString& label) {
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral(":\\s+(-?\\d+)"));
    const auto match = re.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
}  // namespace

WindowInfo windowInfo(const QString& winId) {
    int exitCode = 0;
    const QString text = runTool("xwininfo", {"-id", winId}, &exitCode);
    WindowInfo info;
    if (exitCode != 0 || text.isEmpty()) return info;
    info.exists = true;
    info.x = field(text, "Absolute upper-left X");
    info.y = field(text, "Absolute upper-left Y");
    info.width = field(text, "Width");
    info.height = field(text, "Height");
    const auto state = QRegularExpression("Map State:\\s+(\\w+)").match(text);
    info.mapState = state.captured(1);
    return info;
}

QString windowProperty(const QString& winId, const QString& property) {
    const QString text = runTool("xprop", {"-id", winId, property}).trimmed();
    // "NAME(UTF8_STRING) = "dark"" or "NAME:  not found."
    const int eq = text.indexOf(QLatin1String(" = "));
    return eq < 0 ? QString() : text.mid(eq + 3);
}

bool sendCloseRequest(const QString& winId) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    auto atom = [connection](const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(reply);
        return result;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = winId.toUInt();
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    xcb_disconnect(connection);
    return true;
}

FakePortal::FakePortal(const QStringList& arguments) {
    m_process.setProgram(qEnvironmentVariable("TAMRIVEL_FAKE_PORTAL"));
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    m_ready = expectLine("ready");
}

bool FakePortal::command(const QByteArray& line) {
    m_process.write(line + '\n');
    return expectLine("ok");
}

void FakePortal::stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) m_process.kill();
    m_process.waitForFinished(1000);
}

bool FakePortal::expectLine(const QByteArray& expected) {
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(5000)) return false;
    return m_process.readLine().trimmed() == expected;
}

}  // namespace tamrivel::test::runner
