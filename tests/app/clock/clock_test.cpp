// The manual clock drives every timer of the app in tests, so its rules must hold
// exactly: due order, no made-up ticks after a stall, wall jumps fire nothing.
#include <QCoroTask>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/clock/manual_clock.h"

using namespace tamrivel;

namespace {
// A coroutine with parameters, not a capturing lambda: a lambda's captures die with
// the temporary closure while its coroutine is still suspended.
QCoro::Task<void> sleepThenSet(Clock& clock, int ms, bool& flag, QEventLoop* loop = nullptr) {
    co_await clock.sleep(ms);
    flag = true;
    if (loop) loop->quit();
}
}  // namespace

TEST(ManualClock, FiresDueTimersInOrderWithTimeAtTheTick) {
    ManualClock clock(1000);
    std::vector<std::pair<char, qint64>> fired;
    auto a = clock.periodic(1000, [&] { fired.push_back({'a', clock.nowMs()}); });
    auto b = clock.singleShot(1500, [&] { fired.push_back({'b', clock.nowMs()}); });
    auto c = clock.singleShot(1000, [&] { fired.push_back({'c', clock.nowMs()}); });
    clock.advance(3000);
    const std::vector<std::pair<char, qint64>> expected{
        {'a', 2000}, {'c', 2000}, {'b', 2500}, {'a', 3000}, {'a', 4000}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.nowMs(), 4000);
    EXPECT_EQ(clock.liveTimerCount(), 1);
}

TEST(ManualClock, StallFiresEachPeriodicTimerOnceAndJumpFiresNothing) {
    ManualClock clock(0);
    int ticks = 0;
    auto t = clock.periodic(1000, [&] { ++ticks; });
    clock.stall(10'000);
    EXPECT_EQ(ticks, 1);
    clock.advance(999);
    EXPECT_EQ(ticks, 1);
    clock.advance(1);
    EXPECT_EQ(ticks, 2);
    clock.jumpWall(3'600'000);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(clock.nowMs(), 3'600'000 + 11'000);
}

TEST(ManualClock, HandlesCancelAndMayBeCancelledFromTheirOwnCallback) {
    ManualClock clock(0);
    int ticks = 0;
    TimerHandle t;
    t = clock.periodic(100, [&] {
        if (++ticks == 2) t.cancel();
    });
    {
        auto gone = clock.singleShot(50, [&] { ADD_FAILURE() << "cancelled timer fired"; });
    }
    clock.advance(1000);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(clock.liveTimerCount(), 0);
}

TEST(ManualClock, SleepResumesWhenTimeReachesIt) {
    ManualClock clock(0);
    bool done = false;
    auto task = sleepThenSet(clock, 500, done);
    clock.advance(499);
    EXPECT_FALSE(done);
    clock.advance(1);
    EXPECT_TRUE(done);
}

TEST(RealClock, SingleShotAndSleepRunOnTheEventLoop) {
    RealClock clock;
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    bool slept = false;
    auto task = sleepThenSet(clock, 30, slept, &loop);
    auto guard = clock.singleShot(5000, [&] { loop.quit(); });
    loop.exec();
    EXPECT_TRUE(slept);
    EXPECT_GE(elapsed.elapsed(), 25);
}

// Log entries show microseconds: the real clock has them, the manual one whole
// milliseconds of its own time.
TEST(Clocks, MicrosecondsAgreeWithMilliseconds) {
    RealClock real;
    const qint64 before = real.nowMs();
    const qint64 us = real.nowUs();
    const qint64 after = real.nowMs();
    EXPECT_GE(us, before * 1000);
    EXPECT_LT(us, (after + 1) * 1000);

    ManualClock manual(1'772'672'823'123);
    manual.advance(5);
    EXPECT_EQ(manual.nowUs(), 1'772'672'823'128'000);
}
