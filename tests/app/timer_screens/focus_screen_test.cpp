// The focus and break screens and the sound sheet offscreen, pushed through the real
// navigator with a fake session environment on the manual clock.
#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

#include "pages/timer/break_session_page_state.h"
#include "pages/timer/focus_session_page_state.h"
#include "pages/timer/focus_sound_settings_sheet_state.h"
#include "timer_screen_test.h"
#include "utils/navigator.h"

using namespace tamrivel;
using namespace tamrivel::focus;
using tamrivel::focus::test::FakeFocusEnvironment;
using tamrivel::test::Screen;

namespace {

class SessionScreenTest : public focus::test::TimerScreenTest {
protected:
    void SetUp() override {
        TimerScreenTest::SetUp();
        load(QStringLiteral("import Tamrivel\nNavigatorHost { anchors.fill: parent }\n"));
    }
    QQuickItem* openFocus(FocusSessionParams p) {
        page = screen->pushPage(QStringLiteral("FocusSessionPage"), new FocusSessionPageState(p));
        return page;
    }
    void seconds(int s) {
        clock.advance(s * 1000LL);
        screen->settle();
    }

    QPointer<QQuickItem> page;
};

enum class State { Counting, Paused, Completing, AwaitingBreak };

struct Row {
    State state;
    const char* language;
    bool pauseButton;
    const char* pauseText;
    bool allowance;
    const char* allowanceText;
    bool startBreak;
    const char* startBreakText;
    const char* digits;
    double digitsOpacity;
    const char* mascot;
};

class FocusScreenStates : public SessionScreenTest, public ::testing::WithParamInterface<Row> {};

TEST_P(FocusScreenStates, ShowTheControlsOfTheirRow) {
    const Row r = GetParam();
    Texts::instance().setLanguageSetting(QString::fromLatin1(r.language));
    FocusSessionParams p;
    p.workMinutes = 1;
    p.autoBreak = false;
    if (r.state == State::Completing) env.recordGate.isOpen = false;
    openFocus(p);
    seconds(10);
    if (r.state == State::Paused) {
        screen->click(item("pauseResumeButton"));
        seconds(5);
    }
    if (r.state == State::Completing || r.state == State::AwaitingBreak) seconds(50);
    if (r.state == State::Counting) seconds(1);  // an odd number of ticks: the resting frame

    EXPECT_EQ(shown("pauseResumeButton"), r.pauseButton);
    if (r.pauseButton) {
        EXPECT_EQ(text("pauseResumeButton"), QString::fromUtf8(r.pauseText));
    }
    EXPECT_EQ(shown("pauseAllowance"), r.allowance);
    if (r.allowance) {
        EXPECT_EQ(text("pauseAllowance"), QString::fromUtf8(r.allowanceText));
    }
    EXPECT_EQ(shown("startBreakButton"), r.startBreak);
    if (r.startBreak) {
        EXPECT_EQ(text("startBreakButton"), QString::fromUtf8(r.startBreakText));
    }
    EXPECT_TRUE(shown("slideToExit"));
    EXPECT_EQ(item("slideToExit")->property("label").toString(),
              QString::fromUtf8(r.language == std::string("zh") ? "滑动退出" : "Slide to Exit"));
    EXPECT_TRUE(shown("soundButton"));
    EXPECT_EQ(text("countdown"), QString::fromLatin1(r.digits));
    EXPECT_DOUBLE_EQ(item("countdown")->opacity(), r.digitsOpacity);
    EXPECT_TRUE(item("mascot")->property("source").toUrl().toString().endsWith(QString::fromLatin1(r.mascot)));
    env.recordGate.open();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusScreenStates,
    ::testing::Values(
        Row{State::Counting, "en", true, "Pause", false, "", false, "", "00:49", 1.0, "working_pause.svg"},
        Row{State::Paused, "en", true, "Resume", true, "Paused · auto-abandon in 1:55", false, "", "00:50", 0.45,
            "working_pause.svg"},
        Row{State::Completing, "en", false, "", false, "", false, "", "00:00", 1.0, "working_pause.svg"},
        Row{State::AwaitingBreak, "en", false, "", false, "", true, "Start Break", "00:00", 1.0,
            "working_pause.svg"},
        Row{State::Counting, "zh", true, "暂停", false, "", false, "", "00:49", 1.0, "working_pause.svg"},
        Row{State::Paused, "zh", true, "继续", true, "暂停中 · 1:55 后自动放弃本次采蜜", false, "", "00:50", 0.45,
            "working_pause.svg"},
        Row{State::AwaitingBreak, "zh", false, "", false, "", true, "开始休息", "00:00", 1.0, "working_pause.svg"}));

TEST_F(SessionScreenTest, TheMascotFlapsOncePerSecondWhileCounting) {
    openFocus(FocusSessionParams{});
    EXPECT_TRUE(item("mascot")->property("source").toUrl().toString().endsWith("working.svg"));
    seconds(1);
    EXPECT_TRUE(item("mascot")->property("source").toUrl().toString().endsWith("working_pause.svg"));
    seconds(1);
    EXPECT_TRUE(item("mascot")->property("source").toUrl().toString().endsWith("working.svg"));
}

TEST_F(SessionScreenTest, APauseTimeOutClosesTheScreenAndShowsTheNoticeBelow) {
    openFocus(FocusSessionParams{});
    ASSERT_EQ(Navigator::instance().depth(), 1);
    screen->click(item("pauseResumeButton"));
    seconds(120);
    EXPECT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
    EXPECT_EQ(NoticeHost::instance().text(), "Paused for over 2 minutes — this session was abandoned.");
    ASSERT_EQ(env.sessions.size(), 1u);
    EXPECT_TRUE(env.sessions[0].aborted);
}

TEST_F(SessionScreenTest, ACompletedSessionIsReplacedByTheBreakWhichReturnsBelow) {
    env.focusCount = 3;
    FocusSessionParams p;
    p.workMinutes = 1;
    p.autoBreak = true;
    p.longBreakMinutes = 2;
    openFocus(p);
    seconds(60);
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("breakSessionPage") != nullptr; }));
    EXPECT_EQ(Navigator::instance().depth(), 1);
    EXPECT_EQ(text("breakCountdown"), "02:00");
    EXPECT_TRUE(item("breakIllustration")->property("source").toUrl().toString().endsWith("long_break.svg"));
    seconds(119);
    EXPECT_EQ(text("breakCountdown"), "00:01");
    seconds(1);
    EXPECT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
    EXPECT_EQ(env.sessions.size(), 1u);
}

