#pragma once

// Usage events, queued in memory and sent in batches as rows of the backend table
// "analytics_events". Best effort: nothing reaches the user, a refused batch is kept
// and tried again later, and rows are lost when the backend client is missing, the
// queue overflows or the process ends. Events carry the device id and the event's
// own parameters only: never an e-mail address, a name or a token. UI thread only.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/clock/clock.h"

namespace tamrivel {

// Parameter name and value (an integer or a text), in the order they are listed.
using AnalyticsParams = QList<QPair<QString, QVariant>>;

struct AnalyticsRow {
    QString deviceId;
    QString name;
    AnalyticsParams params;
    QString platform;
    QString appVersion;
    QString clientTs;  // UTC, "yyyy-MM-ddTHH:mm:ss.ffffffZ"

    QJsonObject toJson() const;
};

// UTC ISO-8601 with six fractional digits and "Z".
QString analyticsTimestamp(qint64 epochMs);

class DesktopAnalyticsSink {
public:
    // Sends one batch; throws when the backend refuses it or cannot be reached.
    using SendBatch = std::function<QCoro::Task<void>(QJsonArray rows)>;
    using DeviceIdProvider = std::function<QString()>;

    static constexpr int kFlushIntervalMs = 30'000;
    static constexpr int kRetryDelayMs = 60'000;
    static constexpr int kBatchThreshold = 20;
    static constexpr int kQueueCap = 200;

    // `clock` null: Clock::instance() at construction.
    DesktopAnalyticsSink(SendBatch send, DeviceIdProvider deviceId, QString platform,
                         QString appVersion, Clock* clock = nullptr);
    ~DesktopAnalyticsSink();
    DesktopAnalyticsSink(const DesktopAnalyticsSink&) = delete;
    DesktopAnalyticsSink& operator=(const DesktopAnalyticsSink&) = delete;

    // Queues one row (the oldest go beyond 200); the first row starts the periodic
    // flush, and a queue of 20 or more starts a flush at once.
    void add(const QString& name, const AnalyticsParams& params);
    // Sends every queued row as one batch. Returns at once while a batch is on the
    // way, with nothing queued, or before the retry time of an earlier failure.
    // Never throws.
    QCoro::Task<void> flush();

    const std::deque<AnalyticsRow>& queue() const { return m_queue; }
    bool inFlight() const { return m_inFlight; }
    std::optional<qint64> retryAtMs() const { return m_retryAtMs; }

private:
    void trim();

    SendBatch m_send;
    DeviceIdProvider m_deviceId;
    QString m_platform;
    QString m_appVersion;
    Clock* m_clock;
    std::deque<AnalyticsRow> m_queue;
    TimerHandle m_timer;
    bool m_inFlight = false;
    std::optional<qint64> m_retryAtMs;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

class AnalyticsService {
public:
    // Builds the sink; throws (with a reason) when events cannot be sent.
    using SinkFactory = std::function<std::unique_ptr<DesktopAnalyticsSink>()>;

    static constexpr int kQuitFlushBoundMs = 3000;

    // The process-wide service, sending through AuthService's backend client.
    static AnalyticsService& instance();

    explicit AnalyticsService(SinkFactory factory);
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Start-up: from now on events are recorded. Events before it are dropped.
    void init();
    bool desktopEnabled() const { return m_enabled; }

    // The sink, once an event created it; null before, or when it could not be made.
    DesktopAnalyticsSink* sink() const { return m_sink.get(); }

    // Runs the sink's flush and waits for it (nothing without a sink).
    QCoro::Task<void> flush();
    // The same, waiting at most `boundMs` on the clock: the quit path must not hang
    // on an unreachable backend. The batch stays on its way after the bound.
    QCoro::Task<void> flushWithin(int boundMs = kQuitFlushBoundMs);

    // One operation per event; each queues the event and returns.
    void logFocusStart(int workMinutes, bool autoBreak, bool fromGarden, bool fromFlower);
    void logFocusComplete(int workMinutes, bool autoBreak, int pauseSeconds, bool hasFlower);
    // `reason`: "pause_timeout" or "user_exit".
    void logFocusAbandon(const QString& reason, int workMinutes, int elapsedSeconds);
    // "login_view"; `source`: "first_harvest" or "profile".
    void logLoginOpen(const QString& source);
    // "login"; `method`: "email", "email_code" or "recovery_code".
    void logSignIn(const QString& method);
    // `method`: "email" or "email_code".
    void logSignUp(const QString& method, bool emailVerified);
    void logOnboardingComplete(int workMinutes);
    // `source`: "flower_list", "garden_detail" or "harvest_assign".
    void logFlowerCreated(bool hasEstimate, const QString& source);
    void logGardenCreated();
    void logShareClick(const QString& channel);
    void logWeeklyReportView();
    void logSyncEnabled();
    void logDailyGoalSet(int goal);
    // `result`: "granted" or "denied"; `source`: "focus_start" or "profile".
    void logNotificationPermission(const QString& result, const QString& source);
    void logFirstHarvestPromptShown();

    // Queues any event (the operations above go through it). Never throws.
    void logEvent(const QString& name, const AnalyticsParams& params);

private:
    DesktopAnalyticsSink* obtainSink();

    SinkFactory m_factory;
    bool m_enabled = false;
    bool m_sinkTried = false;
    std::unique_ptr<DesktopAnalyticsSink> m_sink;
};

// "linux" on this platform.
QString analyticsPlatform();
// The version part of the product version, e.g. "1.5.0".
QString analyticsAppVersion();

}  // namespace tamrivel
