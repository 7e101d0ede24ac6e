// The garden repository on a real encrypted database: each operation's rows before
// and after, its counter raises, and the upload-queue transactions it leaves.
#include <gtest/gtest.h>


#include "db_support.h"
#include "platform/clock/manual_clock.h"
#include "models/uuid.h"
#include "services/garden_repository.h"
#include "services/local_days.h"

using namespace tamrivel;
using namespace tamrivel::test;

namespace {

const QString kMe = QStringLiteral("u-me");
const QString kOther = QStringLiteral("u-other");

qint64 ms(int y, int m, int d, int h = 12, int mi = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi)).toMSecsSinceEpoch();
}

struct G {
    QString id;
    QString user = kMe;
    int sessions = 0;
    int minutes = 0;
    int flowers = 0;
    bool isDefault = false;
    qint64 createdAt = 1000;
    int sortOrder = 0;
    QString iconKey = QStringLiteral("code");
};

struct F {
    QString id;
    QString garden;
    QString user = kMe;
    int estimated = 1;
    int completed = 0;
    bool done = false;
    std::optional<qint64> scheduled;
    int sortOrder = 0;
    qint64 createdAt = 1000;
};

struct S {
    QString id;
    std::optional<QString> garden;
    std::optional<QString> flower;
    int minutes = 25;
    bool completed = true;
    QString user = kMe;
    qint64 completedAt = 5000;
};

QVariant opt(const std::optional<QString>& s) {
    return s ? QVariant(*s) : QVariant();
}

void seed(const G& g) {
    exec(QStringLiteral("INSERT INTO gardens (id, user_id, name, accent_color, icon_key, icon_color, "
                        "icon_background, sessions, nectar_minutes, flowers, created_at, is_default, "
                        "sort_order) VALUES (?, ?, ?, 1, ?, 2, 3, ?, ?, ?, ?, ?, ?)"),
         {g.id, g.user, QStringLiteral("name ") + g.id, g.iconKey, g.sessions, g.minutes, g.flowers,
          g.createdAt, g.isDefault ? 1 : 0, g.sortOrder});
}
void seed(const F& f) {
    exec(QStringLiteral("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, "
                        "completed_pomodoros, is_completed, scheduled_date, sort_order, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {f.id, f.user, f.garden, QStringLiteral("title ") + f.id, f.estimated, f.completed, f.done ? 1 : 0,
          f.scheduled ? QVariant(*f.scheduled) : QVariant(), f.sortOrder, f.createdAt});
}
void seed(const S& s) {
    exec(QStringLiteral("INSERT INTO focus_sessions (id, user_id, garden_id, flower_id, started_at, "
                        "completed_at, duration_minutes, is_completed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.id, s.user, opt(s.garden), opt(s.flower), s.completedAt - s.minutes * 60000, s.completedAt,
          s.minutes, s.completed ? 1 : 0});
}

// (sessions, nectar_minutes, flowers) of a garden; (-1, -1, -1) when it is gone.
std::tuple<int, int, int> counters(const QString& garden) {
    const syncdb::Rows r =
        sql(QStringLiteral("SELECT sessions, nectar_minutes, flowers FROM gardens WHERE id = ?"), {garden});
    if (r.isEmpty()) return {-1, -1, -1};
    return {r[0].value(0).toInt(), r[0].value(1).toInt(), r[0].value(2).toInt()};
}
// (completed_pomodoros, is_completed) of a flower; (-1, -1) when it is gone.
std::pair<int, int> flowerState(const QString& flower) {
    const syncdb::Rows r = sql(
        QStringLiteral("SELECT completed_pomodoros, is_completed FROM flowers WHERE id = ?"), {flower});
    if (r.isEmpty()) return {-1, -1};
    return {r[0].value(0).toInt(), r[0].value(1).toInt()};
}
QString column(const QString& table, const QString& id, const QString& col) {
    const syncdb::Rows r = sql(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(col, table), {id});
    return r.isEmpty() ? QStringLiteral("<gone>") : (r[0].value(0).isNull() ? QStringLiteral("<null>") : r[0].value(0).toString());
}
int count(const QString& statement, QVariantList args = {}) {
    return sql(statement, args)[0].value(0).toInt();
}

QueuedOp put(const char* table, const QString& id, QStringList columns) {
    return {QStringLiteral("PUT"), QString::fromLatin1(table), id, std::move(columns)};
}
QueuedOp patch(const char* table, const QString& id, QStringList columns = {}) {
    return {QStringLiteral("PATCH"), QString::fromLatin1(table), id, std::move(columns)};
}
QueuedOp del(const char* table, const QString& id) {
    return {QStringLiteral("DELETE"), QString::fromLatin1(table), id, {}};
}

const QStringList kGardenPut{"user_id", "name", "accent_color", "icon_key", "icon_color", "icon_background",
                             "sessions", "nectar_minutes", "flowers", "created_at", "is_default", "sort_order"};

class GardenRepositoryTest : public ::testing::Test {
protected:
    GardenRepository& repo = GardenRepository::instance();
    ManualClock clock{ms(2026, 9, 6, 10, 30)};

