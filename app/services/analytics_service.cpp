#include "services/analytics_service.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDebug>
#include <QObject>

#include <exception>
#include <stdexcept>

#include "platform/backend/backend_client.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/user_store.h"
#include "utils/detached.h"

namespace tamrivel {

namespace {

const QString kTable = QStringLiteral("analytics_events");

QVariant flag(bool value) {
    return QVariant(qint64(value ? 1 : 0));
}

QVariant number(qint64 value) {
    return QVariant(value);
}

}  // namespace

QString analyticsTimestamp(qint64 epochMs) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC);
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000Z");
}

QString analyticsPlatform() {
    return QStringLiteral("linux");
}

QString analyticsAppVersion() {
    return appVersionText();
}

QJsonObject AnalyticsRow::toJson() const {
    QJsonObject p;
    for (const auto& [key, value] : params) {
        if (value.typeId() == QMetaType::QString)
            p.insert(key, value.toString());
        else
            p.insert(key, value.toLongLong());
    }
    QJsonObject row;
    row.insert(QStringLiteral("device_id"), deviceId);
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("params"), p);
    row.insert(QStringLiteral("platform"), platform);
    row.insert(QStringLiteral("app_version"), appVersion);
    row.insert(QStringLiteral("client_ts"), clientTs);
    return row;
}

// ---- sink

DesktopAnalyticsSink::DesktopAnalyticsSink(SendBatch send, DeviceIdProvider deviceId,
                                           QString platform, QString appVersion, Clock* clock)
    : m_send(std::move(send)),
      m_deviceId(std::move(deviceId)),
      m_platform(std::move(platform)),
      m_appVersion(std::move(appVersion)),
      m_clock(clock ? clock : &Clock::instance()) {}

DesktopAnalyticsSink::~DesktopAnalyticsSink() = default;

void DesktopAnalyticsSink::trim() {
    while (m_queue.size() > size_t(kQueueCap)) m_queue.pop_front();
}

void DesktopAnalyticsSink::add(const QString& name, const AnalyticsParams& params) {
    AnalyticsRow row;
    row.deviceId = m_deviceId ? m_deviceId() : QString();
    row.name = name;
    row.params = params;
    row.platform = m_platform;
    row.appVersion = m_appVersion;
    row.clientTs = analyticsTimestamp(m_clock->nowMs());
    m_queue.push_back(std::move(row));
    trim();

    if (!m_timer.active())
        m_timer = m_clock->periodic(
            kFlushIntervalMs, [this] { detached(flush(), QStringLiteral("Analytics flush")); });
    if (m_queue.size() >= size_t(kBatchThreshold))
        detached(flush(), QStringLiteral("Analytics flush"));
}

QCoro::Task<void> DesktopAnalyticsSink::flush() {
    if (m_inFlight || m_queue.empty()) co_return;
    if (m_retryAtMs && m_clock->nowMs() < *m_retryAtMs) co_return;

    m_inFlight = true;
    std::deque<AnalyticsRow> batch;
    batch.swap(m_queue);
    QJsonArray rows;
    for (const AnalyticsRow& row : batch) rows.append(row.toJson());

    const std::weak_ptr<int> alive = m_alive;
    bool sent = true;
    try {
        co_await m_send(rows);
    } catch (...) {
        sent = false;
    }
    if (alive.expired()) co_return;

    if (!sent) {
        // The failed batch goes back before the rows queued meanwhile.
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) batch.push_back(std::move(*it));
        m_queue.swap(batch);
        trim();
        m_retryAtMs = m_clock->nowMs() + kRetryDelayMs;
    }
    m_inFlight = false;
}

// ---- service

AnalyticsService& AnalyticsService::instance() {
    static AnalyticsService* service = new AnalyticsService([]() {
        backend::BackendClient* client = AuthService::instance().client();
        if (!client) throw std::runtime_error("the backend client was not created");
        auto send = [client](QJsonArray rows) { return client->rest()->insert(kTable, rows); };
        auto deviceId = [] { return UserStore::instance().deviceId(); };
        return std::make_unique<DesktopAnalyticsSink>(send, deviceId, analyticsPlatform(),
                                                      analyticsAppVersion());
    });
    return *service;
}

AnalyticsService::AnalyticsService(SinkFactory factory) : m_factory(std::move(factory)) {}

void AnalyticsService::init() {
    m_enabled = true;
}

