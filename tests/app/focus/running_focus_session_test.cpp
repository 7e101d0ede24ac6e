// The focus session's state machine on the manual clock: what is recorded, counted,
// saved and played on every way a session ends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>

#include "fake_focus_environment.h"
#include "services/focus/running_focus_session.h"
#include "platform/clock/manual_clock.h"

using namespace tamrivel;
using namespace tamrivel::focus;
using tamrivel::focus::test::FakeFocusEnvironment;

namespace {

constexpr qint64 kStart = 1'767'225'600'000;  // 2026-01-01T00:00:00Z

class FocusSessionTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override {
        session.reset();
        Clock::setInstance(nullptr);
    }

    RunningFocusSession& open(FocusSessionParams p) {
        session = std::make_unique<RunningFocusSession>(std::move(p), env);
        closes = std::make_unique<QSignalSpy>(session.get(), &RunningFocusSession::closeRequested);
        breaks = std::make_unique<QSignalSpy>(session.get(), &RunningFocusSession::breakRequested);
        session->open();
        session->firstFrameShown();
        return *session;
    }
    static FocusSessionParams params(int work = 25, bool autoBreak = true) {
        FocusSessionParams p;
        p.workMinutes = work;
        p.autoBreak = autoBreak;
        p.gardenId = QStringLiteral("g1");
        return p;
    }
    void seconds(qint64 s) { clock.advance(s * 1000); }

    ManualClock clock{kStart};
    FakeFocusEnvironment env;
    std::unique_ptr<RunningFocusSession> session;
    std::unique_ptr<QSignalSpy> closes;
    std::unique_ptr<QSignalSpy> breaks;
};

