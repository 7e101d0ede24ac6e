#include "services/garden_repository.h"

#include <utility>

#include "models/uuid.h"
#include "services/app_db.h"
#include "services/local_days.h"
#include "services/log/app_log.h"
#include "services/user_store.h"

namespace tamrivel {

namespace {

const QString kGardens = QStringLiteral("gardens");
const QString kFlowers = QStringLiteral("flowers");
const QString kSessions = QStringLiteral("focus_sessions");
const QString kIdAndUser = QStringLiteral("id = ? AND user_id = ?");
const QString kListOrder = QStringLiteral("sort_order ASC, created_at ASC");

QString currentUserId() {
    return UserStore::instance().userId();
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

qint64 intOr(const QVariant& v, qint64 fallback) {
    if (!v.isValid() || v.isNull()) {
        return fallback;
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : fallback;
}

std::optional<QString> textOrNone(const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        return std::nullopt;
    }
    return v.toString();
}

QList<Garden> toGardens(const DbRows& rows) {
    QList<Garden> list;
    list.reserve(rows.size());
    for (const DbRow& row : rows) {
        list.append(Garden::fromMap(row.toVariantMap()));
    }
    return list;
}

QList<Flower> toFlowers(const DbRows& rows) {
    QList<Flower> list;
    list.reserve(rows.size());
    for (const DbRow& row : rows) {
        list.append(Flower::fromMap(row.toVariantMap()));
    }
    return list;
}

// Adds to `exec` the credit of one completed session to a flower: one more
// pomodoro, and done once the count reaches the estimate.
template <typename Exec>
QCoro::Task<> creditFlower(Exec& exec, QString flowerId, QString userId) {
    auto call1 = exec.rawUpdate(
        QStringLiteral("UPDATE flowers SET completed_pomodoros = completed_pomodoros + 1 "
                       "WHERE id = ? AND user_id = ?"),
        {flowerId, userId});
    co_await std::move(call1);
    auto call2 = exec.rawUpdate(
        QStringLiteral("UPDATE flowers SET is_completed = 1 WHERE id = ? AND completed_pomodoros "
                       ">= estimated_pomodoros AND user_id = ?"),
        {flowerId, userId});
    co_await std::move(call2);
}

// Merges a user's default gardens into the oldest (inside the caller's transaction).
QCoro::Task<> mergeDuplicateDefaults(AppTxn& txn, QString userId) {
    QueryOptions q;
    q.columns = {QStringLiteral("id"), QStringLiteral("sessions"), QStringLiteral("nectar_minutes"),
                 QStringLiteral("flowers")};
    q.where = QStringLiteral("is_default = 1 AND user_id = ?");
    q.whereArgs = {userId};
    q.orderBy = QStringLiteral("created_at ASC, id ASC");
    auto call3 = txn.query(kGardens, q);
    const DbRows rows = co_await std::move(call3);
    if (rows.size() <= 1) {
        co_return;
    }
    const QString kept = rows.first().value(QStringLiteral("id")).toString();
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const DbRow& row = rows[i];
        const QString dropped = row.value(QStringLiteral("id")).toString();
        auto call4 = txn.update(kFlowers, {{QStringLiteral("garden_id"), kept}},
                            QStringLiteral("garden_id = ?"), {dropped});
        co_await std::move(call4);
        auto call5 = txn.update(kSessions, {{QStringLiteral("garden_id"), kept}},
                            QStringLiteral("garden_id = ?"), {dropped});
        co_await std::move(call5);
        auto call6 = txn.rawUpdate(
            QStringLiteral("UPDATE gardens SET sessions = sessions + ?, nectar_minutes = "
                           "nectar_minutes + ?, flowers = flowers + ? WHERE id = ?"),
            {intOr(row.value(QStringLiteral("sessions")), 0),
             intOr(row.value(QStringLiteral("nectar_minutes")), 0),
             intOr(row.value(QStringLiteral("flowers")), 0), kept});
        co_await std::move(call6);
        auto call7 = txn.remove(kGardens, QStringLiteral("id = ?"), {dropped});
        co_await std::move(call7);
        auto call8 = txn.update(QStringLiteral("timer_settings"), {{QStringLiteral("value"), kept}},
                            QStringLiteral("key = ? AND value = ?"),
                            {QStringLiteral("active_garden_id"), dropped});
        co_await std::move(call8);
        appLog(QStringLiteral("Merged default gardens: keep ") + kept + QStringLiteral(", drop ") +
               dropped);
    }
}

// Points the user's flowers and sessions whose garden no longer exists (of any
// user) to the default garden and credits it with them.
QCoro::Task<> repointOrphans(AppTxn& txn, QString userId) {
    auto call9 = txn.rawQuery(
        QStringLiteral("SELECT id FROM gardens WHERE is_default = 1 AND user_id = ? ORDER BY "
                       "created_at ASC, id ASC LIMIT 1"),
        {userId});
    const std::optional<QString> defaultId = firstStringValue(co_await std::move(call9));
    if (!defaultId) {
        co_return;
    }
    auto call10 = txn.rawQuery(
                                              QStringLiteral(
                                                  "SELECT COUNT(*) FROM focus_sessions WHERE user_id = ? AND "
                                                  "garden_id IS NOT NULL AND garden_id NOT IN (SELECT id FROM "
                                                  "gardens) AND is_completed = 1"),
                                              {userId});
    const qint64 sessions = firstIntValue(co_await std::move(call10))
                                .value_or(0);
    auto call11 = txn.rawQuery(
                                             QStringLiteral(
                                                 "SELECT COALESCE(SUM(duration_minutes), 0) FROM focus_sessions "
                                                 "WHERE user_id = ? AND garden_id IS NOT NULL AND garden_id NOT IN "
                                                 "(SELECT id FROM gardens) AND is_completed = 1"),
                                             {userId});
    const qint64 minutes = firstIntValue(co_await std::move(call11))
                               .value_or(0);
    auto call12 = txn.rawQuery(
                                             QStringLiteral(
                                                 "SELECT COUNT(*) FROM flowers WHERE user_id = ? AND garden_id IS "
                                                 "NOT NULL AND garden_id NOT IN (SELECT id FROM gardens)"),
                                             {userId});
    const qint64 flowers = firstIntValue(co_await std::move(call12))
                               .value_or(0);
    if (sessions == 0 && flowers == 0) {
        co_return;
    }
    const QString orphanWhere = QStringLiteral(
        "user_id = ? AND garden_id IS NOT NULL AND garden_id NOT IN (SELECT id FROM gardens)");
    auto call13 = txn.update(kSessions, {{QStringLiteral("garden_id"), *defaultId}}, orphanWhere, {userId});
    co_await std::move(call13);
    auto call14 = txn.update(kFlowers, {{QStringLiteral("garden_id"), *defaultId}}, orphanWhere, {userId});
    co_await std::move(call14);
    auto call15 = txn.rawUpdate(
        QStringLiteral("UPDATE gardens SET sessions = sessions + ?, nectar_minutes = nectar_minutes + "
                       "?, flowers = flowers + ? WHERE id = ?"),
        {sessions, minutes, flowers, *defaultId});
    co_await std::move(call15);
    appLog(QStringLiteral("Repointed orphan records to %1: %2 sessions, %3 flowers")
               .arg(*defaultId)
               .arg(sessions)
               .arg(flowers));
}


// The bodies of the write transactions. Each takes its values as parameters so that
// nothing depends on the lifetime of the caller's lambda.

QCoro::Task<> deleteGardenTxn(AppTxn& txn, QString id, QString userId) {
    // The garden's flowers go with it, as the confirmation says; its sessions stay
    // and the next repair credits them to the default garden.
    auto call16 = txn.remove(kFlowers, QStringLiteral("garden_id = ? AND user_id = ?"), {id, userId});
    co_await std::move(call16);
    auto call17 = txn.remove(kGardens, kIdAndUser, {id, userId});
    co_await std::move(call17);
}

QCoro::Task<> insertFlowerTxn(AppTxn& txn, RowValues values, QString gardenId, QString userId) {
    auto call18 = txn.insert(kFlowers, values);
    co_await std::move(call18);
    auto call19 = txn.rawUpdate(
        QStringLiteral("UPDATE gardens SET flowers = flowers + 1 WHERE id = ? AND user_id = ?"),
        {gardenId, userId});
    co_await std::move(call19);
}

QCoro::Task<> deleteFlowerTxn(AppTxn& txn, QString id, QString userId, std::optional<QString> gardenId) {
    auto call20 = txn.remove(kFlowers, kIdAndUser, {id, userId});
    co_await std::move(call20);
    if (gardenId) {
        auto call21 = txn.rawUpdate(
            QStringLiteral("UPDATE gardens SET flowers = MAX(0, flowers - 1) WHERE id = ? AND user_id = ?"),
            {*gardenId, userId});
        co_await std::move(call21);
    }
}

QCoro::Task<> recordSessionTxn(AppTxn& txn, RowValues values, QString userId, std::optional<QString> gardenId,
                               std::optional<QString> flowerId, int durationMinutes) {
    auto call22 = txn.insert(kSessions, values);
    co_await std::move(call22);
    if (gardenId) {
        auto call23 = txn.rawUpdate(
            QStringLiteral("UPDATE gardens SET sessions = sessions + 1, nectar_minutes = "
                           "nectar_minutes + ? WHERE id = ? AND user_id = ?"),
            {durationMinutes, *gardenId, userId});
        co_await std::move(call23);
    }
    if (flowerId) {
        auto call24 = creditFlower(txn, *flowerId, userId);
        co_await std::move(call24);
    }
}

struct SessionMove {
    QString sessionId;
    QString userId;
    std::optional<QString> oldGarden, oldFlower, newGarden, newFlower;
    qint64 minutes = 0;
    bool completed = false;
};

QCoro::Task<> assignSessionTxn(AppTxn& txn, SessionMove m) {
    auto call25 = txn.update(kSessions,
                        {{QStringLiteral("garden_id"), orNull(m.newGarden)},
                         {QStringLiteral("flower_id"), orNull(m.newFlower)}},
                        kIdAndUser, {m.sessionId, m.userId});
    co_await std::move(call25);
    if (!m.completed) {
        co_return;
    }
    if (m.oldGarden != m.newGarden) {
        if (m.oldGarden) {
            auto call26 = txn.rawUpdate(
                QStringLiteral("UPDATE gardens SET sessions = MAX(0, sessions - 1), nectar_minutes = "
                               "MAX(0, nectar_minutes - ?) WHERE id = ? AND user_id = ?"),
                {m.minutes, *m.oldGarden, m.userId});
            co_await std::move(call26);
        }
        if (m.newGarden) {
            auto call27 = txn.rawUpdate(
                QStringLiteral("UPDATE gardens SET sessions = sessions + 1, nectar_minutes = "
                               "nectar_minutes + ? WHERE id = ? AND user_id = ?"),
                {m.minutes, *m.newGarden, m.userId});
            co_await std::move(call27);
        }
    }
    if (m.oldFlower != m.newFlower) {
        if (m.oldFlower) {
            auto call28 = txn.rawUpdate(
                QStringLiteral("UPDATE flowers SET completed_pomodoros = MAX(0, completed_pomodoros - 1), "
                               "is_completed = CASE WHEN completed_pomodoros - 1 < estimated_pomodoros "
                               "THEN 0 ELSE is_completed END WHERE id = ? AND user_id = ?"),
                {*m.oldFlower, m.userId});
            // Both assignments read the values from before the statement: the flower
            // reopens exactly when its old count minus one is below the estimate.
            co_await std::move(call28);
        }
        if (m.newFlower) {
            auto call29 = creditFlower(txn, *m.newFlower, m.userId);
            co_await std::move(call29);
        }
    }
}

QCoro::Task<> repairTxn(AppTxn& txn, QString userId, RowValues fresh) {
    auto call30 = mergeDuplicateDefaults(txn, userId);
    co_await std::move(call30);
    auto call31 = txn.rawQuery(
                          QStringLiteral("SELECT COUNT(*) FROM gardens WHERE is_default = 1 AND user_id = ?"),
                          {userId});
    const qint64 defaults =
        firstIntValue(co_await std::move(call31))
            .value_or(0);
    if (defaults != 0) {
        auto call32 = txn.update(kGardens, {{QStringLiteral("icon_key"), QStringLiteral("yard")}},
                            QStringLiteral("is_default = 1 AND user_id = ?"), {userId});
        co_await std::move(call32);
    } else {
        auto call33 = txn.insert(kGardens, fresh);
        co_await std::move(call33);
    }
    auto call34 = repointOrphans(txn, userId);
    co_await std::move(call34);
}

QCoro::Task<int> claimTxn(AppTxn& txn, QString fromUserId, QString toUserId) {
    int total = 0;
    for (const QString& table : {kGardens, kFlowers, kSessions}) {
        auto call35 = txn.update(table, {{QStringLiteral("user_id"), toUserId}},
                                     QStringLiteral("user_id = ?"), {fromUserId});
        total += co_await std::move(call35);
    }
    auto call36 = mergeDuplicateDefaults(txn, toUserId);
    co_await std::move(call36);
    co_return total;
}

QCoro::Task<> requeueTxn(AppTxn& txn) {
    for (const QString& table : {kGardens, kFlowers, kSessions}) {
        auto call37 = txn.rawUpdate(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET user_id = user_id"));
        co_await std::move(call37);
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
    auto opening = AppDatabase::instance().db();
    AppDb db = co_await std::move(opening);
    AppBatch batch = db.batch();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (ids[i]) batch.update(table, {{QStringLiteral("sort_order"), qint64(i)}}, {*ids[i], userId});
    }
    co_await batch.commit();
}

}  // namespace

GardenRepository& GardenRepository::instance() {
    static GardenRepository* repository = new GardenRepository();
    return *repository;
}

GardenRepository::GardenRepository() : m_clock([] { return QDateTime::currentDateTime(); }) {}

void GardenRepository::setClock(Clock clock) {
    m_clock = std::move(clock);
}

QDateTime GardenRepository::now() const {
    return m_clock();
}

// ---- reads ----

QCoro::Task<QList<Garden>> GardenRepository::getAllGardens() {
    QueryOptions q;
    q.where = QStringLiteral("user_id = ?");
    q.whereArgs = {currentUserId()};
    q.orderBy = kListOrder;
    auto call38 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call38);
    auto call39 = db.query(kGardens, q);
    co_return toGardens(co_await std::move(call39));
}

QCoro::Task<QList<Flower>> GardenRepository::getAllFlowers() {
    QueryOptions q;
    q.where = QStringLiteral("user_id = ?");
    q.whereArgs = {currentUserId()};
    q.orderBy = kListOrder;
    auto call40 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call40);
    auto call41 = db.query(kFlowers, q);
    co_return toFlowers(co_await std::move(call41));
}

