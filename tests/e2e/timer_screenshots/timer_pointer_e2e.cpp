// Every interactive control of the shell and the timer screens, clicked or dragged at
// its visible centre with the pointer through the X server (XTest), as a person's mouse
// does, in a real window under Xvfb: each does what it does.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "pages/timer/focus_session_page_state.h"
#include "timer_screen_test.h"
#include "utils/navigator.h"

using namespace tamrivel;
using namespace tamrivel::focus;
using tamrivel::focus::test::FakeTimerPageData;
using tamrivel::test::Screen;

namespace {

class PointerTest : public focus::test::TimerScreenTest {
protected:
    void SetUp() override {
        TimerScreenTest::SetUp();
        data.gardensList = {FakeTimerPageData::garden("d", "stored", true),
                            FakeTimerPageData::garden("c", "Side project", false, "code", 0xFF2E7D32)};
    }
    void open(const QString& qml, QSize size = {1100, 760}) {
        load(qml, size);
        ASSERT_TRUE(screen->pointer().throughXServer()) << screen->pointer().lastError().toStdString();
    }
    // Taps the scrim above a sheet: it closes.
    void tapOutsideTheSheet() {
        ASSERT_TRUE(screen->pointer().press({20, 20}));
        ASSERT_TRUE(screen->pointer().release({20, 20}));
        screen->settle();
    }
};

TEST_F(PointerTest, EachSidebarTabSelectsItsPage) {
    open(QStringLiteral("import Tamrivel\nNavigatorHost { AppShell { anchors.fill: parent } }\n"));
    auto* shell = screen->findObject("appShellState");
    ASSERT_TRUE(shell);
    for (int tab : {1, 2, 3, 0, 0}) {
        click(QStringLiteral("sidebarItem%1").arg(tab));
        EXPECT_TRUE(screen->waitFor([&] { return shell->property("selectedIndex").toInt() == tab; })) << tab;
    }
}

TEST_F(PointerTest, ThePillTheSheetsControlsAndTheStartButton) {
    open(QStringLiteral("import Tamrivel\nNavigatorHost { TimerPage { anchors.fill: parent } }\n"), {800, 760});
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("timerDailyGoalCard") != nullptr; }));
    click(QStringLiteral("timerPill"));
    waitShown(QStringLiteral("autoBreakSwitch"));

    // Each slider's handle, dragged to the right: released, it stores the four values.
    const char* sliders[] = {"slider_work_minutes", "slider_short_break_minutes", "slider_long_break_minutes",
                             "slider_long_break_after"};
    for (size_t i = 0; i < std::size(sliders); ++i) {
        auto* slider = item(QString::fromLatin1(sliders[i]));
        auto* handle = slider->findChild<QQuickItem*>("sliderHandle");
        ASSERT_TRUE(handle);
        ASSERT_TRUE(screen->drag(handle, {10, 10}, {160, 0}, 8)) << sliders[i];
        ASSERT_EQ(data.saves.size(), i + 1) << sliders[i];
        EXPECT_EQ(data.saves.back().size(), 4);
    }
    EXPECT_NE(data.saves.back().value("long_break_after"), "4");

    click(QStringLiteral("autoBreakSwitch"));
    EXPECT_EQ(data.saves.back(), (QMap<QString, QString>{{"auto_break", "1"}}));
    click(QStringLiteral("restoreDefaults"));
    EXPECT_EQ(data.saves.back().value("work_minutes"), "25");

    click(QStringLiteral("gardenBox"));
    waitShown(QStringLiteral("comboEntry1"));
    click(QStringLiteral("comboEntry1"));
    EXPECT_EQ(data.saves.back(), (QMap<QString, QString>{{"active_garden_id", "c"}}));

    tapOutsideTheSheet();
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
    EXPECT_TRUE(screen->waitFor([&] { return item("gardenLabel")->property("text").toString() == "Side project"; }));
    click(QStringLiteral("startButton"));
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("focusSessionPage") != nullptr; }));
    ASSERT_EQ(env.eventsNamed("focus_start").size(), 1u);
    EXPECT_EQ(env.eventsNamed("focus_start")[0].params.value("from_garden").toInt(), 1);
}

TEST_F(PointerTest, TheFocusScreensButtonsChipsAndSlide) {
    open(QStringLiteral("import Tamrivel\nNavigatorHost {}\n"));
    ASSERT_TRUE(screen->pushPage(QStringLiteral("FocusSessionPage"), new FocusSessionPageState(FocusSessionParams{})));
    auto* session = screen->findObject("focusSession");
    ASSERT_TRUE(session);

    click(QStringLiteral("pauseResumeButton"));
    EXPECT_FALSE(session->property("running").toBool());
    click(QStringLiteral("pauseResumeButton"));
    EXPECT_TRUE(session->property("running").toBool());

    click(QStringLiteral("soundButton"));
    waitShown(QStringLiteral("alertSwitch"));
    click(QStringLiteral("alertSwitch"));
    waitShown(QStringLiteral("chip_Chime"));
    for (const char* chip : {"chip_Chime", "chip_Digital", "chip_Bell"}) {
        click(QString::fromLatin1(chip));
        EXPECT_TRUE(item(QString::fromLatin1(chip))->property("selected").toBool()) << chip;
    }
    click(QStringLiteral("noiseSwitch"));
    waitShown(QStringLiteral("chip_Forest"));
    for (const char* chip : {"chip_Forest", "chip_Ocean", "chip_Wind", "chip_Rain"}) {
        click(QString::fromLatin1(chip));
        EXPECT_TRUE(item(QString::fromLatin1(chip))->property("selected").toBool()) << chip;
    }
    EXPECT_EQ(env.deviceCalls.filter("alert:").size(), 3);
    EXPECT_EQ(env.deviceCalls.filter("preview:").size(), 4);
    EXPECT_EQ(env.soundSaves.size(), 9u);
    EXPECT_EQ(env.soundSaves.back(), (SoundChoice{true, "Bell", true, "Rain"}));
    tapOutsideTheSheet();
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 1; }));
    EXPECT_EQ(item("soundButton")->property("iconName").toString(), "volume_up");

    // A short slide glides back; a full one after it leaves the session.
    auto* knob = item(QStringLiteral("slideKnob"));
    ASSERT_TRUE(screen->drag(knob, {23, 23}, {90, 0}, 6));
    EXPECT_TRUE(screen->waitFor([&] { return knob->x() == 7; }));
    EXPECT_EQ(Navigator::instance().depth(), 1);
    ASSERT_TRUE(screen->drag(knob, {23, 23}, {230, 0}, 3));
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
    ASSERT_EQ(env.sessions.size(), 1u);
    EXPECT_TRUE(env.sessions[0].aborted);
}

TEST_F(PointerTest, StartBreakAndTheBreaksCloseButton) {
    open(QStringLiteral("import Tamrivel\nNavigatorHost {}\n"));
    FocusSessionParams p;
    p.workMinutes = 1;
    p.autoBreak = false;
    ASSERT_TRUE(screen->pushPage(QStringLiteral("FocusSessionPage"), new FocusSessionPageState(p)));
    clock.advance(60'000);
    waitShown(QStringLiteral("startBreakButton"));
    click(QStringLiteral("startBreakButton"));
    waitShown(QStringLiteral("breakCloseButton"));
    click(QStringLiteral("breakCloseButton"));
    EXPECT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
    EXPECT_EQ(env.sessions.size(), 1u);
}

}  // namespace
