// A session saved as running reopens after a restart through resumeFocusSession on the
// focus screen, with the remaining time from the clock and no new start logged.
#include <QCoreApplication>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/ui_infra/screen_test.h"
#include "fake_focus_environment.h"
#include "fake_timer_page_data.h"
#include "harness/test_env.h"
#include "platform/desktop/preferences.h"
#include "services/active_focus_store.h"
#include "pages/timer/focus_entry.h"
#include "pages/timer/focus_session_page_state.h"
#include "platform/clock/manual_clock.h"
#include "utils/navigator.h"

using namespace tamrivel;
using namespace tamrivel::focus;
using tamrivel::test::Screen;

namespace {

constexpr qint64 kNow = 1'767'225'600'000;

class ResumeTest : public tamrivel::test::DataDirTest {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        FocusEnvironment::setInstance(&env);
        TimerPageData::setInstance(&data);
        prefs = desktop::Preferences::load(dataDir.root() + QStringLiteral("/preferences.json"));
        ActiveFocusStore::instance().setPreferencesProvider([this]() -> desktop::Preferences& { return *prefs; });
    }
    void TearDown() override {
        screen.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        TimerPageData::setInstance(nullptr);
        FocusEnvironment::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }

    ManualClock clock{kNow};
    focus::test::FakeFocusEnvironment env;
    focus::test::FakeTimerPageData data;
    std::unique_ptr<desktop::Preferences> prefs;
    std::unique_ptr<Screen> screen;
};

QCoro::Task<void> reconcileAndResume(QPointer<QObject> context, bool* resumed) {
    auto saved = co_await ActiveFocusStore::instance().reconcile();
    if (!saved) co_return;
    *resumed = true;
    co_await resumeFocusSession(context, *saved);
}

TEST_F(ResumeTest, ARunningSessionReopensWithTheRemainingTimeFromTheClock) {
    ActiveFocusSession saved;
    saved.startedAt = QDateTime::fromMSecsSinceEpoch(kNow - 10 * 60'000);
    saved.workMinutes = 25;
    saved.gardenId = QStringLiteral("g1");
    ActiveFocusStore::instance().save(saved);
    data.stored["short_break_minutes"] = "7";

    screen = std::make_unique<Screen>(QStringLiteral("import Tamrivel\nNavigatorHost { anchors.fill: parent }\n"));
    bool resumed = false;
    reconcileAndResume(QPointer<QObject>(screen->root()), &resumed);
    ASSERT_TRUE(screen->waitFor([&] { return screen->findObject("countdown") != nullptr; }));
    EXPECT_TRUE(resumed);
    auto* digits = screen->find<QQuickItem>("countdown");
    EXPECT_EQ(digits->property("text").toString(), "15:00");
    EXPECT_TRUE(env.eventsNamed("focus_start").empty());
    auto* page = screen->find<QQuickItem>("focusSessionPage");
    ASSERT_TRUE(page);
    auto* state = page->property("viewState").value<FocusSessionPageState*>();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->session()->params().shortBreakMinutes, 7);
    EXPECT_EQ(state->session()->params().gardenId, QString("g1"));
    // The reopened page keeps the saved start.
    ASSERT_TRUE(env.saved.has_value());
    EXPECT_EQ(env.saved->startedAt.toMSecsSinceEpoch(), kNow - 10 * 60'000);
    clock.advance(1000);
    screen->settle();
    EXPECT_EQ(digits->property("text").toString(), "14:59");
}

}  // namespace