QCoro::Task<std::optional<Garden>> GardenRepository::getGarden(QString id) {
    QueryOptions q;
    q.where = kIdAndUser;
    q.whereArgs = {id, currentUserId()};
    q.limit = 1;
    auto call42 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call42);
    auto call43 = db.query(kGardens, q);
    const DbRows rows = co_await std::move(call43);
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return Garden::fromMap(rows.first().toVariantMap());
}

QCoro::Task<QList<Flower>> GardenRepository::getFlowers(QString gardenId) {
    QueryOptions q;
    q.where = QStringLiteral("garden_id = ? AND user_id = ?");
    q.whereArgs = {gardenId, currentUserId()};
    q.orderBy = kListOrder;
    auto call44 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call44);
    auto call45 = db.query(kFlowers, q);
    co_return toFlowers(co_await std::move(call45));
}

QCoro::Task<QList<Flower>> GardenRepository::getScheduledFlowers() {
    QueryOptions q;
    q.where = QStringLiteral("is_completed = 0 AND scheduled_date IS NOT NULL AND user_id = ?");
    q.whereArgs = {currentUserId()};
    q.orderBy = kListOrder;
    auto call46 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call46);
    auto call47 = db.query(kFlowers, q);
    co_return toFlowers(co_await std::move(call47));
}