TEST_F(SessionScreenTest, TheBreakCloseButtonClosesAtOnce) {
    page = screen->pushPage(QStringLiteral("BreakSessionPage"), new BreakSessionPageState(false, 5));
    EXPECT_EQ(text("breakCountdown"), "05:00");
    EXPECT_TRUE(item("breakIllustration")->property("source").toUrl().toString().endsWith("short_break.svg"));
    screen->click(item("breakCloseButton"));
    EXPECT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
    // Disposal releases the wake lock once the page is gone.
    EXPECT_TRUE(screen->waitFor([&] { return env.wakeOwners.empty(); }));
    EXPECT_TRUE(env.sessions.empty());
    EXPECT_TRUE(env.events.empty());
}

TEST_F(SessionScreenTest, TheSoundButtonShowsWhetherAnySoundIsOn) {
    openFocus(FocusSessionParams{});
    EXPECT_EQ(item("soundButton")->property("iconName").toString(), "volume_off");
    click("soundButton");
    waitShown("noiseSwitch");
    click("noiseSwitch");
    EXPECT_EQ(item("soundButton")->property("iconName").toString(), "volume_up");
}

struct SheetCase {
    const char* language;
    bool alertOn;
    bool noiseOn;
    const char* alertSound;
    std::vector<const char*> alertLabels;
    std::vector<const char*> noiseLabels;
};

