#pragma once

// The update check: once per process, shortly after start-up, the version manifest is
// fetched from the product's static web host and its "linux" release compared with the
// app's own version. The result is the status the sidebar's version footer shows (an
// update button when a newer release exists). Every failure is one console line,
// "应用版本检查失败: " and the reason; the status then keeps the app's version and no
// update. Nothing is asked of the user and nothing is downloaded.
//
// QML: the singleton `AppVersion` (currentVersion, latestVersion, updateUrl, hasUpdate,
// openUpdate()).

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "models/app_version_status.h"

class QNetworkAccessManager;

namespace tamrivel {

class Clock;

class AppVersionService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY statusChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY statusChanged)
    Q_PROPERTY(QString updateUrl READ updateUrl NOTIFY statusChanged)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY statusChanged)

public:
    static constexpr const char* kManifestPath = "/apps/tamrivel/versions.json";
    // The manifest's key of this platform's release.
    static constexpr const char* kPlatformKey = "linux";
    // The whole exchange, from sending to the last byte.
    static constexpr int kTimeoutMs = 8000;

    struct Dependencies {
        // The static web host of the manifest (configuration "updateHost").
        QString manifestHost;
        // The app's version as the package information gives it ("1.5.0").
        std::function<QString()> appVersion;
        // Null: Clock::instance() at each use.
        Clock* clock = nullptr;
        // Console lines; default appLog.
        std::function<void(const QString&)> print;
    };

    static AppVersionService& instance();
    explicit AppVersionService(Dependencies deps, QObject* parent = nullptr);
    ~AppVersionService() override;

    // The check: the first call starts it, later calls wait for that same check, so a
    // process sends one request at most. Never fails.
    QCoro::Task<void> checkForUpdates();

    const AppVersionStatus& status() const { return m_status; }
    QString currentVersion() const { return m_status.currentVersion; }
    QString latestVersion() const { return m_status.latestVersion.value_or(QString()); }
    QString updateUrl() const { return m_status.updateUrl.value_or(QString()); }
    bool hasUpdate() const { return m_status.hasUpdate; }

    // The footer's update button: opens an update address in the browser, only when it
    // is https; anything else shows the link service's notice that it cannot be opened.
    Q_INVOKABLE void openUpdate(const QString& address);

signals:
    void statusChanged();
    void checkFinished();

private:
    QCoro::Task<void> runCheck();
    QCoro::Task<AppVersionStatus> fetchStatus(QString currentVersion);
    void publish(AppVersionStatus status);
    Clock& clock() const;

    Dependencies m_deps;
    std::unique_ptr<QNetworkAccessManager> m_network;
    AppVersionStatus m_status;
    bool m_started = false;
    bool m_finished = false;
};

}  // namespace tamrivel
