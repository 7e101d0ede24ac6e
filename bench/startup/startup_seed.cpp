// Fills the app's database in $XDG_DATA_HOME with five years of history for the
// effective (device) user: 20,000 sessions, 2,000 flowers, 30 gardens, onboarding done
// and a focus length of 60 minutes.
#include <QCoreApplication>
#include <QCoroTask>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "platform/crypt/crypt.h"
#include "platform/desktop/app_config.h"
#include "services/app_db.h"
#include "services/app_environment.h"
#include "services/user_store.h"

using namespace tamrivel;

namespace {

QCoro::Task<> seedChunk(syncdb::WriteContext& c, QString user, int from, int to, qint64 endMs) {
    for (int i = from; i < to; ++i) {
        const qint64 completedAt = endMs - qint64(i) * (5LL * 365 * 86400000 / 20000);
        QVariantList args{QStringLiteral("s%1").arg(i), user, QStringLiteral("g%1").arg(i % 30),
                          QStringLiteral("f%1").arg(i % 2000), completedAt - 25 * 60000, completedAt,
                          i % 10 == 0 ? 0 : 25, i % 10 == 0 ? 0 : 1};
        co_await c.execute(QStringLiteral("INSERT INTO focus_sessions (id, user_id, garden_id, flower_id, started_at, "
                                          "completed_at, duration_minutes, is_completed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           args);
    }
}

QCoro::Task<> seedRest(syncdb::WriteContext& c, QString user, qint64 endMs) {
    // A person who has used the app for years: past onboarding, with hour-long sessions
    // (the benchmark runs one at test time scale).
    for (const char* setting : {"onboarding_completed=1", "work_minutes=60"}) {
        const QStringList pair = QString::fromLatin1(setting).split(QLatin1Char('='));
        QVariantList args{pair[0], pair[0], pair[1]};
        co_await c.execute(QStringLiteral("INSERT INTO timer_settings (id, key, value) VALUES (?, ?, ?)"), args);
    }
    for (int g = 0; g < 30; ++g) {
        QVariantList args{QStringLiteral("g%1").arg(g), user, QStringLiteral("Garden %1").arg(g), g, g == 0 ? 1 : 0,
                          endMs - qint64(g) * 86400000};
        co_await c.execute(QStringLiteral("INSERT INTO gardens (id, user_id, name, sort_order, is_default, created_at, "
                                          "sessions, nectar_minutes, flowers) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0)"),
                           args);
    }
    for (int f = 0; f < 2000; ++f) {
        const qint64 created = endMs - qint64(f) * (5LL * 365 * 86400000 / 2000);
        QVariantList args{QStringLiteral("f%1").arg(f), user, QStringLiteral("g%1").arg(f % 30),
                          QStringLiteral("Flower %1").arg(f), f % 3 == 0 ? 1 : 0, f, created};
        co_await c.execute(QStringLiteral("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, "
                                          "completed_pomodoros, is_completed, sort_order, created_at) "
                                          "VALUES (?, ?, ?, ?, 2, 0, ?, ?, ?)"),
                           args);
    }
}

QCoro::Task<int> seed() {
    UserStore::instance().load();
    const QString user = UserStore::instance().userId();
    auto db = co_await AppDatabase::instance().database();
    const qint64 endMs = QDateTime::currentMSecsSinceEpoch();
    for (int from = 0; from < 20000; from += 2000)
        co_await db->writeTransaction(
            [user, from, endMs](syncdb::WriteContext& c) { return seedChunk(c, user, from, from + 2000, endMs); });
    co_await db->writeTransaction([user, endMs](syncdb::WriteContext& c) { return seedRest(c, user, endMs); });
    // At rest as the app leaves it: everything in the main file, no log beside it.
    co_await AppDatabase::instance().close();
    co_return 0;
}

QCoro::Task<int> guarded() {
    try {
        co_return co_await seed();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_seed: %s\n", e.what());
    }
    co_return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    crypt::registerCodec();
    AppEnvironment::instance().configure(desktop::AppConfig::loadFile(QString::fromLocal8Bit(argv[1])), QString());
    return QCoro::waitFor(guarded());
}
