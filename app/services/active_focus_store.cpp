#include "services/active_focus_store.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/clock/clock.h"
#include "platform/desktop/preferences.h"
#include "services/app_environment.h"
#include "services/garden_repository.h"
#include "services/log/app_log.h"
#include "services/settings/settings_keys.h"
#include "services/settings/settings_values.h"

namespace tamrivel {

namespace {

using desktop::Preferences;
using desktop::PreferencesError;

// The start whose completion "focusCount" has already been raised for.
constexpr const char* kCountedStart = "active_focus_counted_start";

// Longer than any focus length the app offers; a larger stored value is damage.
constexpr int kMaxWorkMinutes = 24 * 60;

QString key(const char* k) {
    return QString::fromLatin1(k);
}

// An integer as stored, or as another kind that still holds one (a whole double, a
// decimal text). None when missing or unreadable.
std::optional<qint64> readInt(const Preferences& p, const char* name) {
    const QString k = key(name);
    if (!p.contains(k)) {
        return std::nullopt;
    }
    try {
        return p.getInt(k);
    } catch (const PreferencesError&) {
    }
    try {
        const std::optional<double> d = p.getDouble(k);
        if (d && std::isfinite(*d) && std::abs(*d) < 9.0e15) {
            return static_cast<qint64>(std::trunc(*d));
        }
        return std::nullopt;
    } catch (const PreferencesError&) {
    }
    try {
        const std::optional<QString> s = p.getString(k);
        if (s) {
            const std::optional<qint64> n = settings::parseDecimal(*s);
            if (n && *n != std::numeric_limits<qint64>::max() && *n != std::numeric_limits<qint64>::min()) {
                return n;
            }
        }
    } catch (const PreferencesError&) {
    }
    appLog(QStringLiteral("Saved focus session: unreadable value of ") + k);
    return std::nullopt;
}

std::optional<QString> readId(const Preferences& p, const char* name) {
    const QString k = key(name);
    try {
        const std::optional<QString> s = p.getString(k);
        if (s && !s->isEmpty()) {
            return s;
        }
    } catch (const PreferencesError&) {
        appLog(QStringLiteral("Saved focus session: unreadable value of ") + k);
    }
    return std::nullopt;
}

void setOrRemove(Preferences& p, const char* name, const std::optional<QString>& value) {
    if (value) {
        p.setString(key(name), *value);
    } else {
        p.remove(key(name));
    }
}

}  // namespace

ActiveFocusStore& ActiveFocusStore::instance() {
    static ActiveFocusStore* store = new ActiveFocusStore();
    return *store;
}

ActiveFocusStore::ActiveFocusStore()
    : m_prefs([]() -> Preferences& { return AppEnvironment::instance().preferences(); }) {}

void ActiveFocusStore::setPreferencesProvider(PreferencesProvider provider) {
    m_prefs = std::move(provider);
}

void ActiveFocusStore::setAfterRecordHook(std::function<void()> hook) {
    m_afterRecord = std::move(hook);
}

Preferences& ActiveFocusStore::prefs() const {
    if (!m_prefs) {
        throw PreferencesError("the preferences store is not open");
    }
    return m_prefs();
}

void ActiveFocusStore::save(const ActiveFocusSession& session) {
    Preferences& p = prefs();
    p.setInt(key(prefs::kActiveFocusStartedAt), session.startedAt.toMSecsSinceEpoch());
    p.setInt(key(prefs::kActiveFocusWorkMinutes), session.workMinutes);
    p.setInt(key(prefs::kActiveFocusPausedSeconds), session.pausedSeconds);
    if (session.pausedAt) {
        p.setInt(key(prefs::kActiveFocusPausedAt), session.pausedAt->toMSecsSinceEpoch());
    } else {
        p.remove(key(prefs::kActiveFocusPausedAt));
    }
    setOrRemove(p, prefs::kActiveFocusGardenId, session.gardenId);
    setOrRemove(p, prefs::kActiveFocusFlowerId, session.flowerId);
}

void ActiveFocusStore::clear() {
    Preferences& p = prefs();
    for (const char* k : {prefs::kActiveFocusStartedAt, prefs::kActiveFocusWorkMinutes,
                          prefs::kActiveFocusGardenId, prefs::kActiveFocusFlowerId,
                          prefs::kActiveFocusPausedSeconds, prefs::kActiveFocusPausedAt, kCountedStart}) {
        p.remove(key(k));
    }
}

std::optional<ActiveFocusSession> ActiveFocusStore::load() const {
    const Preferences& p = prefs();
    const std::optional<qint64> started = readInt(p, prefs::kActiveFocusStartedAt);
    if (!started) {
        return std::nullopt;
    }
    ActiveFocusSession s;
    s.startedAt = QDateTime::fromMSecsSinceEpoch(*started);
    const std::optional<qint64> work = readInt(p, prefs::kActiveFocusWorkMinutes);
    s.workMinutes = (work && *work >= 1 && *work <= kMaxWorkMinutes) ? static_cast<int>(*work)
                                                                     : settings::kDefaultWorkMinutes;
    const std::optional<qint64> paused = readInt(p, prefs::kActiveFocusPausedSeconds);
    s.pausedSeconds = (paused && *paused > 0 && *paused <= std::numeric_limits<int>::max())
                          ? static_cast<int>(*paused)
                          : 0;
    if (const std::optional<qint64> pausedAt = readInt(p, prefs::kActiveFocusPausedAt)) {
        s.pausedAt = QDateTime::fromMSecsSinceEpoch(*pausedAt);
    }
    s.gardenId = readId(p, prefs::kActiveFocusGardenId);
    s.flowerId = readId(p, prefs::kActiveFocusFlowerId);
    return s;
}

qint64 ActiveFocusStore::focusCount() const {
    return readInt(prefs(), prefs::kFocusCount).value_or(0);
}

qint64 ActiveFocusStore::raiseFocusCountFor(const QDateTime& startedAt) {
    Preferences& p = prefs();
    const qint64 start = startedAt.toMSecsSinceEpoch();
    const qint64 count = readInt(p, prefs::kFocusCount).value_or(0);
    if (readInt(p, kCountedStart) == start) {
        return count;
    }
    // The count first, then the mark: a crash between the two can only count this
    // session twice, never lose it.
    p.setInt(key(prefs::kFocusCount), count + 1);
    p.setInt(key(kCountedStart), start);
    return count + 1;
}

void ActiveFocusStore::saveRepaired(const ActiveFocusSession& session, const QDateTime& savedStart) {
    save(session);
    // "focusCount" raised for the saved start stays raised for the new one: the
    // reopened session's completion counts it under the new start.
    Preferences& p = prefs();
    if (session.startedAt != savedStart && readInt(p, kCountedStart) == savedStart.toMSecsSinceEpoch())
        p.setInt(key(kCountedStart), session.startedAt.toMSecsSinceEpoch());
}

QCoro::Task<std::optional<ActiveFocusSession>> ActiveFocusStore::reconcile() {
    std::optional<ActiveFocusSession> saved = load();
    if (!saved) {
        co_return std::nullopt;
    }
    const QDateTime now = Clock::instance().now();
    ActiveFocusSession s = *saved;
    GardenRepository& repo = GardenRepository::instance();

    // A start or a pause in the future (the clock was set back, or the record is
    // damaged) is taken as now, so the session can never run longer than its length.
    bool repaired = false;
    if (s.startedAt > now) {
        // Recorded already under the saved start (a crash before the record was
        // cleared): the new start must not make it a second session.
        if (co_await repo.hasSessionStartedAt(saved->startedAt)) {
            clear();
            co_return std::nullopt;
        }
        s.startedAt = now;
        repaired = true;
    }
    if (s.pausedAt && *s.pausedAt > now) {
        s.pausedAt = now;
        repaired = true;
    }
    // Pauses that ended lie between the start and now.
    const qint64 sinceStart = s.startedAt.secsTo(now);
    if (s.pausedSeconds > sinceStart) {
        s.pausedSeconds = static_cast<int>(sinceStart);
        repaired = true;
    }

    if (!s.pausedAt) {
        if (now < s.expectedEnd()) {
            if (repaired) {
                saveRepaired(s, saved->startedAt);
            }
            co_return s;
        }
        // Recorded already (a crash after recording, before clearing): only clear.
        if (!co_await repo.hasSessionStartedAt(s.startedAt)) {
            raiseFocusCountFor(s.startedAt);
            co_await repo.recordSession(s.expectedEnd(), s.workMinutes, s.flowerId, s.gardenId, s.startedAt);
            if (m_afterRecord) {
                m_afterRecord();
            }
        }
        clear();
        co_return std::nullopt;
    }

    if (s.pausedAt->msecsTo(now) < kPauseAllowanceMs) {
        if (repaired) {
            saveRepaired(s, saved->startedAt);
        }
        co_return s;
    }
    if (!co_await repo.hasSessionStartedAt(s.startedAt)) {
        co_await repo.recordAbortedSession(s.flowerId, s.gardenId, s.startedAt);
        if (m_afterRecord) {
            m_afterRecord();
        }
    }
    clear();
    co_return std::nullopt;
}

}  // namespace tamrivel
