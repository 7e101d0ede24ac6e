#include "services/garden_repository.h"

#include <utility>

#include "models/uuid.h"
#include "platform/clock/clock.h"
#include "services/app_db.h"
#include "services/local_days.h"
#include "services/log/app_log.h"
#include "services/user_store.h"

// Every list of values, row map, QueryOptions and transaction body is a named local
// before the co_await that uses it (GCC 12: see services/app_db.h).

namespace tamrivel {

namespace {

const QString kGardens = QStringLiteral("gardens");
const QString kFlowers = QStringLiteral("flowers");
const QString kSessions = QStringLiteral("focus_sessions");
const QString kIdAndUser = QStringLiteral("id = ? AND user_id = ?");
const QString kListOrder = QStringLiteral("sort_order ASC, created_at ASC");
const QString kGardenId = QStringLiteral("garden_id");

QString currentUserId() {
    return UserStore::instance().userId();
}

QDateTime now() {
    return Clock::instance().now();
}

AppDatabase& database() {
    return AppDatabase::instance();
}

// Replaces a column's value, or adds the column at the end.
void setValue(RowValues& values, const QString& column, const QVariant& value) {
    for (auto& entry : values) {
        if (entry.first == column) {
            entry.second = value;
            return;
        }
    }
    values.append({column, value});
}

QVariant orNull(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

std::optional<QString> textOrNone(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return std::nullopt;
    }
    return v.toString();
}

// A list read of one of the user's tables, in its display order.
QueryOptions listOf(QString where, QVariantList whereArgs) {
    QueryOptions q;
    q.where = std::move(where);
    q.whereArgs = std::move(whereArgs);
    q.orderBy = kListOrder;
    return q;
}

// ---- credit ----

// Where a completed session's credit lies: its garden and its flower, either may be none.
struct CreditHolder {
    std::optional<QString> garden;
    std::optional<QString> flower;
};

// Moves one completed session's credit (one session and its minutes on the garden, one
// pomodoro on the flower) from `from` to `to`; a part that stays where it is is left
// alone. Recording a session moves its credit from nowhere.
QCoro::Task<> moveSessionCredit(AppTxn& txn, QString userId, qint64 minutes, CreditHolder from, CreditHolder to) {
    if (from.garden != to.garden) {
        if (from.garden) {
            const QVariantList args{minutes, *from.garden, userId};
            co_await txn.rawUpdate(
                QStringLiteral("UPDATE gardens SET sessions = MAX(0, sessions - 1), nectar_minutes = "
                               "MAX(0, nectar_minutes - ?) WHERE id = ? AND user_id = ?"),
                args);
        }
        if (to.garden) {
            const QVariantList args{minutes, *to.garden, userId};
            co_await txn.rawUpdate(
                QStringLiteral("UPDATE gardens SET sessions = sessions + 1, nectar_minutes = "
                               "nectar_minutes + ? WHERE id = ? AND user_id = ?"),
                args);
        }
    }
    if (from.flower != to.flower) {
        if (from.flower) {
            // Both assignments read the values from before the statement: the flower
            // reopens exactly when its old count minus one is below the estimate.
            const QVariantList args{*from.flower, userId};
            co_await txn.rawUpdate(
                QStringLiteral("UPDATE flowers SET completed_pomodoros = MAX(0, completed_pomodoros - 1), "
                               "is_completed = CASE WHEN completed_pomodoros - 1 < estimated_pomodoros "
                               "THEN 0 ELSE is_completed END WHERE id = ? AND user_id = ?"),
                args);
        }
        if (to.flower) {
            // One more pomodoro, and done once the count reaches the estimate.
            const QVariantList args{*to.flower, userId};
            co_await txn.rawUpdate(QStringLiteral("UPDATE flowers SET completed_pomodoros = completed_pomodoros + 1 "
                                                  "WHERE id = ? AND user_id = ?"),
                                   args);
            co_await txn.rawUpdate(QStringLiteral("UPDATE flowers SET is_completed = 1 WHERE id = ? AND "
                                                  "completed_pomodoros >= estimated_pomodoros AND user_id = ?"),
                                   args);
        }
    }
}

// What a garden is credited with for rows it takes over from another one.
struct GardenCredit {
    qint64 sessions = 0;
    qint64 minutes = 0;
    qint64 flowers = 0;
};

// Points the rows that `where` picks in each of `tables`, in that order, at garden
// `to` and adds their credit to its counters.
QCoro::Task<> moveToGarden(AppTxn& txn, QStringList tables, QString where, QVariantList whereArgs, QString to,
                           GardenCredit credit) {
    const RowValues pointed{{kGardenId, to}};
    for (const QString& table : tables) {
        co_await txn.update(table, pointed, where, whereArgs);
    }
    const QVariantList args{credit.sessions, credit.minutes, credit.flowers, to};
    co_await txn.rawUpdate(QStringLiteral("UPDATE gardens SET sessions = sessions + ?, nectar_minutes = "
                                          "nectar_minutes + ?, flowers = flowers + ? WHERE id = ?"),
                           args);
}

// ---- default-garden repair ----

// Merges a user's default gardens into the oldest (inside the caller's transaction).
QCoro::Task<> mergeDuplicateDefaults(AppTxn& txn, QString userId) {
    QueryOptions q;
    q.columns = {QStringLiteral("id"), QStringLiteral("sessions"), QStringLiteral("nectar_minutes"),
                 QStringLiteral("flowers")};
    q.where = QStringLiteral("is_default = 1 AND user_id = ?");
    q.whereArgs = {userId};
    q.orderBy = QStringLiteral("created_at ASC, id ASC");
    const DbRows rows = co_await txn.query(kGardens, q);
    if (rows.size() <= 1) {
        co_return;
    }
    const QString kept = rows.first().value(QStringLiteral("id")).toString();
    const QStringList flowersThenSessions{kFlowers, kSessions};
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const DbRow& row = rows[i];
        const QString dropped = row.value(QStringLiteral("id")).toString();
        const QVariantList droppedArgs{dropped};
        const GardenCredit credit{intOr(row.value(QStringLiteral("sessions")), 0),
                                  intOr(row.value(QStringLiteral("nectar_minutes")), 0),
                                  intOr(row.value(QStringLiteral("flowers")), 0)};
        co_await moveToGarden(txn, flowersThenSessions, QStringLiteral("garden_id = ?"), droppedArgs, kept, credit);
        co_await txn.remove(kGardens, QStringLiteral("id = ?"), droppedArgs);
        const RowValues keptValue{{QStringLiteral("value"), kept}};
        const QVariantList activeArgs{QStringLiteral("active_garden_id"), dropped};
        co_await txn.update(QStringLiteral("timer_settings"), keptValue, QStringLiteral("key = ? AND value = ?"),
                            activeArgs);
        appLog(QStringLiteral("Merged default gardens: keep ") + kept + QStringLiteral(", drop ") + dropped);
    }
}

// Points the user's flowers and sessions whose garden no longer exists (of any
// user) to the default garden and credits it with them.
QCoro::Task<> repointOrphans(AppTxn& txn, QString userId) {
    const QVariantList userArgs{userId};
    const std::optional<QString> defaultId = firstStringValue(co_await txn.rawQuery(
        QStringLiteral("SELECT id FROM gardens WHERE is_default = 1 AND user_id = ? ORDER BY "
                       "created_at ASC, id ASC LIMIT 1"),
        userArgs));
    if (!defaultId) {
        co_return;
    }
    GardenCredit credit;
    // Nearly always there is none: the (user, garden) index answers that alone.
    const bool orphanSessions =
        firstIntValue(co_await txn.rawQuery(QStringLiteral("SELECT EXISTS (SELECT 1 FROM focus_sessions WHERE user_id = ? "
                                                           "AND garden_id IS NOT NULL AND garden_id NOT IN (SELECT id "
                                                           "FROM gardens))"),
                                            userArgs))
            .value_or(0) != 0;
    if (orphanSessions) {
        credit.sessions = firstIntValue(co_await txn.rawQuery(
                                            QStringLiteral("SELECT COUNT(*) FROM focus_sessions WHERE user_id = ? AND "
                                                           "garden_id IS NOT NULL AND garden_id NOT IN (SELECT id FROM "
                                                           "gardens) AND is_completed = 1"),
                                            userArgs))
                              .value_or(0);
        credit.minutes = firstIntValue(co_await txn.rawQuery(
                                           QStringLiteral("SELECT COALESCE(SUM(duration_minutes), 0) FROM "
                                                          "focus_sessions WHERE user_id = ? AND garden_id IS NOT NULL "
                                                          "AND garden_id NOT IN (SELECT id FROM gardens) AND "
                                                          "is_completed = 1"),
                                           userArgs))
                             .value_or(0);
    }
    credit.flowers = firstIntValue(co_await txn.rawQuery(
                                       QStringLiteral("SELECT COUNT(*) FROM flowers WHERE user_id = ? AND garden_id IS "
                                                      "NOT NULL AND garden_id NOT IN (SELECT id FROM gardens)"),
                                       userArgs))
                         .value_or(0);
    if (credit.sessions == 0 && credit.flowers == 0) {
        co_return;
    }
    const QStringList sessionsThenFlowers{kSessions, kFlowers};
    co_await moveToGarden(txn, sessionsThenFlowers,
                          QStringLiteral("user_id = ? AND garden_id IS NOT NULL AND garden_id NOT IN (SELECT id "
                                         "FROM gardens)"),
                          userArgs, *defaultId, credit);
    appLog(QStringLiteral("Repointed orphan records to %1: %2 sessions, %3 flowers")
               .arg(*defaultId)
               .arg(credit.sessions)
               .arg(credit.flowers));
}

// The bodies of the write transactions. Each takes its values as parameters so that
// nothing depends on the lifetime of the caller's lambda.

QCoro::Task<> deleteGardenTxn(AppTxn& txn, QString id, QString userId) {
    // The garden's flowers go with it, as the confirmation says; its sessions stay
    // and the next repair credits them to the default garden.
    const QVariantList args{id, userId};
    co_await txn.remove(kFlowers, QStringLiteral("garden_id = ? AND user_id = ?"), args);
    co_await txn.remove(kGardens, kIdAndUser, args);
}

QCoro::Task<> insertFlowerTxn(AppTxn& txn, RowValues values, QString gardenId, QString userId) {
    co_await txn.insert(kFlowers, values);
    const QVariantList args{gardenId, userId};
    co_await txn.rawUpdate(QStringLiteral("UPDATE gardens SET flowers = flowers + 1 WHERE id = ? AND user_id = ?"),
                           args);
}

QCoro::Task<> deleteFlowerTxn(AppTxn& txn, QString id, QString userId, std::optional<QString> gardenId) {
    const QVariantList args{id, userId};
    co_await txn.remove(kFlowers, kIdAndUser, args);
    if (gardenId) {
        const QVariantList gardenArgs{*gardenId, userId};
        co_await txn.rawUpdate(
            QStringLiteral("UPDATE gardens SET flowers = MAX(0, flowers - 1) WHERE id = ? AND user_id = ?"),
            gardenArgs);
    }
}

QCoro::Task<> recordSessionTxn(AppTxn& txn, RowValues values, QString userId, CreditHolder credited,
                               int durationMinutes) {
    co_await txn.insert(kSessions, values);
    const CreditHolder nowhere;
    co_await moveSessionCredit(txn, userId, durationMinutes, nowhere, credited);
}

struct SessionMove {
    QString sessionId;
    QString userId;
    CreditHolder from;
    CreditHolder to;
    qint64 minutes = 0;
    bool completed = false;
};

QCoro::Task<> assignSessionTxn(AppTxn& txn, SessionMove m) {
    const RowValues links{{kGardenId, orNull(m.to.garden)}, {QStringLiteral("flower_id"), orNull(m.to.flower)}};
    const QVariantList args{m.sessionId, m.userId};
    co_await txn.update(kSessions, links, kIdAndUser, args);
    if (m.completed) {
        co_await moveSessionCredit(txn, m.userId, m.minutes, m.from, m.to);
    }
}

QCoro::Task<> repairTxn(AppTxn& txn, QString userId, RowValues fresh) {
    co_await mergeDuplicateDefaults(txn, userId);
    const QVariantList userArgs{userId};
    const qint64 defaults =
        firstIntValue(co_await txn.rawQuery(
                          QStringLiteral("SELECT COUNT(*) FROM gardens WHERE is_default = 1 AND user_id = ?"), userArgs))
            .value_or(0);
    if (defaults != 0) {
        const RowValues yard{{QStringLiteral("icon_key"), Garden::defaultTemplate().iconKey}};
        co_await txn.update(kGardens, yard, QStringLiteral("is_default = 1 AND user_id = ?"), userArgs);
    } else {
        co_await txn.insert(kGardens, fresh);
    }
    co_await repointOrphans(txn, userId);
}

QCoro::Task<int> claimTxn(AppTxn& txn, QString fromUserId, QString toUserId) {
    int total = 0;
    const RowValues owner{{QStringLiteral("user_id"), toUserId}};
    const QVariantList fromArgs{fromUserId};
    for (const QString& table : {kGardens, kFlowers, kSessions}) {
        total += co_await txn.update(table, owner, QStringLiteral("user_id = ?"), fromArgs);
    }
    co_await mergeDuplicateDefaults(txn, toUserId);
    co_return total;
}

QCoro::Task<> requeueTxn(AppTxn& txn) {
    for (const QString& table : {kGardens, kFlowers, kSessions}) {
        co_await txn.rawUpdate(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET user_id = user_id"));
    }
}

// Only the ids are kept, taken before the first wait: the caller's list may change
// while the batch is written.
template <typename T>
QList<std::optional<QString>> idsOf(const QList<T>& records) {
    QList<std::optional<QString>> ids;
    ids.reserve(records.size());
    for (const T& r : records) ids.append(r.id);
    return ids;
}

// Each row's sort_order becomes its place in the list, in one transaction.
QCoro::Task<> writeSortOrder(QString table, QList<std::optional<QString>> ids, QString userId) {
    AppDb db = co_await database().db();
    AppBatch batch = db.batch();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (ids[i]) batch.update(table, {{QStringLiteral("sort_order"), qint64(i)}}, {*ids[i], userId});
    }
    co_await batch.commit();
}

// One of the user's rows by id, with the given columns (all when none), or none.
QCoro::Task<std::optional<DbRow>> userRow(QString table, QStringList columns, QString id, QString userId) {
    QueryOptions q;
    q.columns = std::move(columns);
    q.where = kIdAndUser;
    q.whereArgs = {id, userId};
    q.limit = 1;
    const DbRows rows = co_await database().queryRows(table, q);
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return rows.first();
}

// A new row's "sort_order": one more than the largest the statement finds (0 for the first).
QCoro::Task<qint64> nextSortOrder(QString sql, QVariantList args) {
    co_return (co_await database().readInt(sql, args)).value_or(-1) + 1;
}

}  // namespace

