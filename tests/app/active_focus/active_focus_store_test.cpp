// The saved running session across restarts, on a real preferences file and a real
// encrypted database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "db_support.h"
#include "platform/clock/manual_clock.h"
#include "platform/desktop/preferences.h"
#include "services/active_focus_store.h"
#include "services/garden_repository.h"

using namespace tamrivel;
using namespace tamrivel::test;
using desktop::Preferences;

namespace {

const QString kMe = QStringLiteral("u-me");

const char* const kSessionKeys[] = {"active_focus_started_at", "active_focus_work_minutes",
                                    "active_focus_garden_id",  "active_focus_flower_id",
                                    "active_focus_paused_seconds", "active_focus_paused_at"};

class ActiveFocusTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::unique_ptr<Preferences> prefs;
    ManualClock clock{QDateTime(QDate(2026, 9, 6), QTime(10, 0)).toMSecsSinceEpoch()};
    ActiveFocusStore& store = ActiveFocusStore::instance();

    QString prefsPath() const { return folder.path() + "/prefs/preferences.json"; }

    void SetUp() override {
        resetDatabase();
        setEffectiveUser(kMe);
        QDir().mkpath(folder.path() + "/prefs");
        reopenPreferences();
        Clock::setInstance(&clock);
        exec("INSERT INTO gardens (id, user_id, name, sessions, nectar_minutes, flowers, is_default, "
             "sort_order, created_at) VALUES ('g', 'u-me', 'G', 0, 0, 1, 1, 0, 1)");
        exec("INSERT INTO flowers (id, user_id, garden_id, title, estimated_pomodoros, "
             "completed_pomodoros, is_completed, sort_order, created_at) VALUES ('f', 'u-me', 'g', "
             "'F', 2, 0, 0, 0, 1)");
    }
    void TearDown() override {
        store.setAfterRecordHook({});
        Clock::setInstance(nullptr);
    }

    // A new start of the app: the file read afresh.
    void reopenPreferences() {
        prefs = Preferences::load(prefsPath());
        store.setPreferencesProvider([this]() -> Preferences& { return *prefs; });
    }

    // Saves a session the way the focus page does.
    void saveRunning(qint64 startedAgoMs, int workMinutes, int pausedSeconds = 0,
                     std::optional<qint64> pausedAgoMs = std::nullopt, bool withLinks = true) {
        ActiveFocusSession s;
        s.startedAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs() - startedAgoMs);
        s.workMinutes = workMinutes;
        s.pausedSeconds = pausedSeconds;
        if (pausedAgoMs) s.pausedAt = QDateTime::fromMSecsSinceEpoch(clock.nowMs() - *pausedAgoMs);
        if (withLinks) {
            s.gardenId = QStringLiteral("g");
            s.flowerId = QStringLiteral("f");
        }
        store.save(s);
    }

    bool recordStored() const {
        for (const char* k : kSessionKeys) {
            if (prefs->contains(QString::fromLatin1(k))) return true;
        }
        return false;
    }
    syncdb::Rows sessions() {
        return sql("SELECT garden_id, flower_id, started_at, completed_at, duration_minutes, "
                   "is_completed FROM focus_sessions ORDER BY completed_at");
    }
    std::tuple<int, int> garden() {
        const syncdb::Rows r = sql("SELECT sessions, nectar_minutes FROM gardens WHERE id = 'g'");
        return {r[0].value(0).toInt(), r[0].value(1).toInt()};
    }
};

TEST_F(ActiveFocusTest, NothingSavedWritesNothing) {
    EXPECT_EQ(run(store.reconcile()), std::nullopt);
    EXPECT_FALSE(QFile::exists(prefsPath()));
    EXPECT_TRUE(sessions().isEmpty());
}

