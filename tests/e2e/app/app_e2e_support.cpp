#include "app_e2e_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <xcb/xcb.h>

#include <csignal>
#include <sys/types.h>

#include "harness/pointer.h"
#include "harness/test_env.h"

namespace tamrivel::test::app {

QString programPath() { return buildDir() + QStringLiteral("/tamrivel"); }

bool shellShown(const QJsonObject& s) {
    return s.value(QStringLiteral("rootPlaced")).toBool() && s.value(QStringLiteral("windowVisible")).toBool() &&
           s.value(QStringLiteral("shell")).toBool();
}

QJsonObject controlCommand(const QString& name, QJsonObject args) {
    args.insert(QStringLiteral("cmd"), name);
    return args;
}

QString readTextFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList errorLines(const QString& standardError) {
    QStringList lines;
    for (const QString& line : standardError.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines << line;
    return lines;
}

std::optional<qint64> storedFocusCount(const AppHome& home) {
    const QJsonObject prefs =
        QJsonDocument::fromJson(readTextFile(home.appDataFolder() + QStringLiteral("/preferences.json")).toUtf8())
            .object();
    const QJsonValue value =
        prefs.value(QStringLiteral("values")).toObject().value(QStringLiteral("focusCount")).toObject().value(QStringLiteral("value"));
    if (value.isUndefined()) return std::nullopt;
    return value.toVariant().toLongLong();
}

AppHome::AppHome(const QString& backendUrl) {
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
    QDir().mkpath(runtimeDir());
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    writeConfig(backendUrl);
}

QString AppHome::appDataFolder() const { return dataHome() + QStringLiteral("/app.tamrivel/tamrivel"); }
QString AppHome::databasePath() const { return appDataFolder() + QStringLiteral("/tamrivel-sync.db"); }
QString AppHome::logPath() const { return appDataFolder() + QStringLiteral("/logs/latest.log"); }

void AppHome::writeConfig(const QString& backendUrl, const std::optional<QString>& passphrase) {
    QJsonObject config{{QStringLiteral("companyName"), QStringLiteral("app.tamrivel")}};
    if (!backendUrl.isEmpty()) {
        config[QStringLiteral("backendUrl")] = backendUrl;
        config[QStringLiteral("backendPublishableKey")] = QStringLiteral("tamrivel-devserver-publishable-key");
        config[QStringLiteral("syncEndpoint")] = backendUrl;
    }
    if (passphrase) config[QStringLiteral("databasePassphrase")] = *passphrase;
    QFile file(configPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QJsonDocument(config).toJson());
}

QProcessEnvironment AppHome::env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("TAMRIVEL_CONFIG"), configPath());
    // A desktop session's own runtime folder (the single-instance lock lives there).
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

AppProcess::AppProcess(const AppHome& home, std::map<std::string, std::string> extraEnv)
    : m_home(home), m_extraEnv(std::move(extraEnv)) {
    m_socketPath = m_socketDir.path() + QStringLiteral("/control");
}

AppProcess::~AppProcess() {
    m_socket.reset();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool AppProcess::start() {
    QProcessEnvironment env = m_home.env();
    env.insert(QStringLiteral("TAMRIVEL_TEST_CONTROL"), m_socketPath);
    for (const auto& [key, value] : m_extraEnv) {
        if (value.empty())
            env.remove(QString::fromStdString(key));
        else
            env.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(programPath(), {});
    return m_process.waitForStarted(5000);
}

QJsonObject AppProcess::command(const QJsonObject& command, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState) {
        m_socket = std::make_unique<QLocalSocket>();
        while (timer.elapsed() < timeoutMs) {
            m_socket->connectToServer(m_socketPath);
            if (m_socket->waitForConnected(200)) break;
            if (m_process.state() == QProcess::NotRunning) return {};
            QThread::msleep(50);
        }
        if (m_socket->state() != QLocalSocket::ConnectedState) return {};
    }
    m_socket->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_socket->flush();
    while (!m_socket->canReadLine() && timer.elapsed() < timeoutMs)
        if (!m_socket->waitForReadyRead(100) && m_socket->state() != QLocalSocket::ConnectedState) return {};
    if (!m_socket->canReadLine()) return {};
    return QJsonDocument::fromJson(m_socket->readLine()).object();
}

std::optional<QJsonObject> AppProcess::waitForState(const std::function<bool(const QJsonObject&)>& check,
                                                    int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer sincePass;
    while (timer.elapsed() < timeoutMs) {
        const QJsonObject s = state();
        if (!s.isEmpty() && check(s)) return s;
        if (m_process.state() == QProcess::NotRunning) return std::nullopt;
        // Once a second at most: a click while the page still settles can be lost.
        if (m_passOnboarding && s.value(QStringLiteral("onboarding")).toBool() &&
            (!sincePass.isValid() || sincePass.elapsed() > 1000)) {
            command({{QStringLiteral("cmd"), QStringLiteral("click")}, {QStringLiteral("name"), QStringLiteral("onboardingStart")}});
            sincePass.start();
        }
        QThread::msleep(50);
    }
    return std::nullopt;
}

bool AppProcess::clickUntil(const QString& name, const std::function<bool(const QJsonObject&)>& check,
                            int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        command({{QStringLiteral("cmd"), QStringLiteral("click")}, {QStringLiteral("name"), name}});
        if (waitForState(check, 2000)) return true;
        if (m_process.state() == QProcess::NotRunning) return false;
    }
    return false;
}

std::optional<QPoint> AppProcess::screenCentre(const QString& name) {
    const QJsonObject reply = command({{QStringLiteral("cmd"), QStringLiteral("geometry")}, {QStringLiteral("name"), name}});
    if (!reply.value(QStringLiteral("ok")).toBool()) return std::nullopt;
    return QPoint(reply.value(QStringLiteral("x")).toInt(), reply.value(QStringLiteral("y")).toInt());
}

bool AppProcess::pointerClick(const QString& name) {
    const std::optional<QPoint> at = screenCentre(name);
    return at && clickOnScreen(*at);
}

bool AppProcess::pointerClickUntil(const QString& name, const std::function<bool(const QJsonObject&)>& check,
                                   int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        pointerClick(name);
        if (waitForState(check, 2000)) return true;
        if (m_process.state() == QProcess::NotRunning) return false;
    }
    return false;
}

