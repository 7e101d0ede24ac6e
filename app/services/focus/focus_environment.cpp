#include "services/focus/focus_environment.h"

#include <atomic>
#include <stdexcept>

#include "services/app_environment.h"
#include "services/focus/sound_names.h"
#include "services/settings/settings_keys.h"

namespace tamrivel::focus {

namespace {

// Until the app installs its environment: the preferences are real, the repository
// and the saved-session store are not there, and the devices stay silent.
class UnwiredEnvironment final : public FocusEnvironment {
public:
    QCoro::Task<void> recordSession(QDateTime, int, std::optional<QString>, std::optional<QString>,
                                    QDateTime) override {
        throw std::runtime_error("no garden repository installed");
        co_return;
    }
    QCoro::Task<void> recordAbortedSession(std::optional<QString>, std::optional<QString>,
                                           QDateTime) override {
        throw std::runtime_error("no garden repository installed");
        co_return;
    }
    QCoro::Task<void> saveActiveSession(ActiveFocusSession) override {
        throw std::runtime_error("no saved-session store installed");
        co_return;
    }
    QCoro::Task<void> clearActiveSession() override {
        throw std::runtime_error("no saved-session store installed");
        co_return;
    }
    QCoro::Task<qint64> readFocusCount() override {
        co_return prefs().getInt(prefs::kFocusCount).value_or(0);
    }
    QCoro::Task<void> writeFocusCount(qint64 count) override {
        prefs().setInt(prefs::kFocusCount, count);
        co_return;
    }
    QCoro::Task<SoundChoice> loadSoundChoice() override { co_return readSoundChoice(prefs()); }
    QCoro::Task<void> saveSoundChoice(SoundChoice choice) override {
        writeSoundChoice(prefs(), choice);
        co_return;
    }
    void logEvent(const QString&, const QVariantMap&) override {}
    void playAlert(const QString&) override {}
    void startNoise(const QString&) override {}
    void stopNoise() override {}
    void previewNoise(const QString&) override {}
    void acquireWakeLock(const QObject*) override {}
    void releaseWakeLock(const QObject*) override {}

private:
    static desktop::Preferences& prefs() { return AppEnvironment::instance().preferences(); }
};

std::atomic<FocusEnvironment*> g_installed{nullptr};

}  // namespace

FocusEnvironment& FocusEnvironment::instance() {
    static UnwiredEnvironment fallback;
    FocusEnvironment* e = g_installed.load();
    return e ? *e : fallback;
}

void FocusEnvironment::setInstance(FocusEnvironment* environment) { g_installed.store(environment); }

}  // namespace tamrivel::focus
