// The break counts ticks and closes itself once, whichever comes first: its last tick
// or the close button.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "fake_focus_environment.h"
#include "services/focus/break_session.h"
#include "platform/clock/manual_clock.h"

using namespace tamrivel;
using namespace tamrivel::focus;
using tamrivel::focus::test::FakeFocusEnvironment;

namespace {

class BreakSessionTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
    ManualClock clock;
    FakeFocusEnvironment env;
};

struct BreakLength {
    bool isLong;
    int minutes;
    const char* firstDisplay;
    const char* illustration;
};

class BreakLengths : public BreakSessionTest, public ::testing::WithParamInterface<BreakLength> {};

TEST_P(BreakLengths, ShowsTheLengthAndClosesAtTheLastTick) {
    const auto c = GetParam();
    BreakSession b(c.isLong, c.minutes, env);
    QSignalSpy closed(&b, &BreakSession::closeRequested);
    b.open();
    EXPECT_EQ(b.display(), c.firstDisplay);
    EXPECT_EQ(b.illustration(), c.illustration);
    EXPECT_TRUE(env.wakeOwners.count(&b));
    clock.advance((c.minutes * 60 - 1) * 1000LL);
    EXPECT_EQ(b.display(), "00:01");
    EXPECT_EQ(closed.count(), 0);
    clock.advance(1000);
    EXPECT_EQ(b.display(), "00:00");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(env.wakeOwners.empty());
    EXPECT_EQ(clock.liveTimerCount(), 0);
    // A break leaves no trace.
    EXPECT_TRUE(env.sessions.empty());
    EXPECT_TRUE(env.saves.empty());
    EXPECT_TRUE(env.events.empty());
    EXPECT_TRUE(env.deviceCalls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, BreakLengths,
                         ::testing::Values(BreakLength{true, 15, "15:00", "icons/long_break.svg"},
                                           BreakLength{false, 5, "05:00", "icons/short_break.svg"},
                                           BreakLength{false, 1, "01:00", "icons/short_break.svg"}));

TEST_F(BreakSessionTest, TheCloseButtonRacingTheLastTickClosesOnce) {
    BreakSession b(false, 1, env);
    QSignalSpy closed(&b, &BreakSession::closeRequested);
    b.open();
    clock.advance(59'000);
    // The close is queued behind the last tick in the same turn of the loop.
    clock.advance(1000);
    b.close();
    b.close();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(BreakSessionTest, AStallCostsOneTickAndTheForegroundMovesTheWakeLock) {
    BreakSession b(false, 5, env);
    b.open();
    clock.stall(30'000);
    EXPECT_EQ(b.display(), "04:59");
    b.setAppActive(false);
    EXPECT_TRUE(env.wakeOwners.empty());
    clock.advance(1000);
    EXPECT_EQ(b.display(), "04:58");
    b.setAppActive(true);
    EXPECT_TRUE(env.wakeOwners.count(&b));
}

}  // namespace