GardenRepository& GardenRepository::instance() {
    static GardenRepository* repository = new GardenRepository();
    return *repository;
}

// ---- reads ----

QCoro::Task<QList<Garden>> GardenRepository::getAllGardens() {
    const QueryOptions q = listOf(QStringLiteral("user_id = ?"), {currentUserId()});
    co_return recordsOf<Garden>(co_await database().queryRows(kGardens, q));
}

QCoro::Task<QList<Flower>> GardenRepository::getAllFlowers() {
    const QueryOptions q = listOf(QStringLiteral("user_id = ?"), {currentUserId()});
    co_return recordsOf<Flower>(co_await database().queryRows(kFlowers, q));
}

QCoro::Task<QHash<QString, QString>> GardenRepository::getFlowerTitles() {
    const QVariantList args{currentUserId()};
    const DbRows rows =
        co_await database().readRows(QStringLiteral("SELECT id, title FROM flowers WHERE user_id = ?"), args);
    QHash<QString, QString> titles;
    titles.reserve(rows.size());
    for (const DbRow& row : rows) titles.insert(row.value(0).toString(), row.value(1).toString());
    co_return titles;
}

QCoro::Task<std::optional<Garden>> GardenRepository::getGarden(QString id) {
    const QStringList allColumns;
    const std::optional<DbRow> row = co_await userRow(kGardens, allColumns, id, currentUserId());
    if (!row) {
        co_return std::nullopt;
    }
    co_return Garden::fromMap(row->toVariantMap());
}