TEST_F(ActiveFocusTest, RestartAfter) {
    enum Outcome { Reopened, Completed, Interrupted };
    struct Case {
        const char* what;
        qint64 startedAgoMs;
        int workMinutes;
        int pausedSeconds;
        std::optional<qint64> pausedAgoMs;
        Outcome outcome;
    };
    const Case cases[] = {
        {"10 s running", 10'000, 25, 0, std::nullopt, Reopened},
        {"10 min running", 600'000, 25, 0, std::nullopt, Reopened},
        {"the work time has passed", 40 * 60'000, 25, 0, std::nullopt, Completed},
        {"exactly at the expected end", 25 * 60'000, 25, 0, std::nullopt, Completed},
        {"a millisecond before the end", 25 * 60'000 - 1, 25, 0, std::nullopt, Reopened},
        {"ended pauses push the end out", 30 * 60'000, 25, 360, std::nullopt, Reopened},
        {"a 1-minute pause", 5 * 60'000, 25, 0, 60'000, Reopened},
        {"a pause of 119.9 s", 5 * 60'000, 25, 0, 119'900, Reopened},
        {"a pause of 121 s", 5 * 60'000, 25, 0, 121'000, Interrupted},
        {"a 3-minute pause", 10 * 60'000, 25, 30, 180'000, Interrupted},
        {"paused past the work time: still only interrupted", 60 * 60'000, 25, 0, 50 * 60'000, Interrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        SetUp();
        prefs->setInt("focusCount", 7);
        saveRunning(c.startedAgoMs, c.workMinutes, c.pausedSeconds, c.pausedAgoMs);
        const std::optional<ActiveFocusSession> saved = store.load();
        ASSERT_TRUE(saved);

        reopenPreferences();
        const std::optional<ActiveFocusSession> result = run(store.reconcile());
        const syncdb::Rows rows = sessions();
        switch (c.outcome) {
        case Reopened:
            EXPECT_EQ(result, saved);
            EXPECT_TRUE(rows.isEmpty());
            EXPECT_TRUE(recordStored());
            EXPECT_EQ(prefs->getInt("focusCount"), 7);
            break;
        case Completed:
            EXPECT_EQ(result, std::nullopt);
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0].value("completed_at").toLongLong(),
                      clock.nowMs() - c.startedAgoMs + qint64(c.workMinutes) * 60'000 + c.pausedSeconds * 1000LL);
            EXPECT_EQ(rows[0].value("started_at").toLongLong(), clock.nowMs() - c.startedAgoMs);
            EXPECT_EQ(rows[0].value("duration_minutes").toInt(), c.workMinutes);
            EXPECT_EQ(rows[0].value("is_completed").toInt(), 1);
            EXPECT_EQ(rows[0].value("garden_id").toString(), "g");
            EXPECT_EQ(rows[0].value("flower_id").toString(), "f");
            EXPECT_EQ(garden(), std::make_tuple(1, c.workMinutes));
            EXPECT_FALSE(recordStored());
            EXPECT_EQ(prefs->getInt("focusCount"), 8);
            break;
        case Interrupted:
            EXPECT_EQ(result, std::nullopt);
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0].value("completed_at").toLongLong(), clock.nowMs());
            EXPECT_EQ(rows[0].value("started_at").toLongLong(), clock.nowMs() - c.startedAgoMs);
            EXPECT_EQ(rows[0].value("duration_minutes").toInt(), 0);
            EXPECT_EQ(rows[0].value("is_completed").toInt(), 0);
            EXPECT_EQ(garden(), std::make_tuple(0, 0));
            EXPECT_FALSE(recordStored());
            EXPECT_EQ(prefs->getInt("focusCount"), 7);
            break;
        }
        EXPECT_TRUE(prefs->contains("focusCount"));
    }
}

TEST_F(ActiveFocusTest, SaveAndClearKeepTheirKeys) {
    saveRunning(60'000, 25, 0, 10'000);
    EXPECT_TRUE(prefs->contains("active_focus_paused_at"));
    saveRunning(60'000, 25, 10, std::nullopt, false);  // resumed, no links
    EXPECT_FALSE(prefs->contains("active_focus_paused_at"));
    EXPECT_FALSE(prefs->contains("active_focus_garden_id"));
    EXPECT_FALSE(prefs->contains("active_focus_flower_id"));
    EXPECT_EQ(prefs->getInt("active_focus_paused_seconds"), 10);
    prefs->setInt("focusCount", 3);
    store.clear();
    EXPECT_FALSE(recordStored());
    EXPECT_EQ(prefs->getInt("focusCount"), 3);

    // Recorded with neither garden nor flower when the record names none.
    saveRunning(30 * 60'000, 25, 0, std::nullopt, false);
    run(store.reconcile());
    const syncdb::Rows rows = sessions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].value("garden_id").isNull());
    EXPECT_TRUE(rows[0].value("flower_id").isNull());
}

TEST_F(ActiveFocusTest, MissingAndMalformedFields) {
    const qint64 start = clock.nowMs() - 60'000;
    struct Case {
        const char* what;
        std::function<void(Preferences&)> write;
        std::optional<ActiveFocusSession> expected;
    };
    const auto session = [&](int work, int paused, std::optional<qint64> pausedAt = std::nullopt,
                             std::optional<QString> garden = std::nullopt, std::optional<QString> flower = std::nullopt) {
        ActiveFocusSession s;
        s.startedAt = QDateTime::fromMSecsSinceEpoch(start);
        s.workMinutes = work;
        s.pausedSeconds = paused;
        if (pausedAt) s.pausedAt = QDateTime::fromMSecsSinceEpoch(*pausedAt);
        s.gardenId = garden;
        s.flowerId = flower;
        return s;
    };
    const Case cases[] = {
        {"only a start: the defaults", [&](Preferences& p) { p.setInt("active_focus_started_at", start); }, session(25, 0)},
        {"no start: nothing saved",
         [&](Preferences& p) { p.setInt("active_focus_work_minutes", 30); p.setString("active_focus_garden_id", "g"); },
         std::nullopt},
        {"a start that is no number",
         [&](Preferences& p) { p.setString("active_focus_started_at", "yesterday"); }, std::nullopt},
        {"a start of the wrong kind", [&](Preferences& p) { p.setBool("active_focus_started_at", true); }, std::nullopt},
        {"a start written as decimal text",
         [&](Preferences& p) { p.setString("active_focus_started_at", QString::number(start)); }, session(25, 0)},
        {"work minutes as text, zero, negative, huge, fractional",
         [&](Preferences& p) { p.setInt("active_focus_started_at", start); p.setString("active_focus_work_minutes", "lots"); },
         session(25, 0)},
        {"work minutes 0", [&](Preferences& p) { p.setInt("active_focus_started_at", start); p.setInt("active_focus_work_minutes", 0); },
         session(25, 0)},
        {"work minutes -5", [&](Preferences& p) { p.setInt("active_focus_started_at", start); p.setInt("active_focus_work_minutes", -5); },
         session(25, 0)},
        {"work minutes beyond a day",
         [&](Preferences& p) { p.setInt("active_focus_started_at", start); p.setInt("active_focus_work_minutes", 9999999999LL); },
         session(25, 0)},
        {"work minutes as a double",
         [&](Preferences& p) { p.setInt("active_focus_started_at", start); p.setDouble("active_focus_work_minutes", 30.0); },
         session(30, 0)},
        {"paused seconds negative or text",
         [&](Preferences& p) {
             p.setInt("active_focus_started_at", start);
             p.setInt("active_focus_paused_seconds", -40);
             p.setString("active_focus_paused_at", "not a time");
         },
         session(25, 0)},
        {"ids empty or of the wrong kind",
         [&](Preferences& p) {
             p.setInt("active_focus_started_at", start);
             p.setString("active_focus_garden_id", "");
             p.setInt("active_focus_flower_id", 12);
         },
         session(25, 0)},
        {"all present",
         [&](Preferences& p) {
             p.setInt("active_focus_started_at", start);
             p.setInt("active_focus_work_minutes", 45);
             p.setInt("active_focus_paused_seconds", 20);
             p.setInt("active_focus_paused_at", start + 30'000);
             p.setString("active_focus_garden_id", "g");
             p.setString("active_focus_flower_id", "f");
         },
         session(45, 20, start + 30'000, "g", "f")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.clear();
        c.write(*prefs);
        reopenPreferences();
        EXPECT_EQ(store.load(), c.expected);
        // Whatever the record holds, a restart settles it without throwing; nothing is
        // recorded for a session that is still running.
        EXPECT_EQ(run(store.reconcile()), c.expected);
        EXPECT_TRUE(sessions().isEmpty());
        // An unusable record is left where it was: nothing is lost.
        if (!c.expected) {
            EXPECT_TRUE(recordStored());
        }
    }
}

TEST_F(ActiveFocusTest, AStartInTheFutureRunsNoLongerThanItsLength) {
    // The clock was set back by an hour after the session started.
    saveRunning(-3600'000, 25);
    reopenPreferences();
    const std::optional<ActiveFocusSession> reopened = run(store.reconcile());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->startedAt, QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
    EXPECT_EQ(reopened->expectedEnd(), QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 25 * 60'000));
    // The repaired start is what the next start sees.
    reopenPreferences();
    EXPECT_EQ(store.load(), reopened);
    clock.jumpWall(25 * 60'000);
    EXPECT_EQ(run(store.reconcile()), std::nullopt);
    const syncdb::Rows rows = sessions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("completed_at").toLongLong(), clock.nowMs());

    // A pause that began in the future counts from now.
    saveRunning(60'000, 25, 0, -600'000);
    reopenPreferences();
    const std::optional<ActiveFocusSession> paused = run(store.reconcile());
    ASSERT_TRUE(paused && paused->pausedAt);
    EXPECT_EQ(*paused->pausedAt, QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
    clock.jumpWall(121'000);
    EXPECT_EQ(run(store.reconcile()), std::nullopt);
    EXPECT_EQ(sessions().size(), 2);
}

TEST_F(ActiveFocusTest, ARecordingThatFailsIsRetriedWithoutCountingAgain) {
    prefs->setInt("focusCount", 7);
    saveRunning(40 * 60'000, 25);
    exec("CREATE TRIGGER test_refuse_sessions BEFORE INSERT ON focus_sessions "
         "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
    for (int start = 0; start < 3; ++start) {
        reopenPreferences();
        EXPECT_ANY_THROW(run(store.reconcile()));
        EXPECT_TRUE(recordStored());
        EXPECT_EQ(prefs->getInt("focusCount"), 8);
    }
    exec("DROP TRIGGER test_refuse_sessions");
    reopenPreferences();
    EXPECT_EQ(run(store.reconcile()), std::nullopt);
    EXPECT_EQ(sessions().size(), 1);
    EXPECT_EQ(prefs->getInt("focusCount"), 8);
    EXPECT_FALSE(recordStored());
    EXPECT_FALSE(prefs->contains("active_focus_counted_start"));
}

TEST_F(ActiveFocusTest, AFailureBetweenRecordingAndClearingRecordsOnce) {
    struct Case {
        const char* what;
        std::optional<qint64> pausedAgoMs;
    };
    for (const Case& c : {Case{"completed", std::nullopt}, Case{"interrupted", 300'000}}) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        SetUp();
        prefs->setInt("focusCount", 7);
        saveRunning(40 * 60'000, 25, 0, c.pausedAgoMs);
        reopenPreferences();
        store.setAfterRecordHook([] { throw std::runtime_error("stopped after recording"); });
        EXPECT_ANY_THROW(run(store.reconcile()));
        store.setAfterRecordHook({});
        EXPECT_EQ(sessions().size(), 1);
        EXPECT_TRUE(recordStored());

        reopenPreferences();
        clock.jumpWall(60'000);  // the next start comes later
        EXPECT_EQ(run(store.reconcile()), std::nullopt);
        EXPECT_EQ(sessions().size(), 1);
        EXPECT_EQ(garden(), c.pausedAgoMs ? std::make_tuple(0, 0) : std::make_tuple(1, 25));
        EXPECT_EQ(prefs->getInt("focusCount"), c.pausedAgoMs ? 7 : 8);
        EXPECT_FALSE(recordStored());
    }
}

TEST_F(ActiveFocusTest, AFocusPageCompletionIsCountedOnce) {
    // The focus page raises the count, records and clears; a crash after its raise and
    // before its recording leaves the record for the next start.
    prefs->setInt("focusCount", 3);
    saveRunning(26 * 60'000, 25);
    const std::optional<ActiveFocusSession> s = store.load();
    EXPECT_EQ(store.raiseFocusCountFor(s->startedAt), 4);
    EXPECT_EQ(store.raiseFocusCountFor(s->startedAt), 4);  // a retry raises nothing
    reopenPreferences();
    EXPECT_EQ(run(store.reconcile()), std::nullopt);
    EXPECT_EQ(prefs->getInt("focusCount"), 4);
    EXPECT_EQ(sessions().size(), 1);
    // The next session counts again.
    EXPECT_EQ(store.raiseFocusCountFor(s->startedAt.addSecs(3600)), 5);
}

TEST_F(ActiveFocusTest, AStartInTheFutureIsCountedAndRecordedOnceAfterACutShortCompletion) {
    // A scaled test clock or a clock set back: the saved start lies ahead of the next
    // start's now, and the page's completion was cut short after counting or after
    // recording. Two sessions in all must count two and record two.
    struct Case {
        const char* what;
        bool recorded;  // the page got as far as the recording
    };
    for (const Case& c : {Case{"counted only", false}, Case{"counted and recorded", true}}) {
        SCOPED_TRACE(c.what);
        resetDatabase();
        QFile::remove(prefsPath());
        QFile::remove(prefsPath() + ".bak");
        SetUp();
        saveRunning(-3600'000, 25);
        const ActiveFocusSession first = *store.load();
        EXPECT_EQ(store.raiseFocusCountFor(first.startedAt), 1);
        if (c.recorded)
            run(GardenRepository::instance().recordSession(first.expectedEnd(), 25, first.flowerId, first.gardenId,
                                                           first.startedAt));

        reopenPreferences();
        const std::optional<ActiveFocusSession> reopened = run(store.reconcile());
        if (c.recorded) {
            EXPECT_EQ(reopened, std::nullopt);
            EXPECT_FALSE(recordStored());
        } else {
            // Reopened from now; its completion on the page counts nothing more.
            ASSERT_TRUE(reopened);
            clock.jumpWall(25 * 60'000);
            EXPECT_EQ(store.raiseFocusCountFor(reopened->startedAt), 1);
            run(GardenRepository::instance().recordSession(clock.now(), 25, reopened->flowerId, reopened->gardenId,
                                                           reopened->startedAt));
            store.clear();
        }
        EXPECT_EQ(sessions().size(), 1);
        EXPECT_EQ(prefs->getInt("focusCount"), 1);

        // The second session counts and records as usual.
        saveRunning(0, 25);
        EXPECT_EQ(store.raiseFocusCountFor(store.load()->startedAt), 2);
        clock.jumpWall(26 * 60'000);
        reopenPreferences();
        EXPECT_EQ(run(store.reconcile()), std::nullopt);
        EXPECT_EQ(sessions().size(), 2);
        EXPECT_EQ(prefs->getInt("focusCount"), 2);
    }
}

TEST_F(ActiveFocusTest, APreferencesFileThatCannotBeWritten) {
    saveRunning(60'000, 25, 0, 20'000);
    const std::optional<ActiveFocusSession> before = store.load();
    // The folder gives way to a plain file: no write can land (also for root).
    const QString dir = folder.path() + "/prefs";
    ASSERT_TRUE(QDir().rename(dir, dir + ".away"));
    QFile blocker(dir);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ActiveFocusSession next = *before;
    next.pausedAt.reset();
    next.pausedSeconds = 40;
    EXPECT_THROW(store.save(next), desktop::PreferencesError);
    EXPECT_THROW(store.clear(), desktop::PreferencesError);
    EXPECT_EQ(store.load(), before);  // nothing changed in memory

    ASSERT_TRUE(QFile::remove(dir));
    ASSERT_TRUE(QDir().rename(dir + ".away", dir));
    reopenPreferences();
    EXPECT_EQ(store.load(), before);  // nor on disk
}

}  // namespace
