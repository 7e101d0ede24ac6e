#include "devserver_process.h"

#include "harness/test_env.h"

#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace tamrivel::test {

QJsonValue Reply::json() const {
    QJsonDocument doc = QJsonDocument::fromJson("[" + QByteArray::fromStdString(body) + "]");
    return doc.array().isEmpty() ? QJsonValue() : doc.array().at(0);
}

std::string Reply::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (QString::fromStdString(k).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

std::string Reply::code() const {
    const QJsonObject o = obj();
    if (o.value("code").isString())
        return o.value("code").toString().toStdString();
    return o.value("error_code").toString().toStdString();
}

DevServerProcess::DevServerProcess(QStringList args, const QString& dataDir) : m_process(std::make_unique<QProcess>()) {
    m_dataDir = dataDir.isEmpty() ? m_tmp.path() + "/data" : dataDir;
    if (!args.contains("--data"))
        args << "--data" << m_dataDir;
    if (!args.contains("--email-interval"))
        args << "--email-interval" << "0";
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server ends with the test program, also one killed at a time-out.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(buildDir() + "/bin/tamrivel-devserver", args);
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error("devserver did not start");
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(10000))
            throw std::runtime_error("devserver printed no address");
    }
    const QString line = QString::fromUtf8(m_process->readLine()).trimmed();
    if (!line.startsWith("listening on 127.0.0.1:"))
        throw std::runtime_error("unexpected first line: " + line.toStdString());
    m_port = line.section(':', -1).toInt();
}

DevServerProcess::~DevServerProcess() {
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000))
            m_process->kill();
        m_process->waitForFinished(5000);
    }
}

Reply DevServerProcess::send(const std::string& method, const std::string& path, const std::string& body,
                             httplib::Headers headers, bool withKey) const {
    httplib::Client cli("127.0.0.1", m_port);
    cli.set_read_timeout(20, 0);
    cli.set_keep_alive(false);
    if (withKey)
        headers.emplace("apikey", kAnonKey);
    const std::string type = "application/json";
    httplib::Result r = method == "GET"      ? cli.Get(path, headers)
                        : method == "POST"   ? cli.Post(path, headers, body, type)
                        : method == "PUT"    ? cli.Put(path, headers, body, type)
                        : method == "PATCH"  ? cli.Patch(path, headers, body, type)
                        : method == "DELETE" ? cli.Delete(path, headers, body, type)
                                             : throw std::invalid_argument(method);
    Reply reply;
    reply.error = r.error();
    if (r) {
        reply.status = r->status;
        reply.body = r->body;
        reply.headers = r->headers;
    }
    return reply;
}

Reply DevServerProcess::post(const std::string& path, const QJsonValue& body, httplib::Headers headers) const {
    return send("POST", path, json(body), std::move(headers));
}

QJsonObject DevServerProcess::signUp(const std::string& email, const std::string& password, const std::string& name) const {
    Reply r = post("/auth/v1/signup", QJsonObject{{"email", QString::fromStdString(email)},
                                                 {"password", QString::fromStdString(password)},
                                                 {"data", QJsonObject{{"display_name", QString::fromStdString(name)}}}});
    EXPECT_EQ(r.status, 200) << r.body;
    return r.obj();
}

QJsonObject DevServerProcess::signIn(const std::string& email, const std::string& password) const {
    Reply r = post("/auth/v1/token?grant_type=password",
                   QJsonObject{{"email", QString::fromStdString(email)}, {"password", QString::fromStdString(password)}});
    EXPECT_EQ(r.status, 200) << r.body;
    return r.obj();
}

QJsonArray DevServerProcess::outbox(const std::string& email) const {
    return send("GET", "/__dev/outbox?email=" + urlEncode(email), {}, {}, false).json().toArray();
}

std::string DevServerProcess::lastCode(const std::string& email) const {
    const QJsonArray mails = outbox(email);
    return mails.isEmpty() ? std::string() : mails.last().toObject().value("code").toString().toStdString();
}

httplib::Headers bearer(const QJsonObject& session) {
    return {{"Authorization", "Bearer " + session.value("access_token").toString().toStdString()}};
}

std::string json(const QJsonValue& v) {
    QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2).toStdString();
}

QJsonObject jwtClaims(const std::string& token) {
    const QList<QByteArray> parts = QByteArray::fromStdString(token).split('.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding |
                                                                         QByteArray::OmitTrailingEquals))
        .object();
}

std::string urlEncode(const std::string& s) {
    return QUrl::toPercentEncoding(QString::fromStdString(s)).toStdString();
}

}  // namespace tamrivel::test