bool AppProcess::closeWindowUntil(const std::function<bool(const QJsonObject&)>& done) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!runner::sendCloseRequest(winId())) return false;
        if (waitForState(done, 2500)) return true;
        if (!running()) return false;
    }
    return false;
}

QJsonValue AppProcess::property(const QString& name, const QString& property) {
    return command({{QStringLiteral("cmd"), QStringLiteral("find")},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("property"), property}})
        .value(QStringLiteral("value"));
}

void AppProcess::interrupt() {
    if (m_process.processId() > 0) ::kill(pid_t(m_process.processId()), SIGINT);
}

std::optional<int> AppProcess::waitForExit(int timeoutMs) {
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs)) return std::nullopt;
    m_stderr += m_process.readAllStandardError();
    if (m_process.exitStatus() != QProcess::NormalExit) return std::nullopt;
    return m_process.exitCode();
}

QString AppProcess::standardError() {
    m_stderr += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_stderr);
}

QString AppProcess::winId() { return state().value(QStringLiteral("winId")).toString(); }

FakeTrayManager::FakeTrayManager() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) return;
    m_connection = connection;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;
    m_window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.c_str()), nullptr);
    if (!atom) return;
    xcb_set_selection_owner(connection, m_window, atom->atom, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    m_active = owner && owner->owner == m_window;
    free(owner);
    free(atom);
    xcb_flush(connection);
}

FakeTrayManager::~FakeTrayManager() {
    if (m_connection) xcb_disconnect(static_cast<xcb_connection_t*>(m_connection));
}

QString queryDatabase(const QString& databasePath, const QString& sql, const QString& configPath) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIVEL_CONFIG"), configPath);
    tool.setProcessEnvironment(env);
    tool.start(buildDir() + QStringLiteral("/tamrivel-db"), {databasePath, sql});
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0)
        return QStringLiteral("error: ") + QString::fromLocal8Bit(tool.readAllStandardError());
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

}  // namespace tamrivel::test::app