QCoro::Task<QList<Flower>> GardenRepository::getFlowers(QString gardenId) {
    const QueryOptions q = listOf(QStringLiteral("garden_id = ? AND user_id = ?"), {gardenId, currentUserId()});
    co_return recordsOf<Flower>(co_await database().queryRows(kFlowers, q));
}

QCoro::Task<QList<Flower>> GardenRepository::getScheduledFlowers() {
    const QueryOptions q =
        listOf(QStringLiteral("is_completed = 0 AND scheduled_date IS NOT NULL AND user_id = ?"), {currentUserId()});
    co_return recordsOf<Flower>(co_await database().queryRows(kFlowers, q));
}

QCoro::Task<QList<Flower>> GardenRepository::getTodayFlowers() {
    const localdays::DayRange today = localdays::range(now().date());
    const QueryOptions q =
        listOf(QStringLiteral("is_completed = 0 AND scheduled_date >= ? AND scheduled_date < ? AND user_id = ?"),
               {today.startMs, today.endMs, currentUserId()});
    co_return recordsOf<Flower>(co_await database().queryRows(kFlowers, q));
}

QCoro::Task<QList<FocusSession>> GardenRepository::getSessions(QString gardenId, bool completed, int limit,
                                                               std::optional<int> offset) {
    QueryOptions q;
    q.where = QStringLiteral("user_id = ? AND garden_id = ? AND is_completed = ?");
    q.whereArgs = {currentUserId(), gardenId, completed ? 1 : 0};
    q.orderBy = QStringLiteral("completed_at DESC, id DESC");
    q.limit = limit;
    q.offset = offset;
    co_return recordsOf<FocusSession>(co_await database().queryRows(kSessions, q));
}

