#include "devserver_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

#include "harness/test_env.h"

namespace tamrivel::test {

QString DevServerProcess::publishableKey() {
    return QStringLiteral("tamrivel-devserver-publishable-key");
}

QString DevServerProcess::programPath() {
    const QString env = qEnvironmentVariable("TAMRIVEL_DEVSERVER");
    if (!env.isEmpty()) return env;
    return buildDir() + QStringLiteral("/bin/tamrivel-devserver");
}

bool DevServerProcess::available() {
    return QFileInfo(programPath()).isExecutable();
}

DevServerProcess::DevServerProcess(QStringList extraArgs)
    : m_process(std::make_unique<QProcess>()) {
    if (!m_data.isValid()) throw std::runtime_error("cannot create the devserver's data folder");
    m_process->setProgram(programPath());
    m_process->setArguments(QStringList{"--port", "0", "--data", m_data.path()} + extraArgs);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    // The server ends with the test program, also when the program never destroys this
    // object (a server kept for the whole program) or is killed at a time-out.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start();
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error("devserver did not start: " +
                                 m_process->errorString().toStdString());

    static const QRegularExpression listening(
        QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)\\s*$"));
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (!m_process->canReadLine() &&
            !m_process->waitForReadyRead(int(deadline.remainingTime())))
            break;
        if (!m_process->canReadLine()) continue;
        const QString line = QString::fromUtf8(m_process->readLine());
        const auto match = listening.match(line);
        if (!match.hasMatch())
            throw std::runtime_error("devserver's first line is not the listening line: " +
                                     line.toStdString());
        m_port = match.captured(1).toInt();
        break;
    }
    if (m_port == 0) {
        const QByteArray err = m_process->readAllStandardError();
        throw std::runtime_error("devserver did not report its port: " + err.toStdString());
    }
    // Later output is not read; keep the pipe from filling up.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(),
                     [p = m_process.get()] { p->readAllStandardOutput(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                     [p = m_process.get()] { p->readAllStandardError(); });
}

DevServerProcess::~DevServerProcess() {
    if (m_process->state() == QProcess::NotRunning) return;
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString DevServerProcess::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

DevServerProcess::Reply DevServerProcess::request(
    const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
    const QList<QPair<QByteArray, QByteArray>>& headers) {
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(baseUrl() + pathAndQuery));
    req.setRawHeader("apikey", publishableKey().toUtf8());
    if (!body.isEmpty()) req.setRawHeader("Content-Type", "application/json");
    for (const auto& [name, value] : headers) req.setRawHeader(name, value);
    QNetworkReply* reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    Reply out;
    if (reply->isFinished()) {
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
    }
    reply->abort();
    delete reply;
    return out;
}

namespace {
QJsonDocument checked(const DevServerProcess::Reply& r, const QString& what) {
    if (r.status < 200 || r.status > 299)
        throw std::runtime_error(QStringLiteral("%1 answered %2: %3")
                                     .arg(what)
                                     .arg(r.status)
                                     .arg(QString::fromUtf8(r.body))
                                     .toStdString());
    return QJsonDocument::fromJson(r.body);
}
}  // namespace

QJsonDocument DevServerProcess::devGet(const QString& pathAndQuery) {
    return checked(request("GET", pathAndQuery), pathAndQuery);
}

QJsonDocument DevServerProcess::devPost(const QString& path, const QJsonObject& body) {
    return checked(request("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact)), path);
}

QString DevServerProcess::lastCode(const QString& email) {
    const QJsonArray mails = devGet(QStringLiteral("/__dev/outbox?email=") +
                                    QString::fromLatin1(QUrl::toPercentEncoding(email)))
                                 .array();
    if (mails.isEmpty()) return {};
    return mails.last().toObject().value(QStringLiteral("code")).toString();
}

void DevServerProcess::addFault(const QJsonObject& fault) {
    devPost(QStringLiteral("/__dev/faults"), fault);
}

void DevServerProcess::clearFaults() {
    checked(request("DELETE", QStringLiteral("/__dev/faults")), "faults");
}

}  // namespace tamrivel::test
