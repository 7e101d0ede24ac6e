#pragma once

// Everything a focus session talks to besides the clock: the garden repository, the
// saved running session, the preferences it owns, analytics and the device services.
// The app installs one environment built on the real services; unit tests install a
// fake. Device calls (sound, wake lock) may throw; the session catches and logs them.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

#include "models/active_focus_session.h"
#include "services/focus/sound_names.h"

namespace tamrivel::focus {

class FocusEnvironment {
public:
    virtual ~FocusEnvironment() = default;

    // Garden repository.
    virtual QCoro::Task<void> recordSession(QDateTime completedAt, int durationMinutes,
                                            std::optional<QString> flowerId,
                                            std::optional<QString> gardenId,
                                            QDateTime startedAt) = 0;
    virtual QCoro::Task<void> recordAbortedSession(std::optional<QString> flowerId,
                                                   std::optional<QString> gardenId,
                                                   QDateTime startedAt) = 0;

    // The saved running session.
    virtual QCoro::Task<void> saveActiveSession(ActiveFocusSession session) = 0;
    virtual QCoro::Task<void> clearActiveSession() = 0;

    // Raises "focusCount" for the completion of the session that started at
    // `startedAt` and gives the new count.
    virtual QCoro::Task<qint64> raiseFocusCount(QDateTime startedAt) = 0;

    // The four sound keys; missing ones take the defaults of SoundChoice.
    virtual QCoro::Task<SoundChoice> loadSoundChoice() = 0;
    // Writes the four keys one after another.
    virtual QCoro::Task<void> saveSoundChoice(SoundChoice choice) = 0;

    virtual void logEvent(const QString& name, const QVariantMap& params) = 0;

    virtual void playAlert(const QString& name) = 0;
    virtual void startNoise(const QString& name) = 0;
    virtual void stopNoise() = 0;
    virtual void previewNoise(const QString& name) = 0;

    virtual void acquireWakeLock(const QObject* owner) = 0;
    virtual void releaseWakeLock(const QObject* owner) = 0;

    // The environment the app installed; by default the app's own repositories,
    // stores and device services.
    static FocusEnvironment& instance();
    // nullptr puts the unwired default back.
    static void setInstance(FocusEnvironment* environment);
};

}  // namespace tamrivel::focus