QCoro::Task<QList<Flower>> GardenRepository::getTodayFlowers() {
    const localdays::DayRange today = localdays::range(now().date());
    QueryOptions q;
    q.where = QStringLiteral(
        "is_completed = 0 AND scheduled_date >= ? AND scheduled_date < ? AND user_id = ?");
    q.whereArgs = {today.startMs, today.endMs, currentUserId()};
    q.orderBy = kListOrder;
    auto call48 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call48);
    auto call49 = db.query(kFlowers, q);
    co_return toFlowers(co_await std::move(call49));
}

QCoro::Task<QList<FocusSession>> GardenRepository::getSessions(QString gardenId, bool completed,
                                                               int limit, std::optional<int> offset) {
    QueryOptions q;
    q.where = QStringLiteral("user_id = ? AND garden_id = ? AND is_completed = ?");
    q.whereArgs = {currentUserId(), gardenId, completed ? 1 : 0};
    q.orderBy = QStringLiteral("completed_at DESC, id DESC");
    q.limit = limit;
    q.offset = offset;
    auto call50 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call50);
    auto call51 = db.query(kSessions, q);
    const DbRows rows = co_await std::move(call51);
    QList<FocusSession> list;
    list.reserve(rows.size());
    for (const DbRow& row : rows) {
        list.append(FocusSession::fromMap(row.toVariantMap()));
    }
    co_return list;
}