TEST_F(FocusSessionTest, CountsDownByTicksAndRecordsTheConfiguredLengthOnCompletion) {
    auto& s = open(params(25));
    EXPECT_EQ(s.display(), "25:00");
    EXPECT_TRUE(s.running());
    ASSERT_EQ(env.eventsNamed("focus_start").size(), 1u);
    EXPECT_EQ(env.eventsNamed("focus_start")[0].params,
              (QVariantMap{{"work_minutes", 25}, {"auto_break", 1}, {"from_garden", 1}, {"from_flower", 0}}));
    ASSERT_EQ(env.saves.size(), 1u);
    EXPECT_EQ(env.saves[0].startedAt.toMSecsSinceEpoch(), kStart);
    EXPECT_TRUE(env.wakeOwners.count(&s));

    seconds(1499);
    EXPECT_EQ(s.display(), "00:01");
    EXPECT_TRUE(env.sessions.empty());
    seconds(1);
    EXPECT_EQ(s.display(), "00:00");
    EXPECT_TRUE(s.completed());
    ASSERT_EQ(env.sessions.size(), 1u);
    const auto& row = env.sessions[0];
    EXPECT_FALSE(row.aborted);
    EXPECT_EQ(row.durationMinutes, 25);
    EXPECT_EQ(row.gardenId, QString("g1"));
    EXPECT_EQ(row.flowerId, std::nullopt);
    EXPECT_EQ(row.startedAt.toMSecsSinceEpoch(), kStart);
    EXPECT_EQ(row.completedAt.toMSecsSinceEpoch(), kStart + 25 * 60'000);
    EXPECT_EQ(env.focusCount, 1);
    ASSERT_EQ(env.eventsNamed("focus_complete").size(), 1u);
    EXPECT_EQ(env.eventsNamed("focus_complete")[0].params,
              (QVariantMap{{"work_minutes", 25}, {"auto_break", 1}, {"pause_seconds", 0}, {"has_flower", 0}}));
    EXPECT_FALSE(env.saved.has_value());
    EXPECT_TRUE(env.wakeOwners.empty());
    EXPECT_EQ(clock.liveTimerCount(), 0);
}

struct BreakCase {
    qint64 countBefore;
    int longBreakAfter;
    bool expectLong;
};

class FocusBreakChoice : public FocusSessionTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(FocusBreakChoice, TakesTheLongBreakWhenTheRaisedCountIsAMultiple) {
    const auto c = GetParam();
    env.focusCount = c.countBefore;
    auto p = params(1, true);
    p.shortBreakMinutes = 5;
    p.longBreakMinutes = 15;
    p.longBreakAfter = c.longBreakAfter;
    open(p);
    seconds(60);
    EXPECT_EQ(env.focusCount, c.countBefore + 1);
    ASSERT_EQ(breaks->count(), 1);
    EXPECT_EQ(breaks->at(0).at(0).toBool(), c.expectLong);
    EXPECT_EQ(breaks->at(0).at(1).toInt(), c.expectLong ? 15 : 5);
}

INSTANTIATE_TEST_SUITE_P(Table, FocusBreakChoice,
                         ::testing::Values(BreakCase{3, 4, true}, BreakCase{4, 4, false},
                                           BreakCase{7, 4, true}, BreakCase{0, 2, false},
                                           // A stored 0 or a negative interval counts as 1.
                                           BreakCase{0, 0, true}, BreakCase{5, -3, true}));

TEST_F(FocusSessionTest, WithoutAutoBreakOffersStartBreakOnceAndAGuardedSecondPressDoesNothing) {
    env.focusCount = 3;
    auto& s = open(params(1, false));
    seconds(60);
    EXPECT_TRUE(s.awaitingBreak());
    EXPECT_EQ(breaks->count(), 0);
    EXPECT_EQ(s.display(), "00:00");
    s.startBreak();
    s.startBreak();
    ASSERT_EQ(breaks->count(), 1);
    EXPECT_TRUE(breaks->at(0).at(0).toBool());
    // Leaving now records nothing further.
    s.exitSession();
    EXPECT_EQ(env.sessions.size(), 1u);
}

TEST_F(FocusSessionTest, PauseWithinTheAllowanceCountsThePausedSecondsAndKeepsTheSession) {
    auto& s = open(params(25));
    seconds(10);
    s.pauseOrResume();
    EXPECT_FALSE(s.running());
    EXPECT_TRUE(s.pauseCountdownVisible());
    EXPECT_FALSE(s.mascotWorking());
    EXPECT_EQ(s.pauseRemainingDisplay(), "2:00");
    EXPECT_EQ(s.display(), "24:50");
    ASSERT_TRUE(env.saved && env.saved->pausedAt);
    EXPECT_EQ(env.saved->pausedAt->toMSecsSinceEpoch(), kStart + 10'000);
    EXPECT_TRUE(env.wakeOwners.empty());
    seconds(30);
    EXPECT_EQ(s.pauseRemainingDisplay(), "1:30");
    EXPECT_EQ(s.display(), "24:50");
    s.pauseOrResume();
    EXPECT_TRUE(s.running());
    EXPECT_FALSE(s.pauseCountdownVisible());
    EXPECT_EQ(s.pausedSeconds(), 30);
    ASSERT_TRUE(env.saved);
    EXPECT_EQ(env.saved->pausedSeconds, 30);
    EXPECT_FALSE(env.saved->pausedAt.has_value());
    EXPECT_EQ(env.eventsNamed("focus_start").size(), 1u);
    seconds(1490);
    ASSERT_EQ(env.sessions.size(), 1u);
    EXPECT_EQ(env.sessions[0].durationMinutes, 25);
    EXPECT_EQ(env.sessions[0].completedAt.toMSecsSinceEpoch(), kStart + (25 * 60 + 30) * 1000);
    EXPECT_EQ(env.eventsNamed("focus_complete")[0].params.value("pause_seconds").toInt(), 30);
    // One permission event per run of the countdown: the start and the resume.
    EXPECT_EQ(env.eventsNamed("notification_permission").size(), 2u);
}

TEST_F(FocusSessionTest, APauseOfTwoMinutesRecordsAnInterruptedSessionAndClosesWithTheNotice) {
    auto& s = open(params(25));
    seconds(10);
    s.pause();
    seconds(119);
    EXPECT_EQ(s.pauseRemainingDisplay(), "0:01");
    EXPECT_TRUE(env.sessions.empty());
    seconds(1);
    ASSERT_EQ(env.sessions.size(), 1u);
    EXPECT_TRUE(env.sessions[0].aborted);
    EXPECT_EQ(env.sessions[0].startedAt.toMSecsSinceEpoch(), kStart);
    ASSERT_EQ(env.eventsNamed("focus_abandon").size(), 1u);
    EXPECT_EQ(env.eventsNamed("focus_abandon")[0].params,
              (QVariantMap{{"reason", "pause_timeout"}, {"work_minutes", 25}, {"elapsed_seconds", 10}}));
    ASSERT_EQ(closes->count(), 1);
    EXPECT_EQ(closes->at(0).at(0).toString(), "Paused for over 2 minutes — this session was abandoned.");
    EXPECT_FALSE(env.saved.has_value());
    EXPECT_EQ(clock.liveTimerCount(), 0);
    EXPECT_TRUE(s.exited());
    // A slide after the time-out does nothing more.
    s.exitSession();
    EXPECT_EQ(env.sessions.size(), 1u);
    EXPECT_EQ(closes->count(), 1);
}

struct ExitCase {
    const char* name;
    int secondsBefore;    // of counting before the state is reached
    bool pauseFirst;
    bool holdCompletion;  // exit while the completion is still recording
    int expectAborted;
    int expectCompleted;
};

class FocusExit : public FocusSessionTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(FocusExit, SlideToExitRecordsAnInterruptionOnlyBeforeCompletionAndClosesOnce) {
    const auto c = GetParam();
    if (c.holdCompletion) env.recordGate.isOpen = false;
    auto& s = open(params(1, false));
    seconds(c.secondsBefore);
    if (c.pauseFirst) s.pause();
    s.exitSession();
    s.exitSession();
    env.recordGate.open();
    QCoreApplication::processEvents();
    int aborted = 0, completed = 0;
    for (const auto& r : env.sessions) (r.aborted ? aborted : completed)++;
    EXPECT_EQ(aborted, c.expectAborted);
    EXPECT_EQ(completed, c.expectCompleted);
    ASSERT_EQ(closes->count(), 1);
    EXPECT_TRUE(closes->at(0).at(0).toString().isEmpty());
    EXPECT_FALSE(env.saved.has_value());
    EXPECT_EQ(breaks->count(), 0);
    s.startBreak();
    EXPECT_EQ(breaks->count(), 0);
    EXPECT_TRUE(env.wakeOwners.empty());
    EXPECT_EQ(clock.liveTimerCount(), 0);
    if (c.expectAborted) {
        EXPECT_EQ(env.eventsNamed("focus_abandon")[0].params.value("reason").toString(), "user_exit");
        EXPECT_EQ(env.eventsNamed("focus_abandon")[0].params.value("elapsed_seconds").toInt(), c.secondsBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FocusExit,
                         ::testing::Values(ExitCase{"counting", 20, false, false, 1, 0},
                                           ExitCase{"paused", 20, true, false, 1, 0},
                                           ExitCase{"last second", 59, false, false, 1, 0},
                                           ExitCase{"recording", 60, false, true, 0, 1},
                                           ExitCase{"awaiting break", 60, false, false, 0, 1}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(FocusSessionTest, AStalledLoopCostsOneTickAndAWallJumpCostsNone) {
    auto& s = open(params(25));
    seconds(5);
    EXPECT_EQ(s.display(), "24:55");
    clock.stall(10'000);
    EXPECT_EQ(s.display(), "24:54");
    clock.jumpWall(10 * 60'000);
    EXPECT_EQ(s.display(), "24:54");
    seconds(1);
    EXPECT_EQ(s.display(), "24:53");
    // The saved session keeps the clock's start, so a restart counts the suspend.
    EXPECT_EQ(env.saved->startedAt.toMSecsSinceEpoch(), kStart);
}

TEST_F(FocusSessionTest, FailingSoundsAndWakeLockNeverStopTheSession) {
    env.storedSound = SoundChoice{true, "Bell", true, "Rain"};
    env.failDevices = true;
    auto& s = open(params(1));
    EXPECT_FALSE(s.soundsOff());
    seconds(30);
    s.pause();
    s.resume();
    seconds(30);
    ASSERT_EQ(env.sessions.size(), 1u);
    EXPECT_FALSE(env.sessions[0].aborted);
    EXPECT_EQ(breaks->count(), 1);
}

TEST_F(FocusSessionTest, SoundsFollowTheChoiceAndTheCountdown) {
    env.storedSound = SoundChoice{true, "Chime", false, "Rain"};
    auto& s = open(params(1));
    EXPECT_FALSE(env.deviceCalls.contains("noise:Rain"));
    s.applySoundChoice({true, "Chime", true, "Ocean"});
    EXPECT_TRUE(env.deviceCalls.endsWith("noise:Ocean"));
    ASSERT_EQ(env.soundSaves.size(), 1u);
    EXPECT_EQ(env.soundSaves[0], (SoundChoice{true, "Chime", true, "Ocean"}));
    s.pause();
    env.deviceCalls.clear();
    s.applySoundChoice({true, "Chime", true, "Wind"});
    EXPECT_FALSE(env.deviceCalls.contains("noise:Wind"));  // paused: nothing plays
    s.resume();
    EXPECT_TRUE(env.deviceCalls.contains("noise:Wind"));
    s.applySoundChoice({true, "Chime", false, "Wind"});
    EXPECT_TRUE(env.deviceCalls.endsWith("stopNoise"));
    env.deviceCalls.clear();
    seconds(60);
    EXPECT_TRUE(env.deviceCalls.contains("alert:Chime"));
}

TEST_F(FocusSessionTest, TheAlertPlaysOnlyAtTheNaturalEnd) {
    env.storedSound = SoundChoice{true, "Digital", false, "Rain"};
    auto& s = open(params(1));
    s.pause();
    seconds(120);
    EXPECT_FALSE(env.deviceCalls.contains("alert:Digital"));
    EXPECT_EQ(closes->count(), 1);
}

TEST_F(FocusSessionTest, TheWakeLockFollowsTheForegroundWithoutPausing) {
    auto& s = open(params(25));
    s.setAppActive(false);
    EXPECT_TRUE(env.wakeOwners.empty());
    seconds(3);
    EXPECT_EQ(s.display(), "24:57");
    s.setAppActive(true);
    EXPECT_TRUE(env.wakeOwners.count(&s));
    s.pause();
    s.setAppActive(false);
    s.setAppActive(true);
    EXPECT_TRUE(env.wakeOwners.empty());
}

TEST_F(FocusSessionTest, AFailedCompletionStaysAtZeroAndExitThenOnlyClears) {
    env.failRecord = true;
    auto& s = open(params(1, false));
    seconds(60);
    EXPECT_EQ(env.focusCount, 1);  // raised before the record failed
    EXPECT_TRUE(env.saved.has_value());
    EXPECT_FALSE(s.awaitingBreak());
    EXPECT_EQ(breaks->count(), 0);
    EXPECT_EQ(s.display(), "00:00");
    s.exitSession();
    EXPECT_TRUE(env.sessions.empty());
    EXPECT_FALSE(env.saved.has_value());
    EXPECT_EQ(closes->count(), 1);
}

TEST_F(FocusSessionTest, AFailedInterruptionRecordStillLetsTheUserLeave) {
    auto& s = open(params(25));
    seconds(5);
    env.failRecord = true;
    s.exitSession();
    EXPECT_EQ(closes->count(), 1);
    EXPECT_FALSE(env.saved.has_value());
}

struct ReopenCase {
    const char* name;
    qint64 startedAgoS;
    int pausedSeconds;
    std::optional<qint64> pausedAgoS;
    QString expectDisplay;
    bool expectRunning;
    QString expectPauseDisplay;
};

class FocusReopen : public FocusSessionTest, public ::testing::WithParamInterface<ReopenCase> {};

TEST_P(FocusReopen, TakesTheRemainingTimeFromTheClockAndLogsNoStart) {
    const auto c = GetParam();
    ActiveFocusSession saved;
    saved.startedAt = QDateTime::fromMSecsSinceEpoch(kStart - c.startedAgoS * 1000);
    saved.workMinutes = 25;
    saved.gardenId = QStringLiteral("g1");
    saved.pausedSeconds = c.pausedSeconds;
    if (c.pausedAgoS) saved.pausedAt = QDateTime::fromMSecsSinceEpoch(kStart - *c.pausedAgoS * 1000);
    auto& s = open(FocusSessionParams::reopened(saved, settings::TimerIntervals{}));
    EXPECT_EQ(s.display(), c.expectDisplay);
    EXPECT_EQ(s.running(), c.expectRunning);
    EXPECT_TRUE(env.eventsNamed("focus_start").empty());
    if (!c.expectRunning) {
        EXPECT_EQ(s.pauseRemainingDisplay(), c.expectPauseDisplay);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FocusReopen,
                         ::testing::Values(ReopenCase{"running", 600, 0, {}, "15:00", true, ""},
                                           ReopenCase{"running_after_pauses", 1800, 360, {}, "01:00", true, ""},
                                           ReopenCase{"paused", 400, 0, 100, "20:00", false, "0:20"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusSessionTest, AReopenedPausedSessionIsAbandonedWhenItsAllowanceRunsOut) {
    ActiveFocusSession saved;
    saved.startedAt = QDateTime::fromMSecsSinceEpoch(kStart - 400'000);
    saved.pausedAt = QDateTime::fromMSecsSinceEpoch(kStart - 100'000);
    auto& s = open(FocusSessionParams::reopened(saved, settings::TimerIntervals{}));
    seconds(19);
    EXPECT_EQ(s.pauseRemainingDisplay(), "0:01");
    EXPECT_TRUE(env.sessions.empty());
    seconds(1);
    ASSERT_EQ(env.sessions.size(), 1u);
    EXPECT_TRUE(env.sessions[0].aborted);
    EXPECT_EQ(closes->count(), 1);
}

TEST(FocusDisplays, PadMinutesAndSeconds) {
    EXPECT_EQ(formatCountdown(1500), "25:00");
    EXPECT_EQ(formatCountdown(61), "01:01");
    EXPECT_EQ(formatCountdown(3600), "60:00");
    EXPECT_EQ(formatCountdown(0), "00:00");
    EXPECT_EQ(formatPauseRemaining(120), "2:00");
    EXPECT_EQ(formatPauseRemaining(9), "0:09");
}

}  // namespace
