#pragma once

// What the data-layer tests share: one real encrypted database for the whole test
// program in its own data folder, emptied before each test; the effective user;
// direct reads of the tables; and the upload queue as the sync client hands it out.

#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <memory>
#include <utility>

#include "harness/run_task.h"
#include "platform/syncdb/types.h"

namespace tamrivel::test {

// Runs a task to its end on the test's event loop and returns its result or throws
// its exception.
template <typename T>
T run(QCoro::Task<T>&& task) {
    return runTask(std::move(task));
}

// The program's data folder (made on first use, kept until the program ends).
QString programDataFolder();

// Opens the database on first use; empties every table and the upload queue.
void resetDatabase();

// Makes `id` the effective user id.
void setEffectiveUser(const QString& id);

// Reads and writes the tables directly, around the code under test.
syncdb::Rows sql(const QString& statement, QVariantList args = {});
void exec(const QString& statement, QVariantList args = {});

// A queue entry in a form that compares well in tables: "PUT gardens g1", with the
// data columns in order for PUT and PATCH.
struct QueuedOp {
    QString op;
    QString table;
    QString id;
    QStringList columns;

    bool operator==(const QueuedOp&) const = default;
};
void PrintTo(const QueuedOp& op, std::ostream* os);

// Takes every transaction out of the upload queue, oldest first (completing each).
QList<QList<QueuedOp>> drainQueue();
// The same with the full entries.
QList<QList<syncdb::CrudEntry>> drainQueueEntries();

}  // namespace tamrivel::test
