// The keyboard alone: Tab and Shift+Tab move a visible focus through the sidebar and
// the page's controls, Enter and Space activate, Escape closes a sheet, and Tab stays
// inside an open sheet; the drop-down, the sound sheet and the break take the keyboard too.
// Offscreen, with the shell as the app builds it.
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

class KeyboardTest : public focus::test::TimerScreenTest {
protected:
    QString focusedName() const {
        QQuickItem* item = screen->focused();
        // The control that holds the focus (the focused item may be a part of it).
        while (item && item->objectName().isEmpty()) item = item->parentItem();
        return item ? item->objectName() : QString();
    }
    bool ringShown() const {
        QQuickItem* item = screen->focused();
        return item && item->property("visualFocus").toBool();
    }
    // Tabs (or Shift+Tabs) until the control named `name` has the focus, at most `limit` times.
    bool tabTo(const QString& name, bool backward = false, int limit = 20) {
        for (int i = 0; i < limit; ++i) {
            screen->key(backward ? Qt::Key_Backtab : Qt::Key_Tab);
            if (focusedName() == name) return true;
        }
        return false;
    }
};

TEST_F(KeyboardTest, TheSidebarAndTheTimerPageWithTabAndEnter) {
    load(QStringLiteral("import Tamrivel\nNavigatorHost { AppShell { anchors.fill: parent } }\n"), {1100, 720});
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("timerPill") != nullptr; }));
    auto* shell = screen->findObject("appShellState");
    ASSERT_TRUE(shell);

    // Forward through the destinations, with a visible focus ring.
    for (const char* name : {"sidebarItem0", "sidebarItem1", "sidebarItem2"}) {
        screen->key(Qt::Key_Tab);
        EXPECT_EQ(focusedName(), name);
        EXPECT_TRUE(ringShown()) << name;
    }
    screen->key(Qt::Key_Return);
    EXPECT_EQ(shell->property("selectedIndex").toInt(), 2);
    screen->key(Qt::Key_Backtab);
    EXPECT_EQ(focusedName(), "sidebarItem1");
    screen->key(Qt::Key_Backtab);
    screen->key(Qt::Key_Space);
    EXPECT_EQ(shell->property("selectedIndex").toInt(), 0);

    // On to the timer page: the pill opens the sheet, Escape closes it.
    ASSERT_TRUE(tabTo("timerPill"));
    EXPECT_TRUE(ringShown());
    screen->key(Qt::Key_Enter);
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 1; }));
    screen->settle(300);
    // Tab stays inside the sheet and reaches its switch; Space turns it on.
    ASSERT_TRUE(tabTo("autoBreakSwitch"));
    screen->key(Qt::Key_Space);
    ASSERT_EQ(data.saves.size(), 1u);
    EXPECT_EQ(data.saves[0].value("auto_break"), "1");
    for (int i = 0; i < 12; ++i) {
        screen->key(Qt::Key_Tab);
        QQuickItem* item = screen->focused();
        bool inSheet = false;
        for (; item; item = item->parentItem()) inSheet = inSheet || item->objectName() == "sheetFrame";
        EXPECT_TRUE(inSheet) << "the focus left the sheet for " << focusedName().toStdString();
    }
    // A slider takes its steps from the arrow keys and stores each one.
    ASSERT_TRUE(tabTo("slider_work_minutes"));
    screen->key(Qt::Key_Right);
    ASSERT_EQ(data.saves.size(), 2u);
    EXPECT_EQ(data.saves[1].value("work_minutes"), "26");
    screen->key(Qt::Key_Escape);
    EXPECT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));

    // The start button opens the session.
    ASSERT_TRUE(tabTo("startButton"));
    screen->key(Qt::Key_Return);
    EXPECT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 1; }));
}

