#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QCoroTask>

#include <memory>
#include <stdexcept>

#include "db_support.h"
#include "harness/test_env.h"
#include "services/app_db.h"
#include "services/garden_repository.h"
#include "services/log/app_file_logger.h"
#include "services/shell/app_lifecycle.h"
#include "utils/detached.h"
#include "platform/clock/manual_clock.h"

namespace tamrivel {
namespace {

using test::run;

// A write that ends when the test says so (or fails, when told to).
class Gate : public QObject {
    Q_OBJECT
public:
    bool fail = false;
    void open() { emit opened(); }
signals:
    void opened();
};

QCoro::Task<void> heldWrite(Gate* gate) {
    co_await qCoro(gate, &Gate::opened);
    if (gate->fail) throw std::runtime_error("disk full");
}

// Awaited signals resume through the event loop, one hop at a time.
void drainEvents() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

// The app's file log in a folder of the test's own, read back as text.
class LogFile {
public:
    explicit LogFile(const QString& folder) {
        FileLogOptions options;
        options.folder = folder;
        options.startTimers = false;
        m_output = std::make_shared<FileLogOutput>(options);
        m_output->start();
        appFileLogger().setFileOutput(m_output);
    }
    ~LogFile() { appFileLogger().setFileOutput(nullptr); }
    QString text() {
        m_output->writeBuffer();
        QFile file(m_output->currentFilePath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll());
    }

private:
    std::shared_ptr<FileLogOutput> m_output;
};

class QuitSequenceTest : public test::DataDirTest {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    // Steps that write down what ran; the write wait is the real one.
    QuitSteps recordingSteps() {
        QuitSteps steps;
        steps.settleWrites = []() -> QCoro::Task<void> {
            auto settling = pendingWritesSettled(kQuitWriteBoundMs);
            co_await std::move(settling);
        };
        steps.closeDatabase = [this]() -> QCoro::Task<void> {
            ran << "close database";
            co_return;
        };
        steps.flushAnalytics = [this](int boundMs) -> QCoro::Task<void> {
            ran << QStringLiteral("flush %1").arg(boundMs);
            co_return;
        };
        steps.removeTray = [this] { ran << "tray"; };
        steps.allowClose = [this] { ran << "allow close"; };
        steps.destroyWindow = [this] { ran << "destroy"; };
        steps.exit = [this](int code) { ran << QStringLiteral("exit %1").arg(code); };
        return steps;
    }
    static QStringList allSteps() {
        return {"close database", QStringLiteral("flush %1").arg(kQuitFlushBoundMs), "tray", "allow close", "destroy",
                "exit 0"};
    }