DesktopAnalyticsSink* AnalyticsService::obtainSink() {
    if (!m_sinkTried) {
        m_sinkTried = true;
        try {
            if (!m_factory) throw std::runtime_error("no sink factory");
            m_sink = m_factory();
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("桌面端统计未启用：") +
                                      QString::fromUtf8(e.what());
        }
    }
    return m_sink.get();
}

void AnalyticsService::logEvent(const QString& name, const AnalyticsParams& params) {
    if (!m_enabled) return;
    if (DesktopAnalyticsSink* s = obtainSink()) s->add(name, params);
}

QCoro::Task<void> AnalyticsService::flush() {
    if (!m_sink) co_return;
    co_await m_sink->flush();
}

QCoro::Task<void> AnalyticsService::flushWithin(int boundMs) {
    if (!m_sink) co_return;
    auto flushing = finishesWithin(m_sink->flush(), boundMs, QStringLiteral("Analytics flush"));
    co_await std::move(flushing);
}

void AnalyticsService::logFocusStart(int workMinutes, bool autoBreak, bool fromGarden,
                                     bool fromFlower) {
    logEvent(QStringLiteral("focus_start"), {{QStringLiteral("work_minutes"), number(workMinutes)},
                                             {QStringLiteral("auto_break"), flag(autoBreak)},
                                             {QStringLiteral("from_garden"), flag(fromGarden)},
                                             {QStringLiteral("from_flower"), flag(fromFlower)}});
}

void AnalyticsService::logFocusComplete(int workMinutes, bool autoBreak, int pauseSeconds,
                                        bool hasFlower) {
    logEvent(QStringLiteral("focus_complete"),
             {{QStringLiteral("work_minutes"), number(workMinutes)},
              {QStringLiteral("auto_break"), flag(autoBreak)},
              {QStringLiteral("pause_seconds"), number(pauseSeconds)},
              {QStringLiteral("has_flower"), flag(hasFlower)}});
}

void AnalyticsService::logFocusAbandon(const QString& reason, int workMinutes, int elapsedSeconds) {
    logEvent(QStringLiteral("focus_abandon"),
             {{QStringLiteral("reason"), reason},
              {QStringLiteral("work_minutes"), number(workMinutes)},
              {QStringLiteral("elapsed_seconds"), number(elapsedSeconds)}});
}

void AnalyticsService::logLoginOpen(const QString& source) {
    logEvent(QStringLiteral("login_view"), {{QStringLiteral("source"), source}});
}

void AnalyticsService::logSignIn(const QString& method) {
    logEvent(QStringLiteral("login"), {{QStringLiteral("method"), method}});
}

void AnalyticsService::logSignUp(const QString& method, bool emailVerified) {
    logEvent(QStringLiteral("sign_up"), {{QStringLiteral("method"), method},
                                         {QStringLiteral("email_verified"), flag(emailVerified)}});
}

void AnalyticsService::logOnboardingComplete(int workMinutes) {
    logEvent(QStringLiteral("onboarding_complete"),
             {{QStringLiteral("work_minutes"), number(workMinutes)}});
}

void AnalyticsService::logFlowerCreated(bool hasEstimate, const QString& source) {
    logEvent(QStringLiteral("flower_created"), {{QStringLiteral("has_estimate"), flag(hasEstimate)},
                                                {QStringLiteral("source"), source}});
}

void AnalyticsService::logGardenCreated() {
    logEvent(QStringLiteral("garden_created"), {});
}

void AnalyticsService::logShareClick(const QString& channel) {
    logEvent(QStringLiteral("share_click"), {{QStringLiteral("channel"), channel}});
}

void AnalyticsService::logWeeklyReportView() {
    logEvent(QStringLiteral("weekly_report_view"), {});
}

void AnalyticsService::logSyncEnabled() {
    logEvent(QStringLiteral("sync_enabled"), {});
}

void AnalyticsService::logDailyGoalSet(int goal) {
    logEvent(QStringLiteral("daily_goal_set"), {{QStringLiteral("goal"), number(goal)}});
}

void AnalyticsService::logNotificationPermission(const QString& result, const QString& source) {
    logEvent(QStringLiteral("notification_permission"),
             {{QStringLiteral("result"), result}, {QStringLiteral("source"), source}});
}

void AnalyticsService::logFirstHarvestPromptShown() {
    logEvent(QStringLiteral("first_harvest_prompt_shown"), {});
}

}  // namespace tamrivel