// ---- gardens ----

QCoro::Task<Garden> GardenRepository::insertGarden(Garden garden) {
    const QString userId = currentUserId();
    auto call52 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call52);
    auto call53 = db.rawQuery(
                          QStringLiteral("SELECT MAX(sort_order) FROM gardens WHERE user_id = ?"),
                          {userId});
    const qint64 maxOrder =
        firstIntValue(co_await std::move(call53))
            .value_or(-1);
    RowValues values = garden.toMap(now().toMSecsSinceEpoch());
    setValue(values, QStringLiteral("id"), newUuid());
    setValue(values, QStringLiteral("user_id"), userId);
    setValue(values, QStringLiteral("sort_order"), maxOrder + 1);
    auto call54 = db.insert(kGardens, values);
    co_await std::move(call54);
    m_changeCounter.raise();
    co_return Garden::fromMap(toVariantMap(values));
}

QCoro::Task<> GardenRepository::updateGarden(Garden garden) {
    const QString userId = currentUserId();
    auto call55 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call55);
    auto call56 = db.update(kGardens,
                       {{QStringLiteral("name"), garden.name},
                        {QStringLiteral("accent_color"), qint64(garden.accentColor)},
                        {QStringLiteral("icon_key"), garden.iconKey},
                        {QStringLiteral("icon_color"), qint64(garden.iconColor)},
                        {QStringLiteral("icon_background"), qint64(garden.iconBackground)}},
                       kIdAndUser, {orNull(garden.id), userId});
    co_await std::move(call56);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::deleteGarden(QString id) {
    const QString userId = currentUserId();
    auto call57 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call57);
    QueryOptions q;
    q.columns = {QStringLiteral("is_default")};
    q.where = kIdAndUser;
    q.whereArgs = {id, userId};
    q.limit = 1;
    auto call58 = db.query(kGardens, q);
    const DbRows rows = co_await std::move(call58);
    if (!rows.isEmpty() && intOr(rows.first().value(QStringLiteral("is_default")), 0) == 1) {
        co_return;
    }
    auto call59 = db.transaction([id, userId](AppTxn& txn) { return deleteGardenTxn(txn, id, userId); });
    co_await std::move(call59);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::reorderGardens(QList<Garden> gardens) {
    auto writing = writeSortOrder(kGardens, idsOf(gardens), currentUserId());
    co_await std::move(writing);
    m_changeCounter.raise();
}