class SoundSheetChoices : public SessionScreenTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(SoundSheetChoices, ShowChipsOnlyForSwitchesThatAreOn) {
    const auto c = GetParam();
    Texts::instance().setLanguageSetting(QString::fromLatin1(c.language));
    page = screen->showSheet(QStringLiteral("FocusSoundSettingsSheet"),
                             new FocusSoundSettingsSheetState(SoundChoice{c.alertOn, c.alertSound, c.noiseOn, "Rain"}));
    EXPECT_EQ(shown("alertChips"), c.alertOn);
    EXPECT_EQ(shown("noiseChips"), c.noiseOn);
    const QStringList alerts{"Bell", "Chime", "Digital"};
    for (int i = 0; i < alerts.size(); ++i) {
        auto* chip = item("chip_" + alerts[i]);
        EXPECT_EQ(chip->property("text").toString(), QString::fromUtf8(c.alertLabels[size_t(i)]));
        EXPECT_EQ(chip->property("selected").toBool(), alerts[i] == c.alertSound);
    }
    const QStringList noises{"Rain", "Forest", "Ocean", "Wind"};
    for (int i = 0; i < noises.size(); ++i)
        EXPECT_EQ(item("chip_" + noises[i])->property("text").toString(), QString::fromUtf8(c.noiseLabels[size_t(i)]));
}

INSTANTIATE_TEST_SUITE_P(Table, SoundSheetChoices,
                         ::testing::Values(SheetCase{"en", true, true, "Chime", {"Bell", "Chime", "Digital"},
                                                     {"Rain", "Forest", "Ocean", "Wind"}},
                                           SheetCase{"zh", false, true, "Bell", {"铃声", "风铃", "数码"},
                                                     {"雨声", "森林", "海浪", "风声"}},
                                           // A value outside the table: no chip selected.
                                           SheetCase{"en", true, false, "Gong", {"Bell", "Chime", "Digital"},
                                                     {"Rain", "Forest", "Ocean", "Wind"}}));

TEST_F(SessionScreenTest, TheSoundSheetReportsEveryChangeAndPreviewsPicks) {
    // A stored name outside the table stays as it is.
    env.storedSound = SoundChoice{false, "Gong", false, "Rain"};
    openFocus(FocusSessionParams{});
    click("soundButton");
    waitShown("alertSwitch");
    click("alertSwitch");
    ASSERT_EQ(env.soundSaves.size(), 1u);
    EXPECT_EQ(env.soundSaves.back(), (SoundChoice{true, "Gong", false, "Rain"}));
    for (const char* chip : {"chip_Bell", "chip_Chime", "chip_Digital"})
        EXPECT_FALSE(item(chip)->property("selected").toBool()) << chip;
    screen->click(item("noiseSwitch"));
    EXPECT_TRUE(env.deviceCalls.endsWith("noise:Rain"));  // counting: plays at once
    screen->click(item("chip_Ocean"));
    EXPECT_TRUE(env.deviceCalls.contains("preview:Ocean"));
    EXPECT_TRUE(env.deviceCalls.endsWith("noise:Ocean"));
    EXPECT_EQ(env.soundSaves.back(), (SoundChoice{true, "Gong", true, "Ocean"}));
    EXPECT_TRUE(item("chip_Ocean")->property("selected").toBool());
    screen->click(item("chip_Bell"));
    screen->click(item("chip_Bell"));  // the selected chip previews and reports again
    EXPECT_EQ(env.deviceCalls.count("alert:Bell"), 2);
    EXPECT_EQ(env.soundSaves.back(), (SoundChoice{true, "Bell", true, "Ocean"}));
    EXPECT_EQ(env.soundSaves.size(), 5u);
}

}  // namespace