    ManualClock clock;
    QStringList ran;
};

TEST_F(QuitSequenceTest, WaitsForAStartedWriteThenRunsEveryStepInOrder) {
    LogFile log(dataDir.root() + "/logs");
    struct Case {
        const char* name;
        bool writeFails;
    };
    for (const Case& c : {Case{"write succeeds", false}, Case{"write fails", true}}) {
        SCOPED_TRACE(c.name);
        ran.clear();
        Gate gate;
        gate.fail = c.writeFails;
        detachedWrite(heldWrite(&gate), QStringLiteral("Held write"));
        ASSERT_EQ(pendingWriteCount(), 1);

        detached(runQuitSequence(recordingSteps()), QStringLiteral("Quit"));
        clock.advance(kQuitWriteBoundMs - 1);
        drainEvents();
        EXPECT_TRUE(ran.isEmpty()) << ran.join(", ").toStdString();

        gate.open();
        drainEvents();
        EXPECT_EQ(pendingWriteCount(), 0);
        EXPECT_EQ(ran, allSteps());
        // The bound's timer went with the wait.
        EXPECT_EQ(clock.liveTimerCount(), 0);
    }
    const QString text = log.text();
    EXPECT_TRUE(text.contains("Held write failed")) << text.toStdString();
    EXPECT_FALSE(text.contains("still running")) << text.toStdString();
    EXPECT_EQ(text.count("[INFO] Quit"), 2) << text.toStdString();
}

TEST_F(QuitSequenceTest, AWriteThatNeverEndsHoldsTheQuitOnlyForItsBound) {
    LogFile log(dataDir.root() + "/logs");
    Gate gate;
    detachedWrite(heldWrite(&gate), QStringLiteral("Held write"));
    detached(runQuitSequence(recordingSteps()), QStringLiteral("Quit"));
    clock.advance(kQuitWriteBoundMs - 1);
    drainEvents();
    EXPECT_TRUE(ran.isEmpty());
    clock.advance(1);
    drainEvents();
    EXPECT_EQ(ran, allSteps());
    EXPECT_TRUE(log.text().contains("Quit went on with data writes still running")) << log.text().toStdString();

    // The write may still end later; the count comes back to zero.
    gate.open();
    drainEvents();
    EXPECT_EQ(pendingWriteCount(), 0);
}

TEST_F(QuitSequenceTest, AFailingOrSlowFlushStillQuits) {
    LogFile log(dataDir.root() + "/logs");
    QuitSteps steps = recordingSteps();
    steps.flushAnalytics = [](int) -> QCoro::Task<void> {
        throw std::runtime_error("no network");
        co_return;
    };
    detached(runQuitSequence(std::move(steps)), QStringLiteral("Quit"));
    drainEvents();
    EXPECT_EQ(ran, (QStringList{"close database", "tray", "allow close", "destroy", "exit 0"}));
    EXPECT_TRUE(log.text().contains("Analytics flush on quit failed")) << log.text().toStdString();

    // The bounded wait the real flush goes through: a task that never ends.
    ran.clear();
    Gate never;
    bool inTime = true;
    bool done = false;
    auto waiting = [&]() -> QCoro::Task<void> {
        auto bounded = finishesWithin(heldWrite(&never), kQuitFlushBoundMs, QStringLiteral("Flush"));
        inTime = co_await std::move(bounded);
        done = true;
    };
    detached(waiting(), QStringLiteral("Bounded"));
    clock.advance(kQuitFlushBoundMs - 1);
    drainEvents();
    EXPECT_FALSE(done);
    clock.advance(1);
    drainEvents();
    EXPECT_TRUE(done);
    EXPECT_FALSE(inTime);
    never.open();
    drainEvents();
}

TEST_F(QuitSequenceTest, AClosingThatFailsOrHangsStillQuits) {
    LogFile log(dataDir.root() + "/logs");
    const QStringList afterClose{QStringLiteral("flush %1").arg(kQuitFlushBoundMs), "tray", "allow close", "destroy",
                                 "exit 0"};

    QuitSteps failing = recordingSteps();
    failing.closeDatabase = []() -> QCoro::Task<void> {
        throw std::runtime_error("disk I/O error");
        co_return;
    };
    detached(runQuitSequence(std::move(failing)), QStringLiteral("Quit"));
    drainEvents();
    EXPECT_EQ(ran, afterClose);
    EXPECT_TRUE(log.text().contains("Closing the database failed")) << log.text().toStdString();

    // A close that never ends holds the quit for its bound, on the clock the steps name.
    ran.clear();
    Gate never;
    ManualClock closeClock;
    QuitSteps hanging = recordingSteps();
    hanging.closeDatabase = [&never] { return heldWrite(&never); };
    hanging.closeBoundClock = &closeClock;
    detached(runQuitSequence(std::move(hanging)), QStringLiteral("Quit"));
    clock.advance(kQuitCloseBoundMs);
    closeClock.advance(kQuitCloseBoundMs - 1);
    drainEvents();
    EXPECT_TRUE(ran.isEmpty()) << ran.join(", ").toStdString();
    closeClock.advance(1);
    drainEvents();
    EXPECT_EQ(ran, afterClose);
    EXPECT_TRUE(log.text().contains("Quit went on with the database still closing")) << log.text().toStdString();
    never.open();
    drainEvents();
}

// The real write path: a session recorded without waiting, then the quit's wait,
// then a read on another connection finds the row.
TEST(QuitWrites, ASessionRecordedJustBeforeTheQuitIsInTheDatabaseAfterTheWait) {
    test::resetDatabase();
    test::setEffectiveUser("user-quit");
    const QDateTime end = QDateTime::currentDateTime();
    for (int i = 0; i < 5; ++i)
        detachedWrite(GardenRepository::instance().recordSession(end.addSecs(i), 25, std::nullopt, std::nullopt,
                                                                  end.addSecs(i - 1500)),
                      QStringLiteral("Recording"));
    EXPECT_EQ(pendingWriteCount(), 5);
    run([]() -> QCoro::Task<void> {
        auto settling = pendingWritesSettled(kQuitWriteBoundMs);
        co_await std::move(settling);
        auto queued = AppDatabase::instance().writesDone();
        co_await std::move(queued);
    }());
    EXPECT_EQ(pendingWriteCount(), 0);
    EXPECT_EQ(test::sql("SELECT count(*) AS n FROM focus_sessions").front().value("n").toInt(), 5);
}

TEST(QuitWrites, WritesDoneWithoutAnOpenedDatabaseReturnsAtOnce) {
    AppDatabase neverOpened;
    run(neverOpened.writesDone());
}

// Leaving the foreground flushes analytics; coming back does not.
TEST(ApplicationState, EveryStateButActiveStartsAFlush) {
    int flushes = 0;
    setLifecycleAnalytics({[&]() -> QCoro::Task<void> {
                               ++flushes;
                               co_return;
                           },
                           {}});
    followApplicationState();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    struct Case {
        Qt::ApplicationState state;
        int flushes;
    };
    for (const Case& c : {Case{Qt::ApplicationInactive, 1}, Case{Qt::ApplicationActive, 0},
                          Case{Qt::ApplicationHidden, 1}, Case{Qt::ApplicationSuspended, 1}}) {
        flushes = 0;
        emit app->applicationStateChanged(c.state);
        EXPECT_EQ(flushes, c.flushes) << int(c.state);
    }
    setLifecycleAnalytics({});
}

}  // namespace
}  // namespace tamrivel

#include "lifecycle_test.moc"