    void SetUp() override {
        resetDatabase();
        setEffectiveUser(kMe);
        Clock::setInstance(&clock);
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    // Runs `op` and returns how often the change counter was raised.
    template <typename Fn>
    int raises(Fn op) {
        const int before = repo.changeCounter().value();
        op();
        return repo.changeCounter().value() - before;
    }
};

// ---------------------------------------------------------------- reads

TEST_F(GardenRepositoryTest, ReadsAreTheUsersRowsInTheirOrder) {
    seed(G{.id = "g2", .createdAt = 300, .sortOrder = 1});
    seed(G{.id = "g1", .createdAt = 200, .sortOrder = 0});
    seed(G{.id = "g3", .createdAt = 100, .sortOrder = 1});
    seed(G{.id = "gx", .user = kOther, .sortOrder = 0});
    const qint64 midnight = QDate(2026, 9, 6).startOfDay().toMSecsSinceEpoch();
    const qint64 nextMidnight = QDate(2026, 9, 7).startOfDay().toMSecsSinceEpoch();
    seed(F{.id = "today0", .garden = "g1", .scheduled = midnight, .sortOrder = 2});
    seed(F{.id = "todayLate", .garden = "g1", .scheduled = nextMidnight - 1, .sortOrder = 1});
    seed(F{.id = "tomorrow", .garden = "g1", .scheduled = nextMidnight, .sortOrder = 0, .createdAt = 1});
    seed(F{.id = "past", .garden = "g2", .scheduled = midnight - 1, .sortOrder = 0, .createdAt = 2});
    seed(F{.id = "doneToday", .garden = "g2", .done = true, .scheduled = midnight + 5, .sortOrder = 3});
    seed(F{.id = "unscheduled", .garden = "g2", .sortOrder = 4});
    seed(F{.id = "otherToday", .garden = "gx", .user = kOther, .scheduled = midnight + 10});

    const auto ids = [](const auto& list) {
        QStringList out;
        for (const auto& item : list) out << item.id.value_or("?");
        return out;
    };
    EXPECT_EQ(ids(run(repo.getAllGardens())), (QStringList{"g1", "g3", "g2"}));
    EXPECT_EQ(ids(run(repo.getAllFlowers())),
              (QStringList{"tomorrow", "past", "todayLate", "today0", "doneToday", "unscheduled"}));
    EXPECT_EQ(ids(run(repo.getFlowers("g2"))), (QStringList{"past", "doneToday", "unscheduled"}));
    EXPECT_EQ(ids(run(repo.getFlowers("gx"))), QStringList{});
    EXPECT_EQ(ids(run(repo.getTodayFlowers())), (QStringList{"todayLate", "today0"}));
    EXPECT_EQ(ids(run(repo.getScheduledFlowers())), (QStringList{"tomorrow", "past", "todayLate", "today0"}));
    ASSERT_TRUE(run(repo.getGarden("g3")).has_value());
    EXPECT_EQ(run(repo.getGarden("g3"))->createdAt, QDateTime::fromMSecsSinceEpoch(100));
    EXPECT_FALSE(run(repo.getGarden("gx")).has_value());
    EXPECT_FALSE(run(repo.getGarden("nope")).has_value());
}

TEST_F(GardenRepositoryTest, SessionsOfAGardenNewestFirstInPages) {
    seed(G{.id = "g"});
    for (int i = 0; i < 45; ++i) {
        // Pairs share a completion time; the id then decides, descending.
        seed(S{.id = QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), .garden = "g",
               .completed = i != 7, .completedAt = 10000 + (i / 2) * 1000});
    }
    seed(S{.id = "elsewhere", .garden = "h"});
    seed(S{.id = "notmine", .garden = "g", .user = kOther, .completedAt = 999999});
    const QList<FocusSession> first = run(repo.getSessions("g", true, 20));
    ASSERT_EQ(first.size(), 20);
    EXPECT_EQ(first[0].id, QStringLiteral("s44"));
    EXPECT_EQ(first[1].id, QStringLiteral("s43"));
    EXPECT_EQ(first[2].id, QStringLiteral("s42"));
    const QList<FocusSession> second = run(repo.getSessions("g", true, 21, 20));
    ASSERT_EQ(second.size(), 21);
    EXPECT_EQ(second[0].id, QStringLiteral("s24"));
    EXPECT_EQ(second.last().id, QStringLiteral("s03"));
    const QList<FocusSession> third = run(repo.getSessions("g", true, 21, 41));
    ASSERT_EQ(third.size(), 3);  // 44 completed in all
    EXPECT_EQ(third.last().id, QStringLiteral("s00"));
    const QList<FocusSession> interrupted = run(repo.getSessions("g", false, 21));
    ASSERT_EQ(interrupted.size(), 1);
    EXPECT_EQ(interrupted[0].id, QStringLiteral("s07"));
}

// ---------------------------------------------------------------- gardens

