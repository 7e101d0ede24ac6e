#pragma once

// A focus environment that keeps what the session asked for, for unit tests of one
// session. The repository and store calls complete at once unless a gate holds them.

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <QCoroSignal>
#include <QCoroTask>

#include <set>
#include <stdexcept>
#include <vector>

#include "services/focus/focus_environment.h"
#include "platform/clock/clock.h"

namespace tamrivel::focus::test {

// Holds awaiting calls until open() (or passes them through when open).
class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen = true;
    QCoro::Task<void> pass() {
        if (!isOpen) co_await qCoro(this, &Gate::opened);
    }
    void open() {
        isOpen = true;
        emit opened();
    }
signals:
    void opened();
};

struct RecordedSession {
    QDateTime completedAt;
    int durationMinutes = 0;  // 0 for an interrupted one
    std::optional<QString> flowerId;
    std::optional<QString> gardenId;
    QDateTime startedAt;
    bool aborted = false;
};

struct Event {
    QString name;
    QVariantMap params;
};

class FakeFocusEnvironment final : public FocusEnvironment {
public:
    std::vector<RecordedSession> sessions;
    std::vector<Event> events;
    std::vector<ActiveFocusSession> saves;
    int clears = 0;
    qint64 focusCount = 0;
    SoundChoice storedSound;
    std::vector<SoundChoice> soundSaves;
    QStringList deviceCalls;  // "alert:Bell", "noise:Rain", "stopNoise", "preview:Ocean"
    std::set<const QObject*> wakeOwners;
    bool failRecord = false;
    bool failDevices = false;
    Gate recordGate;

    std::optional<ActiveFocusSession> saved;  // the saved session after saves and clears

    QCoro::Task<void> recordSession(QDateTime completedAt, int durationMinutes,
                                    std::optional<QString> flowerId, std::optional<QString> gardenId,
                                    QDateTime startedAt) override {
        co_await recordGate.pass();
        if (failRecord) throw std::runtime_error("disk full");
        sessions.push_back({completedAt, durationMinutes, flowerId, gardenId, startedAt, false});
    }
    QCoro::Task<void> recordAbortedSession(std::optional<QString> flowerId, std::optional<QString> gardenId,
                                           QDateTime startedAt) override {
        co_await recordGate.pass();
        if (failRecord) throw std::runtime_error("disk full");
        sessions.push_back({Clock::instance().now(), 0, flowerId, gardenId, startedAt, true});
    }
    QCoro::Task<void> saveActiveSession(ActiveFocusSession s) override {
        saves.push_back(s);
        saved = s;
        co_return;
    }
    QCoro::Task<void> clearActiveSession() override {
        ++clears;
        saved.reset();
        co_return;
    }
    QCoro::Task<qint64> raiseFocusCount(QDateTime) override { co_return ++focusCount; }
    // A copy: QCoro takes a returned lvalue by move.
    QCoro::Task<SoundChoice> loadSoundChoice() override { co_return SoundChoice(storedSound); }
    QCoro::Task<void> saveSoundChoice(SoundChoice c) override {
        soundSaves.push_back(c);
        storedSound = c;
        co_return;
    }
    void logEvent(const QString& name, const QVariantMap& params) override {
        events.push_back({name, params});
    }
    void playAlert(const QString& name) override { device(QStringLiteral("alert:") + name); }
    void startNoise(const QString& name) override { device(QStringLiteral("noise:") + name); }
    void stopNoise() override { device(QStringLiteral("stopNoise")); }
    void previewNoise(const QString& name) override { device(QStringLiteral("preview:") + name); }
    void acquireWakeLock(const QObject* owner) override {
        if (failDevices) throw std::runtime_error("org.freedesktop.DBus.Error.ServiceUnknown");
        wakeOwners.insert(owner);
    }
    void releaseWakeLock(const QObject* owner) override {
        if (failDevices) throw std::runtime_error("org.freedesktop.DBus.Error.ServiceUnknown");
        wakeOwners.erase(owner);
    }

    std::vector<Event> eventsNamed(const QString& name) const {
        std::vector<Event> out;
        for (const auto& e : events)
            if (e.name == name) out.push_back(e);
        return out;
    }

private:
    void device(const QString& call) {
        if (failDevices) throw std::runtime_error("audios/missing.mp3: no such file");
        deviceCalls << call;
    }
};

}  // namespace tamrivel::focus::test