QCoro::Task<QList<FocusSession>> GardenRepository::getSessionsAfter(QString gardenId, bool completed, int limit,
                                                                    FocusSession last) {
    const qint64 lastMs = last.completedAt.toMSecsSinceEpoch();
    QueryOptions q;
    q.whereArgs = {currentUserId(), gardenId, completed ? 1 : 0, lastMs};
    if (last.id) {
        q.where = QStringLiteral("user_id = ? AND garden_id = ? AND is_completed = ? AND "
                                 "(completed_at < ? OR (completed_at = ? AND id < ?))");
        q.whereArgs << lastMs << *last.id;
    } else {
        q.where = QStringLiteral("user_id = ? AND garden_id = ? AND is_completed = ? AND completed_at < ?");
    }
    q.orderBy = QStringLiteral("completed_at DESC, id DESC");
    q.limit = limit;
    co_return recordsOf<FocusSession>(co_await database().queryRows(kSessions, q));
}

// ---- gardens ----

QCoro::Task<Garden> GardenRepository::insertGarden(Garden garden) {
    const QString userId = currentUserId();
    const QVariantList userArgs{userId};
    const qint64 sortOrder =
        co_await nextSortOrder(QStringLiteral("SELECT MAX(sort_order) FROM gardens WHERE user_id = ?"), userArgs);
    RowValues values = garden.toMap(Clock::instance().nowMs());
    setValue(values, QStringLiteral("id"), newUuid());
    setValue(values, QStringLiteral("user_id"), userId);
    setValue(values, QStringLiteral("sort_order"), sortOrder);
    AppDb db = co_await database().db();
    co_await db.insert(kGardens, values);
    m_changeCounter.raise();
    co_return Garden::fromMap(toVariantMap(values));
}