// ---- flowers ----

QCoro::Task<Flower> GardenRepository::insertFlower(Flower flower) {
    const QString userId = currentUserId();
    auto call61 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call61);
    auto call62 = db.rawQuery(
                          QStringLiteral("SELECT MAX(sort_order) FROM flowers WHERE garden_id = ? AND user_id = ?"),
                          {flower.gardenId, userId});
    const qint64 maxOrder =
        firstIntValue(co_await std::move(call62))
            .value_or(-1);
    RowValues values = flower.toMap(now().toMSecsSinceEpoch());
    setValue(values, QStringLiteral("id"), newUuid());
    setValue(values, QStringLiteral("user_id"), userId);
    setValue(values, QStringLiteral("sort_order"), maxOrder + 1);
    const QString gardenId = flower.gardenId;
    auto call63 = db.transaction(
        [values, gardenId, userId](AppTxn& txn) { return insertFlowerTxn(txn, values, gardenId, userId); });
    co_await std::move(call63);
    m_changeCounter.raise();
    co_return Flower::fromMap(toVariantMap(values));
}

QCoro::Task<> GardenRepository::updateFlower(Flower flower) {
    const QString userId = currentUserId();
    auto call64 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call64);
    auto call65 = db.update(
        kFlowers,
        {{QStringLiteral("title"), flower.title},
         {QStringLiteral("estimated_pomodoros"), flower.estimatedPomodoros},
         {QStringLiteral("scheduled_date"),
          flower.scheduledDate ? QVariant(flower.scheduledDate->toMSecsSinceEpoch()) : QVariant()}},
        kIdAndUser, {orNull(flower.id), userId});
    co_await std::move(call65);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::setFlowerCompleted(QString id, bool completed) {
    const QString userId = currentUserId();
    auto call66 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call66);
    auto call67 = db.update(kFlowers, {{QStringLiteral("is_completed"), completed ? 1 : 0}}, kIdAndUser,
                       {id, userId});
    co_await std::move(call67);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::deleteFlower(QString id) {
    const QString userId = currentUserId();
    auto call68 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call68);
    QueryOptions q;
    q.columns = {QStringLiteral("garden_id")};
    q.where = kIdAndUser;
    q.whereArgs = {id, userId};
    auto call69 = db.query(kFlowers, q);
    const DbRows rows = co_await std::move(call69);
    if (rows.isEmpty()) {
        co_return;
    }
    const std::optional<QString> gardenId = textOrNone(rows.first().value(QStringLiteral("garden_id")));
    auto call70 = db.transaction(
        [id, userId, gardenId](AppTxn& txn) { return deleteFlowerTxn(txn, id, userId, gardenId); });
    co_await std::move(call70);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::reorderFlowers(QList<Flower> flowers) {
    auto writing = writeSortOrder(kFlowers, idsOf(flowers), currentUserId());
    co_await std::move(writing);
    m_changeCounter.raise();
}

