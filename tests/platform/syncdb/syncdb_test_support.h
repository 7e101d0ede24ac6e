#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSet>
#include <QThread>

#include <QCoroTask>

#include "harness/run_task.h"
#include "harness/spin.h"

#include <coroutine>
#include <functional>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

#include "harness/test_env.h"
#include "platform/crypt/crypt.h"
#include "platform/syncdb/sync_database.h"

namespace tamrivel::syncdb::test {

// Same shape as the app's tables: index names repeat across tables, one table is
// local only.
inline Schema testSchema() {
    return Schema{{
        Table{"gardens",
              {Column::text("user_id"), Column::text("name"), Column::integer("sessions"),
               Column::integer("created_at")},
              {Index{"user", {"user_id"}}}},
        Table{"flowers",
              {Column::text("user_id"), Column::text("garden_id"), Column::text("title"),
               Column::integer("is_completed")},
              {Index{"user", {"user_id"}}, Index{"garden", {"garden_id"}}}},
        Table{"timer_settings", {Column::text("key"), Column::text("value")}, {}, true},
    }};
}

inline const char* kPassphrase = "test-passphrase";

// Suspends until open() is called from the test. Copies share one state (the task's
// await_transform may copy the awaitable).
class Gate {
public:
    bool await_ready() const noexcept { return m_state->open; }
    void await_suspend(std::coroutine_handle<> h) { m_state->waiter = h; }
    void await_resume() const noexcept {}
    bool waiting() const { return bool(m_state->waiter); }
    void open() {
        m_state->open = true;
        if (auto h = std::exchange(m_state->waiter, {})) h.resume();
    }

private:
    struct State {
        bool open = false;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Runs the task to its end on the event loop and returns its result or rethrows its
// exception.
template <typename T>
T wait(QCoro::Task<T> task) {
    return tamrivel::test::runTask(std::move(task));
}

// Runs the event loop until `done` holds (or ten seconds pass).
inline bool spinUntil(const std::function<bool()>& done) {
    return tamrivel::test::spinFor(10000, done);
}

inline bool onUiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Collects every table-change event.
struct ChangeLog {
    explicit ChangeLog(SyncDatabase& db) {
        QObject::connect(&db, &SyncDatabase::tablesChanged, &db,
                         [this](const QSet<QString>& tables) { events.append(tables); });
    }
    QList<QSet<QString>> events;
};

class SyncDbTest : public tamrivel::test::DataDirTest {
protected:
    void SetUp() override { crypt::registerCodec(); }

    QString dbPath() const { return dataDir.dataHome() + "/sync-test.db"; }

    std::shared_ptr<SyncDatabase> openDb(const Schema& schema = testSchema()) {
        return wait(SyncDatabase::open(dbPath(), schema, kPassphrase));
    }
};

}  // namespace tamrivel::syncdb::test
