#include "services/update/app_version_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

#include <QCoroSignal>

#include <chrono>

#include "platform/backend/http_transport.h"
#include "platform/clock/clock.h"
#include "services/app_environment.h"
#include "services/device/link_opener.h"
#include "services/log/app_file_logger.h"
#include "services/log/app_log.h"
#include "services/update/version_rules.h"
#include "services/web/web_address.h"
#include "utils/detached.h"
#include "utils/notice_host.h"

namespace tamrivel {

using update::UpdateCheckError;

AppVersionService& AppVersionService::instance() {
    static AppVersionService* service = [] {
        Dependencies deps;
        deps.manifestHost = AppEnvironment::instance().config().updateHost;
        deps.appVersion = &appVersionText;
        return new AppVersionService(std::move(deps));
    }();
    return *service;
}

AppVersionService::AppVersionService(Dependencies deps, QObject* parent) : QObject(parent), m_deps(std::move(deps)) {}

AppVersionService::~AppVersionService() = default;

Clock& AppVersionService::clock() const { return m_deps.clock ? *m_deps.clock : Clock::instance(); }

QCoro::Task<void> AppVersionService::checkForUpdates() {
    if (!m_started) {
        m_started = true;
        detached(runCheck(), QStringLiteral("Update check"));
    }
    if (!m_finished) co_await qCoro(this, &AppVersionService::checkFinished);
}

void AppVersionService::publish(AppVersionStatus status) {
    if (status == m_status) return;
    m_status = std::move(status);
    emit statusChanged();
}

QCoro::Task<void> AppVersionService::runCheck() {
    try {
        const QString current = m_deps.appVersion ? m_deps.appVersion() : QString();
        AppVersionStatus first;
        first.currentVersion = current;
        publish(first);
        auto fetching = fetchStatus(current);
        publish(co_await std::move(fetching));
    } catch (const std::exception& e) {
        const QString line = QStringLiteral("应用版本检查失败: ") + QString::fromUtf8(e.what());
        if (m_deps.print) m_deps.print(line);
        else appLog(line);
    }
    m_finished = true;
    emit checkFinished();
}

QCoro::Task<AppVersionStatus> AppVersionService::fetchStatus(QString currentVersion) {
    backend::HttpRequest request;
    request.method = "GET";
    request.url = serviceAddress(m_deps.manifestHost, QString::fromLatin1(kManifestPath),
                                 QStringLiteral("The version manifest address"));
    if (!m_network) m_network = std::make_unique<QNetworkAccessManager>();
    auto sending = backend::sendHttp(m_network.get(), clock(), request, std::chrono::milliseconds(kTimeoutMs));
    const backend::HttpResponse response = co_await std::move(sending);
    if (response.failure != backend::HttpResponse::Failure::None) throw UpdateCheckError(response.failureText);
    if (response.status != 200)
        throw UpdateCheckError(QStringLiteral("Version manifest request failed with HTTP %1.").arg(response.status));

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw UpdateCheckError(QStringLiteral("Version manifest is not valid JSON: %1 at offset %2.")
                                   .arg(parseError.errorString())
                                   .arg(parseError.offset));
    if (!document.isObject()) throw UpdateCheckError(QStringLiteral("Version manifest must be a JSON object."));

    const QString platform = QString::fromLatin1(kPlatformKey);
    const QJsonValue entry = document.object().value(platform);
    if (entry.isUndefined() || entry.isNull())
        throw UpdateCheckError(QStringLiteral("Version manifest has no release for platform \"%1\".").arg(platform));
    const update::AppReleaseInfo release = update::AppReleaseInfo::fromJson(entry);
    if (!release.updateUrl)
        throw UpdateCheckError(QStringLiteral("Version manifest has no updateUrl for platform \"%1\".").arg(platform));

    AppVersionStatus status;
    status.currentVersion = currentVersion;
    status.latestVersion = release.version;
    status.updateUrl = release.updateUrl;
    status.hasUpdate = release.isNewerThan(currentVersion);
    co_return status;
}

void AppVersionService::openUpdate(const QString& address) {
    const NoticeContext notices = NoticeHost::capture();
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // A loopback http address passes the check (the local stand-in), but the browser
    // gets https only.
    if (url.scheme().toLower() != QLatin1String("https")) {
        appFileLogger().warning(QStringLiteral("Refused to open an update address that is not https"));
        showLinkFailure(notices);
        return;
    }
    openExternalUrl(notices, url.toString());
}

}  // namespace tamrivel