QCoro::Task<> GardenRepository::updateGarden(Garden garden) {
    const RowValues values{{QStringLiteral("name"), garden.name},
                           {QStringLiteral("accent_color"), qint64(garden.accentColor)},
                           {QStringLiteral("icon_key"), garden.iconKey},
                           {QStringLiteral("icon_color"), qint64(garden.iconColor)},
                           {QStringLiteral("icon_background"), qint64(garden.iconBackground)}};
    const QVariantList args{orNull(garden.id), currentUserId()};
    AppDb db = co_await database().db();
    co_await db.update(kGardens, values, kIdAndUser, args);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::deleteGarden(QString id) {
    const QString userId = currentUserId();
    const QStringList columns{QStringLiteral("is_default")};
    const std::optional<DbRow> row = co_await userRow(kGardens, columns, id, userId);
    if (row && intOr(row->value(QStringLiteral("is_default")), 0) == 1) {
        co_return;
    }
    AppDb db = co_await database().db();
    const auto body = [id, userId](AppTxn& txn) { return deleteGardenTxn(txn, id, userId); };
    co_await db.transaction(body);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::reorderGardens(QList<Garden> gardens) {
    co_await writeSortOrder(kGardens, idsOf(gardens), currentUserId());
    m_changeCounter.raise();
}

// ---- flowers ----

QCoro::Task<Flower> GardenRepository::insertFlower(Flower flower) {
    const QString userId = currentUserId();
    const QString gardenId = flower.gardenId;
    const QVariantList orderArgs{gardenId, userId};
    const qint64 sortOrder = co_await nextSortOrder(
        QStringLiteral("SELECT MAX(sort_order) FROM flowers WHERE garden_id = ? AND user_id = ?"), orderArgs);
    RowValues values = flower.toMap(Clock::instance().nowMs());
    setValue(values, QStringLiteral("id"), newUuid());
    setValue(values, QStringLiteral("user_id"), userId);
    setValue(values, QStringLiteral("sort_order"), sortOrder);
    AppDb db = co_await database().db();
    const auto body = [values, gardenId, userId](AppTxn& txn) {
        return insertFlowerTxn(txn, values, gardenId, userId);
    };
    co_await db.transaction(body);
    m_changeCounter.raise();
    co_return Flower::fromMap(toVariantMap(values));
}

QCoro::Task<> GardenRepository::updateFlower(Flower flower) {
    const RowValues values{
        {QStringLiteral("title"), flower.title},
        {QStringLiteral("estimated_pomodoros"), flower.estimatedPomodoros},
        {QStringLiteral("scheduled_date"),
         flower.scheduledDate ? QVariant(flower.scheduledDate->toMSecsSinceEpoch()) : QVariant()}};
    const QVariantList args{orNull(flower.id), currentUserId()};
    AppDb db = co_await database().db();
    co_await db.update(kFlowers, values, kIdAndUser, args);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::setFlowerCompleted(QString id, bool completed) {
    const RowValues values{{QStringLiteral("is_completed"), completed ? 1 : 0}};
    const QVariantList args{id, currentUserId()};
    AppDb db = co_await database().db();
    co_await db.update(kFlowers, values, kIdAndUser, args);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::deleteFlower(QString id) {
    const QString userId = currentUserId();
    const QStringList columns{kGardenId};
    const std::optional<DbRow> row = co_await userRow(kFlowers, columns, id, userId);
    if (!row) {
        co_return;
    }
    const std::optional<QString> gardenId = textOrNone(row->value(kGardenId));
    AppDb db = co_await database().db();
    const auto body = [id, userId, gardenId](AppTxn& txn) { return deleteFlowerTxn(txn, id, userId, gardenId); };
    co_await db.transaction(body);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::reorderFlowers(QList<Flower> flowers) {
    co_await writeSortOrder(kFlowers, idsOf(flowers), currentUserId());
    m_changeCounter.raise();
}

// ---- sessions ----

QCoro::Task<> GardenRepository::recordSession(QDateTime completedAt, int durationMinutes,
                                              std::optional<QString> flowerId, std::optional<QString> gardenId,
                                              QDateTime startedAt) {
    const QString userId = currentUserId();
    const RowValues values{{QStringLiteral("id"), newUuid()},
                           {QStringLiteral("user_id"), userId},
                           {kGardenId, orNull(gardenId)},
                           {QStringLiteral("flower_id"), orNull(flowerId)},
                           {QStringLiteral("started_at"), startedAt.toMSecsSinceEpoch()},
                           {QStringLiteral("completed_at"), completedAt.toMSecsSinceEpoch()},
                           {QStringLiteral("duration_minutes"), durationMinutes},
                           {QStringLiteral("is_completed"), 1}};
    // The garden credited is `gardenId`, whichever garden the flower belongs to.
    const CreditHolder credited{gardenId, flowerId};
    AppDb db = co_await database().db();
    const auto body = [values, userId, credited, durationMinutes](AppTxn& txn) {
        return recordSessionTxn(txn, values, userId, credited, durationMinutes);
    };
    co_await db.transaction(body);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::recordAbortedSession(std::optional<QString> flowerId,
                                                     std::optional<QString> gardenId,
                                                     std::optional<QDateTime> startedAt) {
    const QDateTime stamp = now();
    const RowValues values{{QStringLiteral("id"), newUuid()},
                           {QStringLiteral("user_id"), currentUserId()},
                           {kGardenId, orNull(gardenId)},
                           {QStringLiteral("flower_id"), orNull(flowerId)},
                           {QStringLiteral("started_at"), startedAt.value_or(stamp).toMSecsSinceEpoch()},
                           {QStringLiteral("completed_at"), stamp.toMSecsSinceEpoch()},
                           {QStringLiteral("duration_minutes"), 0},
                           {QStringLiteral("is_completed"), 0}};
    AppDb db = co_await database().db();
    co_await db.insert(kSessions, values);
    m_changeCounter.raise();
}

QCoro::Task<bool> GardenRepository::hasSessionStartedAt(QDateTime startedAt) {
    const QVariantList args{currentUserId(), startedAt.toMSecsSinceEpoch()};
    const std::optional<qint64> count = co_await database().readInt(
        QStringLiteral("SELECT COUNT(*) FROM focus_sessions WHERE user_id = ? AND started_at = ?"), args);
    co_return count.value_or(0) > 0;
}

QCoro::Task<> GardenRepository::assignSession(std::optional<QString> flowerId, std::optional<QString> gardenId,
                                              QString sessionId) {
    const QString userId = currentUserId();
    const QStringList columns{kGardenId, QStringLiteral("flower_id"), QStringLiteral("duration_minutes"),
                              QStringLiteral("is_completed")};
    const std::optional<DbRow> row = co_await userRow(kSessions, columns, sessionId, userId);
    if (!row) {
        co_return;
    }
    SessionMove move;
    move.sessionId = sessionId;
    move.userId = userId;
    move.from = {textOrNone(row->value(kGardenId)), textOrNone(row->value(QStringLiteral("flower_id")))};
    move.to = {gardenId, flowerId};
    move.minutes = intOr(row->value(QStringLiteral("duration_minutes")), 0);
    move.completed = intOr(row->value(QStringLiteral("is_completed")), 0) == 1;
    AppDb db = co_await database().db();
    const auto body = [move](AppTxn& txn) { return assignSessionTxn(txn, move); };
    co_await db.transaction(body);
    m_changeCounter.raise();
}

// ---- set-up, repair, accounts ----

QCoro::Task<bool> GardenRepository::seedStarterFlower(QString title) {
    const QVariantList userArgs{currentUserId()};
    const std::optional<qint64> flowers =
        co_await database().readInt(QStringLiteral("SELECT COUNT(*) FROM flowers WHERE user_id = ?"), userArgs);
    if (flowers.value_or(0) > 0) {
        co_return false;
    }
    const std::optional<QString> gardenId = co_await database().readString(
        QStringLiteral("SELECT id FROM gardens WHERE user_id = ? ORDER BY is_default DESC, sort_order "
                       "ASC, created_at ASC LIMIT 1"),
        userArgs);
    if (!gardenId) {
        co_return false;
    }
    Flower flower;
    flower.gardenId = *gardenId;
    flower.title = title;
    flower.estimatedPomodoros = 1;
    flower.completedPomodoros = 0;
    flower.isCompleted = false;
    flower.scheduledDate = now();
    flower.sortOrder = 0;
    co_await insertFlower(flower);
    co_return true;
}

QCoro::Task<> GardenRepository::flowerDefaultsIfEmpty() {
    const QString userId = currentUserId();
    RowValues fresh = Garden::defaultTemplate().toMap(Clock::instance().nowMs());
    setValue(fresh, QStringLiteral("id"), newUuid());
    setValue(fresh, QStringLiteral("user_id"), userId);
    AppDb db = co_await database().db();
    const auto body = [userId, fresh](AppTxn& txn) { return repairTxn(txn, userId, fresh); };
    co_await db.transaction(body);
    m_changeCounter.raise();
}

QCoro::Task<int> GardenRepository::claimLocalData(QString fromUserId, QString toUserId) {
    if (fromUserId.isEmpty() || toUserId.isEmpty() || fromUserId == toUserId) {
        co_return 0;
    }
    AppDb db = co_await database().db();
    const auto body = [fromUserId, toUserId](AppTxn& txn) { return claimTxn(txn, fromUserId, toUserId); };
    const int moved = co_await db.transaction(body);
    m_changeCounter.raise();
    co_return moved;
}

QCoro::Task<> GardenRepository::requeueAllForUpload() {
    AppDb db = co_await database().db();
    const auto body = [](AppTxn& txn) { return requeueTxn(txn); };
    co_await db.transaction(body);
}

}  // namespace tamrivel