TEST_F(KeyboardTest, TheFocusScreensControls) {
    load(QStringLiteral("import Tamrivel\nNavigatorHost {}\n"));
    ASSERT_TRUE(screen->pushPage(QStringLiteral("FocusSessionPage"), new FocusSessionPageState(FocusSessionParams{})));
    auto* session = screen->findObject("focusSession");
    ASSERT_TRUE(session);
    ASSERT_TRUE(tabTo("pauseResumeButton"));
    EXPECT_TRUE(ringShown());
    screen->key(Qt::Key_Return);
    EXPECT_FALSE(session->property("running").toBool());
    screen->key(Qt::Key_Space);
    EXPECT_TRUE(session->property("running").toBool());
    // The sound sheet opens and closes with the keyboard.
    ASSERT_TRUE(tabTo("soundButton"));
    screen->key(Qt::Key_Return);
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 2; }));
    screen->settle(300);
    screen->key(Qt::Key_Escape);
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 1; }));
    // Enter on the slide to exit leaves the session.
    ASSERT_TRUE(tabTo("slideToExit"));
    screen->key(Qt::Key_Return);
    EXPECT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
    ASSERT_EQ(env.sessions.size(), 1u);
    EXPECT_TRUE(env.sessions[0].aborted);
}

TEST_F(KeyboardTest, TheSoundSheetTheDropDownAndTheBreakButtons) {
    data.gardensList = {FakeTimerPageData::garden("d", "stored", true),
                        FakeTimerPageData::garden("c", "Side project", false, "code", 0xFF2E7D32)};
    load(QStringLiteral("import Tamrivel\nNavigatorHost { TimerPage { anchors.fill: parent } }\n"), {800, 760});
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("timerPill") != nullptr; }));

    // The garden drop-down: Space opens its list, the arrow keys move, Enter chooses.
    ASSERT_TRUE(tabTo("timerPill"));
    screen->key(Qt::Key_Return);
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 1; }));
    screen->settle(300);
    ASSERT_TRUE(tabTo("gardenBox"));
    EXPECT_TRUE(ringShown());
    screen->key(Qt::Key_Space);
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("comboEntry1") != nullptr; }));
    screen->settle(300);
    screen->key(Qt::Key_Down);
    screen->key(Qt::Key_Return);
    ASSERT_FALSE(data.saves.empty());
    EXPECT_EQ(data.saves.back(), (QMap<QString, QString>{{"active_garden_id", "c"}}));
    screen->key(Qt::Key_Escape);
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));

    // A one-minute session without the automatic break.
    FocusSessionParams p;
    p.workMinutes = 1;
    p.autoBreak = false;
    ASSERT_TRUE(screen->pushPage(QStringLiteral("FocusSessionPage"), new FocusSessionPageState(p)));
    screen->settle(300);

    // The sound sheet's switches and chips with Space and Enter.
    ASSERT_TRUE(tabTo("soundButton"));
    screen->key(Qt::Key_Return);
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 2; }));
    screen->settle(300);
    ASSERT_TRUE(tabTo("alertSwitch"));
    screen->key(Qt::Key_Space);
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("chip_Chime") != nullptr; }));
    ASSERT_TRUE(tabTo("chip_Chime"));
    EXPECT_TRUE(ringShown());
    screen->key(Qt::Key_Return);
    EXPECT_TRUE(screen->find<QQuickItem>("chip_Chime")->property("selected").toBool());
    ASSERT_TRUE(tabTo("noiseSwitch"));
    screen->key(Qt::Key_Space);
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("chip_Ocean") != nullptr; }));
    ASSERT_TRUE(tabTo("chip_Ocean"));
    screen->key(Qt::Key_Space);
    EXPECT_TRUE(screen->find<QQuickItem>("chip_Ocean")->property("selected").toBool());
    ASSERT_FALSE(env.soundSaves.empty());
    EXPECT_EQ(env.soundSaves.back(), (SoundChoice{true, "Chime", true, "Ocean"}));
    screen->key(Qt::Key_Escape);
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 1; }));

    // At the end: Start Break, then the break's close button.
    clock.advance(60'000);
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("startBreakButton") != nullptr; }));
    screen->settle(300);
    ASSERT_TRUE(tabTo("startBreakButton"));
    screen->key(Qt::Key_Return);
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("breakCloseButton") != nullptr; }));
    screen->settle(300);
    ASSERT_TRUE(tabTo("breakCloseButton"));
    screen->key(Qt::Key_Return);
    EXPECT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
    EXPECT_EQ(env.sessions.size(), 1u);
}

}  // namespace
