#include "db_support.h"

#include <ostream>

#include "harness/test_env.h"
#include "platform/crypt/crypt.h"
#include "platform/syncdb/sync_database.h"
#include "services/app_db.h"
#include "services/app_environment.h"
#include "services/user_store.h"

namespace tamrivel::test {

namespace {

// The account the tests sign in as: whatever id they name.
class TestAccount : public AccountSource {
public:
    std::optional<QString> id;
    std::optional<QString> currentUserId() const override { return id; }
};

TempDataDir& programDir() {
    // Lives until the program ends: the database stays open for the whole run.
    static TempDataDir dir;
    return dir;
}

std::shared_ptr<syncdb::SyncDatabase> database() {
    programDir();
    crypt::registerCodec();
    return run(AppDatabase::instance().database());
}

QCoro::Task<QList<syncdb::CrudTransaction>> takeAll(std::shared_ptr<syncdb::SyncDatabase> db) {
    QList<syncdb::CrudTransaction> out;
    while (std::optional<syncdb::CrudTransaction> t = co_await db->getNextCrudTransaction()) {
        co_await t->complete();
        out.append(*t);
    }
    co_return out;
}

}  // namespace

QString programDataFolder() {
    programDir();
    return AppEnvironment::instance().dataFolder();
}

void resetDatabase() {
    run(database()->disconnectAndClear());
}

void setEffectiveUser(const QString& id) {
    static TestAccount* account = new TestAccount();
    account->id = id;
    // Each time: a screen that reaches the account service (the profile page) makes it
    // the user store's source.
    UserStore::instance().setAccountSource(account);
    UserStore::instance().syncWithAuth();
}

syncdb::Rows sql(const QString& statement, QVariantList args) {
    return run(database()->getAll(statement, args));
}

void exec(const QString& statement, QVariantList args) {
    run(database()->execute(statement, args));
}

QList<QList<syncdb::CrudEntry>> drainQueueEntries() {
    QList<QList<syncdb::CrudEntry>> out;
    for (const syncdb::CrudTransaction& t : run(takeAll(database()))) out.append(t.entries);
    return out;
}

QList<QList<QueuedOp>> drainQueue() {
    QList<QList<QueuedOp>> out;
    for (const QList<syncdb::CrudEntry>& entries : drainQueueEntries()) {
        QList<QueuedOp> ops;
        for (const syncdb::CrudEntry& e : entries) {
            ops.append({syncdb::crudOpName(e.op), e.table, e.id,
                        e.opData ? e.opData->columnNames() : QStringList()});
        }
        out.append(ops);
    }
    return out;
}

void PrintTo(const QueuedOp& op, std::ostream* os) {
    *os << op.op.toStdString() << " " << op.table.toStdString() << " " << op.id.toStdString() << " ["
        << op.columns.join(",").toStdString() << "]";
}

}  // namespace tamrivel::test
