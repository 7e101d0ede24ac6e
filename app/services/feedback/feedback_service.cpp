#include "services/feedback/feedback_service.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>

#include "platform/backend/errors.h"
#include "platform/backend/http_transport.h"
#include "platform/clock/clock.h"
#include "services/app_environment.h"
#include "services/web/web_address.h"

namespace tamrivel {

FeedbackChallenge FeedbackChallenge::generate() {
    QRandomGenerator* random = QRandomGenerator::system();
    FeedbackChallenge challenge;
    challenge.isAddition = random->bounded(2) == 0;
    if (challenge.isAddition) {
        challenge.left = random->bounded(1, 51);
        challenge.right = random->bounded(1, 51);
    } else {
        challenge.left = random->bounded(1, 101);
        challenge.right = random->bounded(0, challenge.left + 1);
    }
    return challenge;
}

QString FeedbackChallenge::expression() const {
    return QStringLiteral("%1 %2 %3").arg(left).arg(isAddition ? QStringLiteral("+") : QStringLiteral("-")).arg(right);
}

bool FeedbackChallenge::accepts(const QString& answer) const {
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("([+-]?)(?:0[xX]([0-9A-Fa-f]+)|([0-9]+))")));
    const QRegularExpressionMatch match = number.match(answer.trimmed());
    if (!match.hasMatch()) return false;
    const bool hex = match.capturedLength(2) > 0;
    bool ok = false;
    const qint64 magnitude = (hex ? match.captured(2) : match.captured(3)).toLongLong(&ok, hex ? 16 : 10);
    if (!ok) return false;  // beyond any integer: no answer
    const qint64 value = match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
    return value == result();
}

FeedbackSubmissionException::FeedbackSubmissionException(int statusCode)
    : std::runtime_error(QStringLiteral("Feedback submission failed with HTTP %1.").arg(statusCode).toStdString()),
      m_statusCode(statusCode) {}

namespace {

// A value of an os-release line as the shell would read it: quotes removed, and
// backslash escapes inside double quotes undone.
QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && value.front() == QLatin1Char('\'') && value.back() == QLatin1Char('\''))
        return value.mid(1, value.size() - 2);
    if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"')) {
        const QString inner = value.mid(1, value.size() - 2);
        QString out;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size()) ++i;
            out += inner.at(i);
        }
        return out;
    }
    return value;
}

}  // namespace

QString platformTextFromOsRelease(const QByteArray& content) {
    QString prettyName, name, version;
    for (const QString& raw : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) continue;
        const QString key = line.left(equals);
        const QString value = unquoted(line.mid(equals + 1));
        if (key == QLatin1String("PRETTY_NAME")) prettyName = value;
        else if (key == QLatin1String("NAME")) name = value;
        else if (key == QLatin1String("VERSION")) version = value;
    }
    if (!prettyName.trimmed().isEmpty()) return prettyName.trimmed();
    return (name + QLatin1Char(' ') + version).trimmed();
}

QString readPlatformText() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) return platformTextFromOsRelease(file.readAll());
    }
    return {};
}

FeedbackService& FeedbackService::instance() {
    static FeedbackService* service = [] {
        Dependencies deps;
        deps.host = AppEnvironment::instance().config().feedbackEndpoint;
        deps.platformText = &readPlatformText;
        return new FeedbackService(std::move(deps));
    }();
    return *service;
}

FeedbackService::FeedbackService(Dependencies deps) : m_deps(std::move(deps)) {}

FeedbackService::~FeedbackService() = default;

Clock& FeedbackService::clock() const { return m_deps.clock ? *m_deps.clock : Clock::instance(); }

QByteArray FeedbackService::requestBody(const QString& description, const QString& email, const QString& platform) {
    // QJsonObject writes its keys sorted, which is the order the endpoint documents.
    const QJsonObject body{{QStringLiteral("bundle_identifier"), QString::fromLatin1(kInternalName)},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("platform"), platform}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QCoro::Task<void> FeedbackService::submit(QString description, QString email) {
    backend::HttpRequest request;
    request.method = "POST";
    request.url = serviceAddress(m_deps.host, QString::fromLatin1(kEndpointPath), QStringLiteral("The feedback endpoint"));
    request.headers = {{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")}};
    request.body = requestBody(description, email, m_deps.platformText ? m_deps.platformText() : QString());
    request.hasBody = true;
    if (!m_network) m_network = std::make_unique<QNetworkAccessManager>();
    auto sending = backend::sendHttp(m_network.get(), clock(), request, std::chrono::milliseconds(kTimeoutMs));
    const backend::HttpResponse response = co_await std::move(sending);
    if (response.failure == backend::HttpResponse::Failure::Timeout) throw backend::TimeoutError(response.failureText);
    if (response.failure == backend::HttpResponse::Failure::Network) throw backend::NetworkError(response.failureText);
    if (response.status < 200 || response.status > 299) throw FeedbackSubmissionException(response.status);
}

}  // namespace tamrivel