TEST_F(GardenRepositoryTest, InsertGardenTakesTheNextPositionAndANewId) {
    seed(G{.id = "g0", .sortOrder = 4});
    seed(G{.id = "gx", .user = kOther, .sortOrder = 9});
    drainQueue();
    Garden g;
    g.id = QStringLiteral("caller-id");
    g.name = QStringLiteral("Reading");
    g.iconKey = QStringLiteral("menu_book_outlined");
    g.sessions = 7;  // a new garden keeps what it is given, as the template does
    Garden stored;
    EXPECT_EQ(raises([&] { stored = run(repo.insertGarden(g)); }), 1);
    ASSERT_TRUE(stored.id.has_value());
    EXPECT_NE(*stored.id, QStringLiteral("caller-id"));
    EXPECT_EQ(stored.id->size(), 36);
    EXPECT_EQ(stored.userId, kMe);
    EXPECT_EQ(stored.sortOrder, 5);
    EXPECT_EQ(stored.createdAt, QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
    EXPECT_EQ(column("gardens", *stored.id, "name"), "Reading");
    EXPECT_EQ(column("gardens", *stored.id, "sort_order"), "5");
    EXPECT_EQ(drainQueue(), (QList<QList<QueuedOp>>{{put("gardens", *stored.id, kGardenPut)}}));

    // The first garden of a user starts at 0.
    setEffectiveUser("u-new");
    EXPECT_EQ(run(repo.insertGarden(g)).sortOrder, 0);
}

TEST_F(GardenRepositoryTest, UpdateGardenWritesOnlyItsLookAndName) {
    seed(G{.id = "g", .sessions = 3, .minutes = 75, .flowers = 2, .isDefault = false, .sortOrder = 4});
    seed(G{.id = "gx", .user = kOther});
    drainQueue();
    Garden g = run(repo.getGarden("g")).value();
    g.name = QStringLiteral("Writing");
    g.accentColor = 0xFF112233;
    g.sessions = 99;
    g.sortOrder = 0;
    EXPECT_EQ(raises([&] { run(repo.updateGarden(g)); }), 1);
    EXPECT_EQ(column("gardens", "g", "name"), "Writing");
    EXPECT_EQ(column("gardens", "g", "accent_color"), QString::number(0xFF112233LL));
    EXPECT_EQ(counters("g"), std::make_tuple(3, 75, 2));
    EXPECT_EQ(column("gardens", "g", "sort_order"), "4");
    EXPECT_EQ(drainQueue(), (QList<QList<QueuedOp>>{{patch("gardens", "g", {"name", "accent_color"})}}));

    // Another user's garden of the same id is not touched.
    Garden other = g;
    other.id = QStringLiteral("gx");
    run(repo.updateGarden(other));
    EXPECT_EQ(column("gardens", "gx", "name"), "name gx");
}

TEST_F(GardenRepositoryTest, DeleteGardenTakesItsFlowersAndLeavesItsSessionsToTheRepair) {
    seed(G{.id = "home", .sessions = 1, .minutes = 25, .isDefault = true});
    seed(G{.id = "g", .sessions = 2, .minutes = 75, .flowers = 2});
    seed(F{.id = "f1", .garden = "g"});
    seed(F{.id = "f2", .garden = "g", .completed = 1});
    seed(F{.id = "fx", .garden = "g", .user = kOther});  // another user's row naming the same id
    seed(S{.id = "s1", .garden = "g", .flower = "f2", .minutes = 25});
    seed(S{.id = "s2", .garden = "g", .minutes = 50});
    seed(S{.id = "s3", .garden = "g", .minutes = 0, .completed = false});
    drainQueue();

    // The default garden is never deleted.
    EXPECT_EQ(raises([&] { run(repo.deleteGarden("home")); }), 0);
    EXPECT_EQ(column("gardens", "home", "id"), "home");
    EXPECT_TRUE(drainQueue().isEmpty());

    EXPECT_EQ(raises([&] { run(repo.deleteGarden("g")); }), 1);
    EXPECT_EQ(column("gardens", "g", "id"), "<gone>");
    EXPECT_EQ(column("flowers", "f1", "id"), "<gone>");
    EXPECT_EQ(column("flowers", "f2", "id"), "<gone>");
    EXPECT_EQ(column("flowers", "fx", "id"), "fx");
    EXPECT_EQ(count("SELECT COUNT(*) FROM focus_sessions WHERE garden_id = 'g'"), 3);
    // One transaction: the flowers, then the garden.
    EXPECT_EQ(drainQueue(),
              (QList<QList<QueuedOp>>{{del("flowers", "f1"), del("flowers", "f2"), del("gardens", "g")}}));

    // The repair credits the completed sessions to the default garden.
    run(repo.flowerDefaultsIfEmpty());
    EXPECT_EQ(column("focus_sessions", "s1", "garden_id"), "home");
    EXPECT_EQ(column("focus_sessions", "s3", "garden_id"), "home");
    EXPECT_EQ(counters("home"), std::make_tuple(3, 100, 0));

    // A garden that does not exist: nothing to delete, the counter is raised all the same.
    EXPECT_EQ(raises([&] { run(repo.deleteGarden("nope")); }), 1);
}

TEST_F(GardenRepositoryTest, ReorderWritesPositionsInOneTransaction) {
    seed(G{.id = "a", .sortOrder = 0});
    seed(G{.id = "b", .sortOrder = 1});
    seed(G{.id = "c", .sortOrder = 2});
    seed(F{.id = "f1", .garden = "a", .sortOrder = 0});
    seed(F{.id = "f2", .garden = "a", .sortOrder = 1});
    drainQueue();
    QList<Garden> list = run(repo.getAllGardens());
    std::reverse(list.begin(), list.end());  // c, b, a
    Garden unsaved;
    unsaved.name = QStringLiteral("not stored yet");
    list.insert(1, unsaved);  // c, (none), b, a
    auto task = repo.reorderGardens(list);
    list.clear();  // the caller's list changing meanwhile changes nothing
    int before = repo.changeCounter().value();
    run(std::move(task));
    EXPECT_EQ(repo.changeCounter().value() - before, 1);
    EXPECT_EQ(column("gardens", "c", "sort_order"), "0");
    EXPECT_EQ(column("gardens", "b", "sort_order"), "2");
    EXPECT_EQ(column("gardens", "a", "sort_order"), "3");
    EXPECT_EQ(drainQueue(), (QList<QList<QueuedOp>>{{patch("gardens", "c", {"sort_order"}),
                                                     patch("gardens", "b", {"sort_order"}),
                                                     patch("gardens", "a", {"sort_order"})}}));

    QList<Flower> flowers = run(repo.getFlowers("a"));
    std::reverse(flowers.begin(), flowers.end());
    run(repo.reorderFlowers(flowers));
    EXPECT_EQ(column("flowers", "f2", "sort_order"), "0");
    EXPECT_EQ(column("flowers", "f1", "sort_order"), "1");
    EXPECT_EQ(drainQueue(), (QList<QList<QueuedOp>>{{patch("flowers", "f2", {"sort_order"}),
                                                     patch("flowers", "f1", {"sort_order"})}}));

    // An empty list writes nothing and still raises.
    EXPECT_EQ(raises([&] { run(repo.reorderGardens({})); }), 1);
    EXPECT_TRUE(drainQueue().isEmpty());
}

// ---------------------------------------------------------------- flowers

TEST_F(GardenRepositoryTest, FlowerWrites) {
    seed(G{.id = "g", .flowers = 2});
    seed(G{.id = "h", .flowers = 0});
    seed(F{.id = "f0", .garden = "g", .sortOrder = 6});
    seed(F{.id = "h0", .garden = "h", .sortOrder = 9, .createdAt = 7});
    drainQueue();

    Flower f;
    f.gardenId = QStringLiteral("g");
    f.title = QStringLiteral("Chapter 3");
    f.estimatedPomodoros = 3;
    Flower stored;
    EXPECT_EQ(raises([&] { stored = run(repo.insertFlower(f)); }), 1);
    const QString id = stored.id.value();
    EXPECT_EQ(stored.sortOrder, 7);
    EXPECT_EQ(stored.userId, kMe);
    EXPECT_EQ(counters("g"), std::make_tuple(0, 0, 3));
    EXPECT_EQ(drainQueue(), (QList<QList<QueuedOp>>{
                                {put("flowers", id, {"user_id", "garden_id", "title", "estimated_pomodoros",
                                                     "completed_pomodoros", "is_completed", "sort_order",
                                                     "created_at"}),
                                 patch("gardens", "g", {"flowers"})}}));

    Flower edited = stored;
    edited.title = QStringLiteral("Chapter 4");
    edited.estimatedPomodoros = 1;
    edited.completedPomodoros = 5;  // not written by an edit
    edited.scheduledDate = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
    edited.gardenId = QStringLiteral("h");  // an edit keeps the flower in its garden
    EXPECT_EQ(raises([&] { run(repo.updateFlower(edited)); }), 1);
    EXPECT_EQ(column("flowers", id, "title"), "Chapter 4");
    EXPECT_EQ(column("flowers", id, "scheduled_date"), QString::number(clock.nowMs()));
    EXPECT_EQ(column("flowers", id, "garden_id"), "g");
    EXPECT_EQ(flowerState(id), std::make_pair(0, 0));
    EXPECT_EQ(drainQueue(), (QList<QList<QueuedOp>>{
                                {patch("flowers", id, {"title", "estimated_pomodoros", "scheduled_date"})}}));
    edited.scheduledDate.reset();
    run(repo.updateFlower(edited));
    EXPECT_EQ(column("flowers", id, "scheduled_date"), "<null>");
    drainQueue();

    EXPECT_EQ(raises([&] { run(repo.setFlowerCompleted(id, true)); }), 1);
    EXPECT_EQ(flowerState(id), std::make_pair(0, 1));
    run(repo.setFlowerCompleted(id, false));
    EXPECT_EQ(flowerState(id), std::make_pair(0, 0));
    EXPECT_EQ(drainQueue(), (QList<QList<QueuedOp>>{{patch("flowers", id, {"is_completed"})},
                                                    {patch("flowers", id, {"is_completed"})}}));

    EXPECT_EQ(raises([&] { run(repo.deleteFlower("nope")); }), 0);
    EXPECT_EQ(raises([&] { run(repo.deleteFlower(id)); }), 1);
    EXPECT_EQ(column("flowers", id, "id"), "<gone>");
    EXPECT_EQ(counters("g"), std::make_tuple(0, 0, 2));
    EXPECT_EQ(drainQueue(), (QList<QList<QueuedOp>>{{del("flowers", id), patch("gardens", "g", {"flowers"})}}));
    // A garden counter already at 0 stays at 0.
    run(repo.deleteFlower("h0"));
    EXPECT_EQ(counters("h"), std::make_tuple(0, 0, 0));
}

// ---------------------------------------------------------------- sessions

TEST_F(GardenRepositoryTest, RecordSessionCreditsGardenAndFlower) {
    struct Case {
        const char* what;
        std::optional<QString> garden;
        std::optional<QString> flower;
        std::tuple<int, int, int> gardenAfter;
        std::pair<int, int> flowerAfter;
        QList<QueuedOp> extraOps;  // after the session's PUT
    };
    const Case cases[] = {
        {"garden and flower reaching its estimate", "g", "f", {2, 50, 1}, {3, 1},
         {patch("gardens", "g", {"sessions", "nectar_minutes"}),
          patch("flowers", "f", {"completed_pomodoros"}), patch("flowers", "f", {"is_completed"})}},
        {"garden only", "g", std::nullopt, {2, 50, 1}, {2, 0},
         {patch("gardens", "g", {"sessions", "nectar_minutes"})}},
        {"neither", std::nullopt, std::nullopt, {1, 25, 1}, {2, 0}, {}},
        {"ids that match no row of the user", "gx", "fx", {1, 25, 1}, {2, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        seed(G{.id = "g", .sessions = 1, .minutes = 25, .flowers = 1});
        seed(F{.id = "f", .garden = "g", .estimated = 3, .completed = 2});
        seed(G{.id = "gx", .user = kOther});
        seed(F{.id = "fx", .garden = "gx", .user = kOther});
        drainQueue();
        const QDateTime started = QDateTime::fromMSecsSinceEpoch(clock.nowMs() - 30 * 60000);
        const QDateTime completed = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
        EXPECT_EQ(raises([&] { run(repo.recordSession(completed, 25, c.flower, c.garden, started)); }), 1);
        const syncdb::Rows rows = sql(QStringLiteral(
            "SELECT id, user_id, garden_id, flower_id, started_at, completed_at, duration_minutes, "
            "is_completed FROM focus_sessions"));
        ASSERT_EQ(rows.size(), 1);
        const syncdb::Row& r = rows[0];
        EXPECT_EQ(r.value("user_id").toString(), kMe);
        EXPECT_EQ(r.value("garden_id"), opt(c.garden));
        EXPECT_EQ(r.value("flower_id"), opt(c.flower));
        EXPECT_EQ(r.value("started_at").toLongLong(), started.toMSecsSinceEpoch());
        EXPECT_EQ(r.value("completed_at").toLongLong(), clock.nowMs());
        EXPECT_EQ(r.value("duration_minutes").toInt(), 25);
        EXPECT_EQ(r.value("is_completed").toInt(), 1);
        EXPECT_EQ(counters("g"), c.gardenAfter);
        EXPECT_EQ(flowerState("f"), c.flowerAfter);
        EXPECT_EQ(counters("gx"), std::make_tuple(0, 0, 0));
        EXPECT_EQ(flowerState("fx"), std::make_pair(0, 0));
        QStringList putColumns{"user_id"};
        if (c.garden) putColumns << "garden_id";
        if (c.flower) putColumns << "flower_id";
        putColumns << "started_at" << "completed_at" << "duration_minutes" << "is_completed";
        QList<QueuedOp> expected{put("focus_sessions", r.value("id").toString(), putColumns)};
        expected += c.extraOps;
        EXPECT_EQ(drainQueue(), QList<QList<QueuedOp>>{expected});
    }
}

TEST_F(GardenRepositoryTest, AbortedSessionIsStoredAndCreditsNothing) {
    seed(G{.id = "g", .sessions = 1, .minutes = 25});
    seed(F{.id = "f", .garden = "g", .estimated = 1});
    drainQueue();
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(clock.nowMs() - 5 * 60000);
    EXPECT_EQ(raises([&] { run(repo.recordAbortedSession("f", "g", started)); }), 1);
    run(repo.recordAbortedSession(std::nullopt, std::nullopt, std::nullopt));
    const syncdb::Rows rows = sql(QStringLiteral(
        "SELECT garden_id, flower_id, started_at, completed_at, duration_minutes, is_completed FROM "
        "focus_sessions ORDER BY started_at"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("garden_id").toString(), "g");
    EXPECT_EQ(rows[0].value("started_at").toLongLong(), started.toMSecsSinceEpoch());
    EXPECT_EQ(rows[0].value("completed_at").toLongLong(), clock.nowMs());
    EXPECT_EQ(rows[0].value("duration_minutes").toInt(), 0);
    EXPECT_EQ(rows[0].value("is_completed").toInt(), 0);
    EXPECT_TRUE(rows[1].value("garden_id").isNull());
    EXPECT_EQ(rows[1].value("started_at").toLongLong(), clock.nowMs());  // no start: now
    EXPECT_EQ(counters("g"), std::make_tuple(1, 25, 0));
    EXPECT_EQ(flowerState("f"), std::make_pair(0, 0));
    const QList<QList<QueuedOp>> queue = drainQueue();
    ASSERT_EQ(queue.size(), 2);  // two single statements, two transactions
    EXPECT_EQ(queue[0].size(), 1);
    EXPECT_EQ(queue[0][0].op, "PUT");
}

TEST_F(GardenRepositoryTest, AssignSessionMovesItsCredit) {
    struct Case {
        const char* what;
        S session;
        std::optional<QString> toGarden;
        std::optional<QString> toFlower;
        std::tuple<int, int, int> a, b;      // gardens A and B after
        std::pair<int, int> f, g, h;         // flowers F, G, H after
        QList<QueuedOp> ops;
    };
    // Before: A (1 session, 25 min), B (0, 0); F estimate 2 with 2 done (closed),
    // G estimate 1 with 0, H estimate 1 with 3 done (closed).
    const Case cases[] = {
        {"completed, A/F to B/G", {.id = "s", .garden = "A", .flower = "F"}, "B", "G",
         {0, 0, 0}, {1, 25, 0}, {1, 0}, {1, 1}, {3, 1},
         {patch("focus_sessions", "s", {"garden_id", "flower_id"}),
          patch("gardens", "A", {"sessions", "nectar_minutes"}), patch("gardens", "B", {"sessions", "nectar_minutes"}),
          patch("flowers", "F", {"completed_pomodoros", "is_completed"}),
          patch("flowers", "G", {"completed_pomodoros"}), patch("flowers", "G", {"is_completed"})}},
        {"completed, F to no flower reopens F", {.id = "s", .garden = "A", .flower = "F"}, "A", std::nullopt,
         {1, 25, 0}, {0, 0, 0}, {1, 0}, {0, 0}, {3, 1},
         {patch("focus_sessions", "s", {"flower_id"}), patch("flowers", "F", {"completed_pomodoros", "is_completed"})}},
        {"completed, from H (3 done of 1) stays closed", {.id = "s", .garden = "A", .flower = "H"}, "A", std::nullopt,
         {1, 25, 0}, {0, 0, 0}, {2, 1}, {0, 0}, {2, 1},
         {patch("focus_sessions", "s", {"flower_id"}), patch("flowers", "H", {"completed_pomodoros"})}},
        {"completed, to no garden", {.id = "s", .garden = "A"}, std::nullopt, std::nullopt,
         {0, 0, 0}, {0, 0, 0}, {2, 1}, {0, 0}, {3, 1},
         {patch("focus_sessions", "s", {"garden_id"}), patch("gardens", "A", {"sessions", "nectar_minutes"})}},
        {"completed, from no garden to B", {.id = "s"}, "B", std::nullopt,
         {1, 25, 0}, {1, 25, 0}, {2, 1}, {0, 0}, {3, 1},
         {patch("focus_sessions", "s", {"garden_id"}), patch("gardens", "B", {"sessions", "nectar_minutes"})}},
        {"same garden and flower: only the row", {.id = "s", .garden = "A", .flower = "F"}, "A", "F",
         {1, 25, 0}, {0, 0, 0}, {2, 1}, {0, 0}, {3, 1},
         {patch("focus_sessions", "s")}},
        {"interrupted: links only", {.id = "s", .garden = "A", .flower = "F", .minutes = 0, .completed = false}, "B", "G",
         {1, 25, 0}, {0, 0, 0}, {2, 1}, {0, 0}, {3, 1},
         {patch("focus_sessions", "s", {"garden_id", "flower_id"})}},
        {"counters already at 0 stay at 0", {.id = "s", .garden = "B", .flower = "G", .minutes = 40}, "A", std::nullopt,
         {2, 65, 0}, {0, 0, 0}, {2, 1}, {0, 0}, {3, 1},
         {patch("focus_sessions", "s", {"garden_id", "flower_id"}), patch("gardens", "B"),
          patch("gardens", "A", {"sessions", "nectar_minutes"}), patch("flowers", "G")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        seed(G{.id = "A", .sessions = 1, .minutes = 25});
        seed(G{.id = "B"});
        seed(F{.id = "F", .garden = "A", .estimated = 2, .completed = 2, .done = true});
        seed(F{.id = "G", .garden = "B", .estimated = 1});
        seed(F{.id = "H", .garden = "A", .estimated = 1, .completed = 3, .done = true});
        seed(c.session);
        drainQueue();
        EXPECT_EQ(raises([&] { run(repo.assignSession(c.toFlower, c.toGarden, "s")); }), 1);
        EXPECT_EQ(column("focus_sessions", "s", "garden_id"), c.toGarden.value_or("<null>"));
        EXPECT_EQ(column("focus_sessions", "s", "flower_id"), c.toFlower.value_or("<null>"));
        EXPECT_EQ(counters("A"), c.a);
        EXPECT_EQ(counters("B"), c.b);
        EXPECT_EQ(flowerState("F"), c.f);
        EXPECT_EQ(flowerState("G"), c.g);
        EXPECT_EQ(flowerState("H"), c.h);
        EXPECT_EQ(drainQueue(), QList<QList<QueuedOp>>{c.ops});
    }
    // A session that is not the user's, or does not exist: nothing.
    seed(S{.id = "theirs", .garden = "A", .user = kOther});
    drainQueue();
    EXPECT_EQ(raises([&] { run(repo.assignSession(std::nullopt, "B", "theirs")); }), 0);
    EXPECT_EQ(raises([&] { run(repo.assignSession(std::nullopt, "B", "nope")); }), 0);
    EXPECT_TRUE(drainQueue().isEmpty());
}

TEST_F(GardenRepositoryTest, AFailedTransactionWritesNothingAndRaisesNothing) {
    seed(G{.id = "g"});
    seed(F{.id = "f", .garden = "g"});
    drainQueue();
    exec(QStringLiteral("CREATE TRIGGER test_refuse_flowers BEFORE UPDATE ON flowers "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const int before = repo.changeCounter().value();
    EXPECT_ANY_THROW(run(repo.recordSession(QDateTime::fromMSecsSinceEpoch(clock.nowMs()), 25, "f", "g",
                                            QDateTime::fromMSecsSinceEpoch(clock.nowMs() - 1500000))));
    exec(QStringLiteral("DROP TRIGGER test_refuse_flowers"));
    EXPECT_EQ(repo.changeCounter().value(), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM focus_sessions"), 0);
    EXPECT_EQ(counters("g"), std::make_tuple(0, 0, 0));
    EXPECT_TRUE(drainQueue().isEmpty());
}

// ---------------------------------------------------------------- repair

TEST_F(GardenRepositoryTest, RepairKeepsExactlyOneDefaultGarden) {
    struct Case {
        const char* what;
        std::vector<G> gardens;
        QString kept;  // empty: a new one is made
    };
    const Case cases[] = {
        {"none", {G{.id = "other", .sortOrder = 3}}, ""},
        {"one", {G{.id = "d1", .isDefault = true, .iconKey = "code"}}, "d1"},
        {"two: the older is kept",
         {G{.id = "d2", .sessions = 2, .minutes = 50, .flowers = 1, .isDefault = true, .createdAt = 200},
          G{.id = "d1", .sessions = 1, .minutes = 25, .flowers = 2, .isDefault = true, .createdAt = 100}},
         "d1"},
        {"three, two of the same age: the smaller id among the oldest",
         {G{.id = "dc", .sessions = 1, .minutes = 10, .flowers = 1, .isDefault = true, .createdAt = 100},
          G{.id = "db", .sessions = 2, .minutes = 20, .flowers = 0, .isDefault = true, .createdAt = 100},
          G{.id = "da", .sessions = 4, .minutes = 40, .flowers = 3, .isDefault = true, .createdAt = 300}},
         "db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        int sessions = 0, minutes = 0, flowers = 0;
        for (const G& g : c.gardens) {
            seed(g);
            if (g.isDefault) {
                sessions += g.sessions;
                minutes += g.minutes;
                flowers += g.flowers;
                // Each default garden has a flower, a session and is the timer's garden once.
                seed(F{.id = "f-" + g.id, .garden = g.id});
                seed(S{.id = "s-" + g.id, .garden = g.id, .minutes = 5});
            }
        }
        // Another user's default garden is left alone.
        seed(G{.id = "theirs", .user = kOther, .isDefault = true, .createdAt = 1});
        const QString timerGarden = c.gardens.size() > 1 ? c.gardens.back().id == c.kept ? c.gardens.front().id : c.gardens.back().id : "";
        if (!timerGarden.isEmpty()) {
            exec(QStringLiteral("INSERT INTO timer_settings (id, key, value) VALUES ('active_garden_id', "
                                "'active_garden_id', ?)"),
                 {timerGarden});
        }
        drainQueue();
        EXPECT_EQ(raises([&] { run(repo.flowerDefaultsIfEmpty()); }), 1);

        const syncdb::Rows defaults = sql(QStringLiteral(
            "SELECT id, name, icon_key, is_default, sort_order, sessions, nectar_minutes, flowers, "
            "created_at FROM gardens WHERE user_id = ? AND is_default = 1"),
            {kMe});
        ASSERT_EQ(defaults.size(), 1);
        const QString kept = defaults[0].value("id").toString();
        EXPECT_EQ(defaults[0].value("icon_key").toString(), "yard");
        if (c.kept.isEmpty()) {
            EXPECT_EQ(defaults[0].value("name").toString(), QStringLiteral("万花园"));
            EXPECT_EQ(defaults[0].value("sort_order").toInt(), 0);
            EXPECT_EQ(defaults[0].value("created_at").toLongLong(), clock.nowMs());
            EXPECT_EQ(counters(kept), std::make_tuple(0, 0, 0));
        } else {
            EXPECT_EQ(kept, c.kept);
            EXPECT_EQ(counters(kept), std::make_tuple(sessions, minutes, flowers));
            EXPECT_EQ(count("SELECT COUNT(*) FROM flowers WHERE garden_id = ?", {kept}),
                      int(std::count_if(c.gardens.begin(), c.gardens.end(), [](const G& g) { return g.isDefault; })));
            EXPECT_EQ(count("SELECT COUNT(*) FROM focus_sessions WHERE garden_id = ?", {kept}),
                      int(std::count_if(c.gardens.begin(), c.gardens.end(), [](const G& g) { return g.isDefault; })));
        }
        if (!timerGarden.isEmpty()) {
            EXPECT_EQ(column("timer_settings", "active_garden_id", "value"), kept);
        }
        EXPECT_EQ(column("gardens", "theirs", "is_default"), "1");
        // The queue: one transaction (settings rows never enter it).
        const QList<QList<QueuedOp>> queue = drainQueue();
        ASSERT_EQ(queue.size(), 1);
        for (const QueuedOp& op : queue[0]) EXPECT_NE(op.table, "timer_settings");
    }
}

TEST_F(GardenRepositoryTest, RepairRepointsOrphans) {
    struct Case {
        const char* what;
        std::vector<F> flowers;
        std::vector<S> sessions;
        bool repointed;
        std::tuple<int, int, int> home;
    };
    const Case cases[] = {
        {"orphan flowers and sessions", {F{.id = "f", .garden = "gone"}},
         {S{.id = "s1", .garden = "gone", .minutes = 25}, S{.id = "s2", .garden = "gone", .minutes = 0, .completed = false}},
         true, {2, 35, 3}},
        {"an orphan flower alone", {F{.id = "f", .garden = "gone"}}, {}, true, {1, 10, 3}},
        {"interrupted orphans alone stay", {}, {S{.id = "s2", .garden = "gone", .minutes = 0, .completed = false}},
         false, {1, 10, 2}},
        {"a garden of another user counts as existing", {F{.id = "f", .garden = "theirs"}},
         {S{.id = "s1", .garden = "theirs"}}, false, {1, 10, 2}},
        {"no garden id is no orphan", {}, {S{.id = "s1"}}, false, {1, 10, 2}},
        {"another user's orphans stay", {F{.id = "f", .garden = "gone", .user = kOther}},
         {S{.id = "s1", .garden = "gone", .user = kOther}}, false, {1, 10, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        seed(G{.id = "home", .sessions = 1, .minutes = 10, .flowers = 2, .isDefault = true});
        seed(G{.id = "theirs", .user = kOther});
        for (const F& f : c.flowers) seed(f);
        for (const S& s : c.sessions) seed(s);
        run(repo.flowerDefaultsIfEmpty());
        EXPECT_EQ(counters("home"), c.home);
        for (const F& f : c.flowers) {
            EXPECT_EQ(column("flowers", f.id, "garden_id"), c.repointed ? "home" : f.garden);
        }
        for (const S& s : c.sessions) {
            EXPECT_EQ(column("focus_sessions", s.id, "garden_id"),
                      c.repointed ? "home" : s.garden.value_or("<null>"));
        }
    }
}

// ---------------------------------------------------------------- accounts

TEST_F(GardenRepositoryTest, ClaimLocalDataMovesEveryDeviceRow) {
    const QString device = QStringLiteral("device-1"), account = QStringLiteral("account-1");
    seed(G{.id = "dg", .user = device, .sessions = 1, .minutes = 25, .flowers = 1, .isDefault = true, .createdAt = 50});
    seed(G{.id = "dw", .user = device, .sortOrder = 1});
    seed(F{.id = "df", .garden = "dw", .user = device});
    seed(S{.id = "ds", .garden = "dg", .user = device});
    seed(S{.id = "ds2", .garden = "dw", .completed = false, .user = device});
    seed(G{.id = "ag", .user = account, .sessions = 3, .minutes = 60, .isDefault = true, .createdAt = 90});
    seed(G{.id = "xg", .user = "someone-else"});
    drainQueue();

    EXPECT_EQ(run(repo.claimLocalData(device, device)), 0);
    EXPECT_EQ(run(repo.claimLocalData("", account)), 0);
    EXPECT_EQ(run(repo.claimLocalData(device, "")), 0);
    EXPECT_TRUE(drainQueue().isEmpty());

    int moved = 0;
    EXPECT_EQ(raises([&] { moved = run(repo.claimLocalData(device, account)); }), 1);
    EXPECT_EQ(moved, 5);  // before the merge
    EXPECT_EQ(count("SELECT COUNT(*) FROM gardens WHERE user_id = ?", {device}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM flowers WHERE user_id = ?", {device}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM focus_sessions WHERE user_id = ?", {device}), 0);
    // The device's default garden is older: it stays and takes the account's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gardens WHERE user_id = ? AND is_default = 1", {account}), 1);
    EXPECT_EQ(counters("dg"), std::make_tuple(4, 85, 1));
    EXPECT_EQ(column("gardens", "ag", "id"), "<gone>");
    EXPECT_EQ(column("gardens", "xg", "user_id"), "someone-else");
    const QList<QList<QueuedOp>> queue = drainQueue();
    ASSERT_EQ(queue.size(), 1);
    EXPECT_EQ(queue[0].mid(0, 5),
              (QList<QueuedOp>{patch("gardens", "dg", {"user_id"}), patch("gardens", "dw", {"user_id"}),
                               patch("flowers", "df", {"user_id"}), patch("focus_sessions", "ds", {"user_id"}),
                               patch("focus_sessions", "ds2", {"user_id"})}));
    EXPECT_EQ(queue[0].back(), del("gardens", "ag"));
}

TEST_F(GardenRepositoryTest, RequeueRewritesEveryRowOfEveryUser) {
    seed(G{.id = "g1"});
    seed(G{.id = "g2", .user = kOther});
    seed(F{.id = "f1", .garden = "g1"});
    seed(S{.id = "s1", .garden = "g1", .user = kOther});
    exec(QStringLiteral("INSERT INTO timer_settings (id, key, value) VALUES ('x', 'x', '1')"));
    drainQueue();
    EXPECT_EQ(raises([&] { run(repo.requeueAllForUpload()); }), 0);
    QList<QList<QueuedOp>> queue = drainQueue();
    ASSERT_EQ(queue.size(), 1);
    std::sort(queue[0].begin(), queue[0].end(), [](const QueuedOp& a, const QueuedOp& b) {
        return std::tie(a.table, a.id) < std::tie(b.table, b.id);
    });
    EXPECT_EQ(queue[0], (QList<QueuedOp>{patch("flowers", "f1"), patch("focus_sessions", "s1"),
                                         patch("gardens", "g1"), patch("gardens", "g2")}));
}

TEST_F(GardenRepositoryTest, StarterFlower) {
    // No garden at all: nothing to plant in.
    EXPECT_FALSE(run(repo.seedStarterFlower("Try it")));
    seed(G{.id = "work", .createdAt = 10, .sortOrder = 0});
    seed(G{.id = "home", .isDefault = true, .createdAt = 20, .sortOrder = 2});
    drainQueue();
    EXPECT_TRUE(run(repo.seedStarterFlower("Try it: focus 25 min")));
    const QList<Flower> today = run(repo.getTodayFlowers());
    ASSERT_EQ(today.size(), 1);
    EXPECT_EQ(today[0].gardenId, "home");
    EXPECT_EQ(today[0].title, "Try it: focus 25 min");
    EXPECT_EQ(today[0].estimatedPomodoros, 1);
    EXPECT_EQ(today[0].scheduledDate, QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
    EXPECT_EQ(counters("home"), std::make_tuple(0, 0, 1));
    EXPECT_EQ(drainQueue().size(), 1);
    // A user who has any flower, completed ones included, gets none.
    run(repo.setFlowerCompleted(*today[0].id, true));
    EXPECT_FALSE(run(repo.seedStarterFlower("again")));
    EXPECT_EQ(count("SELECT COUNT(*) FROM flowers"), 1);
}

}  // namespace