// ---- sessions ----

QCoro::Task<> GardenRepository::recordSession(QDateTime completedAt, int durationMinutes,
                                              std::optional<QString> flowerId,
                                              std::optional<QString> gardenId, QDateTime startedAt) {
    const QString userId = currentUserId();
    const RowValues values{{QStringLiteral("id"), newUuid()},
                           {QStringLiteral("user_id"), userId},
                           {QStringLiteral("garden_id"), orNull(gardenId)},
                           {QStringLiteral("flower_id"), orNull(flowerId)},
                           {QStringLiteral("started_at"), startedAt.toMSecsSinceEpoch()},
                           {QStringLiteral("completed_at"), completedAt.toMSecsSinceEpoch()},
                           {QStringLiteral("duration_minutes"), durationMinutes},
                           {QStringLiteral("is_completed"), 1}};
    auto call72 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call72);
    auto call73 = db.transaction([values, userId, gardenId, flowerId, durationMinutes](AppTxn& txn) {
        return recordSessionTxn(txn, values, userId, gardenId, flowerId, durationMinutes);
    });
    co_await std::move(call73);
    m_changeCounter.raise();
}

QCoro::Task<> GardenRepository::recordAbortedSession(std::optional<QString> flowerId,
                                                     std::optional<QString> gardenId,
                                                     std::optional<QDateTime> startedAt) {
    const QString userId = currentUserId();
    const QDateTime stamp = now();
    auto call74 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call74);
    auto call75 = db.insert(kSessions,
                       {{QStringLiteral("id"), newUuid()},
                        {QStringLiteral("user_id"), userId},
                        {QStringLiteral("garden_id"), orNull(gardenId)},
                        {QStringLiteral("flower_id"), orNull(flowerId)},
                        {QStringLiteral("started_at"), startedAt.value_or(stamp).toMSecsSinceEpoch()},
                        {QStringLiteral("completed_at"), stamp.toMSecsSinceEpoch()},
                        {QStringLiteral("duration_minutes"), 0},
                        {QStringLiteral("is_completed"), 0}});
    co_await std::move(call75);
    m_changeCounter.raise();
}

