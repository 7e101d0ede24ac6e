#include "services/focus/focus_environment.h"

#include <atomic>

#include "services/active_focus_store.h"
#include "services/analytics_service.h"
#include "services/app_environment.h"
#include "services/device/sound_service.h"
#include "services/device/wake_lock_service.h"
#include "services/focus/sound_names.h"
#include "services/garden_repository.h"

namespace tamrivel::focus {

namespace {

// The app's own repositories, stores and device services.
class AppFocusEnvironment final : public FocusEnvironment {
public:
    QCoro::Task<void> recordSession(QDateTime completedAt, int durationMinutes, std::optional<QString> flowerId,
                                    std::optional<QString> gardenId, QDateTime startedAt) override {
        co_await GardenRepository::instance().recordSession(completedAt, durationMinutes, flowerId, gardenId,
                                                           startedAt);
    }
    QCoro::Task<void> recordAbortedSession(std::optional<QString> flowerId, std::optional<QString> gardenId,
                                           QDateTime startedAt) override {
        co_await GardenRepository::instance().recordAbortedSession(flowerId, gardenId, startedAt);
    }
    QCoro::Task<void> saveActiveSession(ActiveFocusSession session) override {
        ActiveFocusStore::instance().save(session);
        co_return;
    }
    QCoro::Task<void> clearActiveSession() override {
        ActiveFocusStore::instance().clear();
        co_return;
    }
    QCoro::Task<qint64> raiseFocusCount(QDateTime startedAt) override {
        co_return ActiveFocusStore::instance().raiseFocusCountFor(startedAt);
    }
    QCoro::Task<SoundChoice> loadSoundChoice() override {
        co_return readSoundChoice(AppEnvironment::instance().preferences());
    }
    QCoro::Task<void> saveSoundChoice(SoundChoice choice) override {
        writeSoundChoice(AppEnvironment::instance().preferences(), choice);
        co_return;
    }
    void logEvent(const QString& name, const QVariantMap& params) override;
    void playAlert(const QString& name) override { SoundService::instance().playAlert(name); }
    void startNoise(const QString& name) override { SoundService::instance().startNoise(name); }
    void stopNoise() override { SoundService::instance().stopNoise(); }
    void previewNoise(const QString& name) override { SoundService::instance().previewNoise(name); }
    void acquireWakeLock(const QObject* owner) override { WakeLockService::acquire(const_cast<QObject*>(owner)); }
    void releaseWakeLock(const QObject* owner) override { WakeLockService::release(const_cast<QObject*>(owner)); }
};

void AppFocusEnvironment::logEvent(const QString& name, const QVariantMap& params) {
    auto& a = AnalyticsService::instance();
    auto i = [&](const char* k) { return params.value(QLatin1String(k)).toInt(); };
    auto b = [&](const char* k) { return params.value(QLatin1String(k)).toInt() != 0; };
    auto s = [&](const char* k) { return params.value(QLatin1String(k)).toString(); };
    if (name == QLatin1String("focus_start"))
        a.logFocusStart(i("work_minutes"), b("auto_break"), b("from_garden"), b("from_flower"));
    else if (name == QLatin1String("focus_complete"))
        a.logFocusComplete(i("work_minutes"), b("auto_break"), i("pause_seconds"), b("has_flower"));
    else if (name == QLatin1String("focus_abandon"))
        a.logFocusAbandon(s("reason"), i("work_minutes"), i("elapsed_seconds"));
    else if (name == QLatin1String("notification_permission"))
        a.logNotificationPermission(s("result"), s("source"));
}

std::atomic<FocusEnvironment*> g_installed{nullptr};

}  // namespace

FocusEnvironment& FocusEnvironment::instance() {
    static AppFocusEnvironment app;
    FocusEnvironment* e = g_installed.load();
    return e ? *e : app;
}

void FocusEnvironment::setInstance(FocusEnvironment* environment) { g_installed.store(environment); }

}  // namespace tamrivel::focus
