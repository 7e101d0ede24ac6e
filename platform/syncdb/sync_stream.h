#pragma once

// The background sync loop: credentials from the connector, the download stream of
// the sync service, upload rounds, write checkpoints and the status. Runs on the UI
// thread's event loop (asynchronous HTTP); SQLite work goes to the database's workers.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/syncdb/sync_protocol.h"
#include "platform/syncdb/types.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace tamrivel::syncdb {

class SyncDatabase;

namespace detail {

class Connection;

// A one-shot wake-up for one waiting coroutine on the UI thread. set() before the
// wait makes the next wait return at once; the waiter is resumed from the event loop.
// Copies share one state (a task's await_transform may copy the awaitable).
class Wake {
public:
    bool await_ready() const noexcept { return m_state->set; }
    void await_suspend(std::coroutine_handle<> h) { m_state->waiter = h; }
    void await_resume() { m_state->set = false; }
    void set();

private:
    struct State {
        bool set = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class SyncLoop : public QObject, public std::enable_shared_from_this<SyncLoop> {
public:
    explicit SyncLoop(SyncDatabase* db);
    ~SyncLoop() override;

    // The clock of the retry waits and of the times in the status; the process-wide
    // one at each use unless set.
    void setClock(tamrivel::Clock* clock) { m_clock = clock; }
    tamrivel::Clock& clock() const { return m_clock ? *m_clock : tamrivel::Clock::instance(); }
    void setRetryDelay(int ms) { m_retryDelayMs = ms; }
    int retryDelay() const { return m_retryDelayMs; }

    void start(std::shared_ptr<Connector> connector);
    void stop();
    bool running() const { return m_generation != 0 && m_active; }
    const SyncStatus& status() const { return m_status; }
    // After a clear: no time of a last sync any more.
    void resetSynced();

    // A commit touched these app tables (local writes and downloads alike).
    void onTablesChanged(const QSet<QString>& tables);

    // Emitted with every change of the status while the loop runs.
    std::function<void(const SyncStatus&)> statusSink;

private:
    struct Iteration;

    QCoro::Task<void> run(quint64 generation);
    // Resolves to the wait before the next attempt (0: at once, with fresh credentials).
    QCoro::Task<int> iterate(quint64 generation, Credentials creds);
    QCoro::Task<void> handleLine(quint64 generation, std::shared_ptr<Iteration> it, protocol::Line line);
    QCoro::Task<void> handleLines(quint64 generation, std::shared_ptr<Iteration> it, std::vector<protocol::Line> lines);
    // A checkpoint is applied: no longer downloading, synced now.
    void markSynced(quint64 generation);
    QCoro::Task<bool> tryApply(quint64 generation);
    QCoro::Task<void> uploadRounds(quint64 generation);
    QCoro::Task<void> writeCheckpointStep(quint64 generation, std::shared_ptr<Iteration> it);
    QCoro::Task<void> prefetchCredentials(quint64 generation, std::shared_ptr<Iteration> it);
    QCoro::Task<void> sleep(quint64 generation, int ms);

    void requestUpload(quint64 generation);
    bool current(quint64 generation) const { return m_active && generation == m_generation; }
    void setStatus(const std::function<void(SyncStatus&)>& change, quint64 generation);
    QNetworkAccessManager* nam();
    void endIteration(const std::shared_ptr<Iteration>& it, bool immediateRestart);
    // A checkpoint failed its checksums: how long to wait before downloading again.
    int mismatchDelay();

    SyncDatabase* m_db;
    std::shared_ptr<Connector> m_connector;
    tamrivel::Clock* m_clock = nullptr;
    int m_retryDelayMs = 5000;
    quint64 m_generation = 0;
    bool m_active = false;
    SyncStatus m_status;
    QNetworkAccessManager* m_nam = nullptr;
    std::shared_ptr<Iteration> m_iteration;
    struct Sleeping {
        std::shared_ptr<Wake> wake;
        tamrivel::TimerHandle timer;
    };
    std::vector<Sleeping> m_sleeps;
    QPointer<QNetworkReply> m_request;  // the write-checkpoint request in flight

    // Upload scheduling: one round at a time; a request during a round runs one more.
    bool m_uploadRunning = false;
    bool m_uploadAgain = false;
    bool m_uploadScheduled = false;
    // While uploads follow one another the stream is not read: its lines cannot be applied
    // before the queue is empty, and taking them in and writing them would hold up the
    // uploads.
    bool m_holdLines = false;
    // Takes in what the stream's reply holds.
    void receive(Iteration& it);
    void holdLines();
    void releaseLines();
    bool m_wantApply = false;  // a validated checkpoint waits for the apply gate
    // Checksum mismatches since the last checkpoint that passed, and when the last one was:
    // a fault that keeps recurring must not turn into downloading everything in a loop.
    int m_mismatchRun = 0;
    qint64 m_lastMismatchMs = 0;
    std::optional<Credentials> m_nextCredentials;
};

}  // namespace detail
}  // namespace tamrivel::syncdb
