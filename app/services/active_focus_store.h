#pragma once

// The running focus session, kept in the key-value preferences so that it outlives
// a quit or a crash, and "focusCount", the device's count of completed sessions.
// At start-up reconcile() settles what became of a saved session while the app was
// not running.
//
// A session is recorded at most once. The recorded row itself is the mark: a row
// of the user whose start time equals the saved start (to the millisecond) means
// the session was recorded (by reconcile or by the focus page) and only the saved
// record is left to clear. "focusCount" is raised at most once per saved session:
// the start it was raised for is kept beside the record, so a recording that fails
// at every start does not raise it again each time.

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "models/active_focus_session.h"

namespace tamrivel {

namespace desktop {
class Preferences;
}

class ActiveFocusStore {
public:
    using PreferencesProvider = std::function<desktop::Preferences&()>;

    // How long a pause may last before the session counts as given up.
    static constexpr qint64 kPauseAllowanceMs = 120 * 1000;

    static ActiveFocusStore& instance();

    // Writes the record key by key. Throws PreferencesError when the file cannot be
    // written; what was stored before stays as it was.
    void save(const ActiveFocusSession& session);
    // Removes the record (never "focusCount").
    void clear();
    // The saved record, or none when there is none or its start time is unreadable.
    // A missing or unreadable field takes its default.
    std::optional<ActiveFocusSession> load() const;

    // Start-up: the session to reopen, or none, judged at the app Clock's now. A
    // session that ran past its end is
    // recorded as completed at its expected end and counted; one paused for two
    // minutes or more is recorded as interrupted. Errors reach the caller; the saved
    // record then stays for the next start.
    QCoro::Task<std::optional<ActiveFocusSession>> reconcile();

    // "focusCount" (0 when missing).
    qint64 focusCount() const;
    // Raises "focusCount" for the completion of the session that started at
    // `startedAt` and returns the new count. Called again for the same session (a
    // retry after a failure or a crash), it raises nothing and returns the count.
    qint64 raiseFocusCountFor(const QDateTime& startedAt);

    void setPreferencesProvider(PreferencesProvider provider);
    // Runs right after a session has been recorded and before the record is cleared.
    // Tests use it to stop the process at the worst moment.
    void setAfterRecordHook(std::function<void()> hook);

private:
    ActiveFocusStore();
    desktop::Preferences& prefs() const;
    // Saves a record whose start reconcile moved, and moves the count's mark with it.
    void saveRepaired(const ActiveFocusSession& session, const QDateTime& savedStart);

    PreferencesProvider m_prefs;
    std::function<void()> m_afterRecord;
};

}  // namespace tamrivel