QCoro::Task<bool> GardenRepository::hasSessionStartedAt(QDateTime startedAt) {
    auto call76 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call76);
    auto call77 = db.rawQuery(
                          QStringLiteral("SELECT COUNT(*) FROM focus_sessions WHERE user_id = ? AND started_at = ?"),
                          {currentUserId(), startedAt.toMSecsSinceEpoch()});
    const qint64 count =
        firstIntValue(co_await std::move(call77))
            .value_or(0);
    co_return count > 0;
}

QCoro::Task<> GardenRepository::assignSession(std::optional<QString> flowerId,
                                              std::optional<QString> gardenId, QString sessionId) {
    const QString userId = currentUserId();
    auto call78 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call78);
    QueryOptions q;
    q.columns = {QStringLiteral("garden_id"), QStringLiteral("flower_id"),
                 QStringLiteral("duration_minutes"), QStringLiteral("is_completed")};
    q.where = kIdAndUser;
    q.whereArgs = {sessionId, userId};
    q.limit = 1;
    auto call79 = db.query(kSessions, q);
    const DbRows rows = co_await std::move(call79);
    if (rows.isEmpty()) {
        co_return;
    }
    const DbRow& row = rows.first();
    const std::optional<QString> oldGarden = textOrNone(row.value(QStringLiteral("garden_id")));
    const std::optional<QString> oldFlower = textOrNone(row.value(QStringLiteral("flower_id")));
    const qint64 minutes = intOr(row.value(QStringLiteral("duration_minutes")), 0);
    const bool completed = intOr(row.value(QStringLiteral("is_completed")), 0) == 1;

    SessionMove move;
    move.sessionId = sessionId;
    move.userId = userId;
    move.oldGarden = oldGarden;
    move.oldFlower = oldFlower;
    move.newGarden = gardenId;
    move.newFlower = flowerId;
    move.minutes = minutes;
    move.completed = completed;
    auto call80 = db.transaction([move](AppTxn& txn) { return assignSessionTxn(txn, move); });
    co_await std::move(call80);
    m_changeCounter.raise();
}

// ---- set-up, repair, accounts ----

QCoro::Task<bool> GardenRepository::seedStarterFlower(QString title) {
    const QString userId = currentUserId();
    auto call81 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call81);
    auto call82 = db.rawQuery(QStringLiteral("SELECT COUNT(*) FROM flowers WHERE user_id = ?"),
                                           {userId});
    const qint64 flowers =
        firstIntValue(co_await std::move(call82))
            .value_or(0);
    if (flowers > 0) {
        co_return false;
    }
    auto call83 = db.rawQuery(
        QStringLiteral("SELECT id FROM gardens WHERE user_id = ? ORDER BY is_default DESC, sort_order "
                       "ASC, created_at ASC LIMIT 1"),
        {userId});
    const std::optional<QString> gardenId = firstStringValue(co_await std::move(call83));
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
    auto call84 = insertFlower(flower);
    co_await std::move(call84);
    co_return true;
}

QCoro::Task<> GardenRepository::flowerDefaultsIfEmpty() {
    const QString userId = currentUserId();
    RowValues fresh = Garden::defaultTemplate().toMap(now().toMSecsSinceEpoch());
    setValue(fresh, QStringLiteral("id"), newUuid());
    setValue(fresh, QStringLiteral("user_id"), userId);
    auto call85 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call85);
    auto call86 = db.transaction([userId, fresh](AppTxn& txn) { return repairTxn(txn, userId, fresh); });
    co_await std::move(call86);
    m_changeCounter.raise();
}

QCoro::Task<int> GardenRepository::claimLocalData(QString fromUserId, QString toUserId) {
    if (fromUserId.isEmpty() || toUserId.isEmpty() || fromUserId == toUserId) {
        co_return 0;
    }
    auto call87 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call87);
    auto call88 = db.transaction(
        [fromUserId, toUserId](AppTxn& txn) { return claimTxn(txn, fromUserId, toUserId); });
    const int moved = co_await std::move(call88);
    m_changeCounter.raise();
    co_return moved;
}

QCoro::Task<> GardenRepository::requeueAllForUpload() {
    auto call89 = AppDatabase::instance().db();
    AppDb db = co_await std::move(call89);
    auto call90 = db.transaction([](AppTxn& txn) { return requeueTxn(txn); });
    co_await std::move(call90);
}

}  // namespace tamrivel
