#include "five_year_history.h"

#include <QTemporaryDir>

#include "platform/clock/manual_clock.h"
#include "platform/crypt/crypt.h"
#include "services/app_db.h"
#include "services/garden_repository.h"
#include "services/stats_repository.h"
#include "services/user_store.h"

namespace tamrivel::bench {

namespace {

QCoro::Task<bool> voidTask(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
}

class Account : public AccountSource {
public:
    std::optional<QString> currentUserId() const override { return QStringLiteral("bench-user"); }
};

QCoro::Task<> seedChunk(syncdb::WriteContext& c, int from, int to, qint64 endMs) {
    for (int i = from; i < to; ++i) {
        // Five years back from today, about 11 sessions a day; every tenth interrupted.
        const qint64 completedAt = endMs - qint64(i) * (5LL * 365 * 86400000 / 20000);
        QVariantList args{QStringLiteral("s%1").arg(i), i % 7 == 0 ? QStringLiteral("other-user") : QStringLiteral("bench-user"),
                          QStringLiteral("g%1").arg(i % 30), QStringLiteral("f%1").arg(i % 2000),
                          completedAt - 25 * 60000, completedAt, i % 10 == 0 ? 0 : 25, i % 10 == 0 ? 0 : 1};
        auto t = c.execute(QStringLiteral("INSERT INTO focus_sessions (id, user_id, garden_id, flower_id, started_at, "
                                          "completed_at, duration_minutes, is_completed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           args);
        co_await std::move(t);
    }
}

QCoro::Task<> seedRest(syncdb::WriteContext& c, qint64 endMs) {
    for (int g = 0; g < 30; ++g) {
        QVariantList args{QStringLiteral("g%1").arg(g), QStringLiteral("bench-user"), QStringLiteral("Garden %1").arg(g),
                          g, g == 0 ? 1 : 0, endMs - qint64(g) * 86400000};
        auto t = c.execute(QStringLiteral("INSERT INTO gardens (id, user_id, name, sort_order, is_default, created_at, "
                                          "sessions, nectar_minutes, flowers) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0)"),
                           args);
        co_await std::move(t);
    }
    for (int f = 0; f < 2000; ++f) {
        const qint64 created = endMs - qint64(f) * (5LL * 365 * 86400000 / 2000);
        QVariantList args{QStringLiteral("f%1").arg(f), QStringLiteral("bench-user"), QStringLiteral("g%1").arg(f % 30),
                          QStringLiteral("Flower %1").arg(f), f % 3 == 0 ? 1 : 0,
                          f % 5 == 0 ? QVariant(endMs - qint64(f % 20) * 3600000) : QVariant(), f, created};
        auto t = c.execute(QStringLiteral("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, "
                                          "completed_pomodoros, is_completed, scheduled_date, sort_order, created_at) "
                                          "VALUES (?, ?, ?, ?, 2, 0, ?, ?, ?, ?)"),
                           args);
        co_await std::move(t);
    }
}

}  // namespace

void runVoid(QCoro::Task<>&& task) { run(voidTask(std::move(task))); }

QCoro::Task<int> storageTabReadsOneAfterAnother() {
    StatsRepository& s = StatsRepository::instance();
    GardenRepository& g = GardenRepository::instance();
    int n = 0;
    n += co_await s.totalHoneyDrops(kToday);
    n += co_await s.gardensVisited(kToday);
    n += (co_await s.peakFocusHour(kToday)).value_or(0);
    n += int((co_await s.recentSessions(kToday)).size());
    n += (co_await s.weekFocusMinutes(kToday.addDays(-2)))[0];
    n += int((co_await g.getAllGardens()).size());
    n += int((co_await g.getAllFlowers()).size());
    n += co_await s.dayFocusMinutes(kToday);
    n += co_await s.flowersPlantedOnDay(kToday);
    n += co_await s.interruptedSessions(kToday);
    co_return n;
}

std::shared_ptr<syncdb::SyncDatabase> seedFiveYearHistory() {
    static QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    crypt::registerCodec();
    static Account account;
    UserStore::instance().setAccountSource(&account);
    UserStore::instance().syncWithAuth();
    static ManualClock clock(QDateTime(kToday, QTime(21, 0)).toMSecsSinceEpoch());
    Clock::setInstance(&clock);
    std::shared_ptr<syncdb::SyncDatabase> db = run(AppDatabase::instance().database());
    const qint64 endMs = kToday.startOfDay().addSecs(20 * 3600).toMSecsSinceEpoch();
    for (int from = 0; from < 20000; from += 2000) {
        runVoid(db->writeTransaction([from, endMs](syncdb::WriteContext& c) { return seedChunk(c, from, from + 2000, endMs); }));
    }
    runVoid(db->writeTransaction([endMs](syncdb::WriteContext& c) { return seedRest(c, endMs); }));
    return db;
}

}  // namespace tamrivel::bench
