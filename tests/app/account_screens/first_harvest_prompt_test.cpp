// The first-harvest prompt after a real focus session run to its end on the manual
// clock (the app's own session environment: the garden repository on the encrypted
// database, the preferences, analytics): whether it shows for each situation, what its
// three answers do, and that its decision is stored before anything shows.
#include <gtest/gtest.h>

#include "account_screen_test.h"
#include "harness/run_task.h"
#include "pages/harvest/first_harvest_prompt_dialog.h"
#include "pages/timer/focus_session_page_state.h"
#include "platform/desktop/preferences.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/garden_repository.h"
#include "services/settings/settings_keys.h"
#include "services/analytics_service.h"
#include "services/app_db.h"
#include "services/settings/settings_values.h"
#include "utils/navigator.h"

namespace tamrivel::account::test {
namespace {

using tamrivel::test::runTask;

enum class Answer { None, NotNow, SignIn, Outside };

struct Situation {
    const char* label;
    bool signedIn = false;
    bool autoBreak = false;
    int earlierCompleted = 0;
    int earlierInterrupted = 0;
    bool flagSet = false;
    bool shows = false;
    Answer answer = Answer::None;
    // The flag afterwards: none while untouched.
    std::optional<bool> flagAfter;
    QStringList events;  // the prompt's events, in order
};

class FirstHarvestPrompt : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        AppEnvironment::instance().preferences().remove(flagKey());
        focus::FirstHarvestPrompt::setInstance(&FirstHarvestPromptDialog::instance());
    }
    void TearDown() override {
        focus::FirstHarvestPrompt::setInstance(nullptr);
        AccountScreenTest::TearDown();
    }
    static QString flagKey() { return QString::fromLatin1(prefs::kFirstHarvestPromptShown); }
    std::optional<bool> flag() { return AppEnvironment::instance().preferences().getBool(flagKey()); }
    QStringList promptEvents() {
        QStringList out;
        for (const QString& e : newEvents())
            if (e.startsWith("first_harvest") || e.startsWith("login_view")) out << e;
        return out;
    }
    // A one-minute session in the default garden, run to its end.
    void completeSession(bool autoBreak) {
        settings::TimerIntervals intervals;
        intervals.workMinutes = 1;
        intervals.autoBreak = autoBreak;
        const QList<Garden> gardens = runTask(GardenRepository::instance().getAllGardens());
        ASSERT_FALSE(gardens.isEmpty());
        auto params = focus::FocusSessionParams::newSession(intervals, std::nullopt, gardens.first().id);
        const int before = rowsOf(QStringLiteral("focus_sessions"), userId());
        ASSERT_TRUE(screen->pushPage(QStringLiteral("FocusSessionPage"), new FocusSessionPageState(params)));
        for (int s = 0; s < 61; ++s) {
            clock().advance(1000);
            screen->settle();
            // A batch of events on its way arrives before time moves on (its time-out runs
            // on this clock too).
            screen->waitFor([] {
                const DesktopAnalyticsSink* sink = AnalyticsService::instance().sink();
                return !sink || !sink->inFlight();
            });
        }
        ASSERT_TRUE(screen->waitFor([&] { return rowsOf(QStringLiteral("focus_sessions"), userId()) == before + 1; }));
    }
};

TEST_F(FirstHarvestPrompt, ShowsOnceToAGuestAfterTheFirstCompletedSession) {
    const QStringList shownEvent{"first_harvest_prompt_shown {}"};
    const Situation situations[] = {
        {"first drop, not now", false, false, 0, 0, false, true, Answer::NotNow, true, shownEvent},
        {"first drop, sign in", false, false, 0, 0, false, true, Answer::SignIn, true,
         {"first_harvest_prompt_shown {}", R"(login_view {"source":"first_harvest"})"}},
        {"first drop, outside tap", false, false, 0, 0, false, true, Answer::Outside, true, shownEvent},
        {"interrupted sessions only before", false, false, 0, 2, false, true, Answer::NotNow, true, shownEvent},
        {"signed in", true, false, 0, 0, false, false, Answer::None, std::nullopt, {}},
        {"auto-break on", false, true, 0, 0, false, false, Answer::None, std::nullopt, {}},
        {"an earlier completed session", false, false, 1, 0, false, false, Answer::None, std::nullopt, {}},
        {"already decided", false, false, 0, 0, true, false, Answer::None, true, {}},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.label);
        if (signedIn()) runTask(AuthService::instance().signOut());
        resetData();
        AppEnvironment::instance().preferences().remove(flagKey());
        if (s.flagSet) AppEnvironment::instance().preferences().setBool(flagKey(), true);
        if (s.signedIn) {
            const QString email = freshEmail();
            const QString password = freshPassword();
            registerOnServer(email, password);
            runTask(AuthService::instance().signIn(email, password));
        }
        const QList<Garden> gardens = runTask(GardenRepository::instance().getAllGardens());
        const QDateTime now = clock().now();
        for (int i = 0; i < s.earlierCompleted; ++i)
            runTask(GardenRepository::instance().recordSession(now.addSecs(-7200), 25, std::nullopt,
                                                               gardens.first().id, now.addSecs(-9000)));
        for (int i = 0; i < s.earlierInterrupted; ++i)
            runTask(GardenRepository::instance().recordAbortedSession(std::nullopt, gardens.first().id,
                                                                      now.addSecs(-3600)));
        newEvents();
        load();
        completeSession(s.autoBreak);
        if (s.shows)
            waitShown("firstHarvestDialog");
        else
            screen->settle(500);
        EXPECT_EQ(visible("firstHarvestDialog"), s.shows);
        if (s.shows) {
            EXPECT_EQ(text("firstHarvestTitle"), "Your first drop of honey");
            switch (s.answer) {
            case Answer::NotNow: click("firstHarvestNotNow"); break;
            case Answer::SignIn: click("firstHarvestSignIn"); break;
            case Answer::Outside: {
                auto* scrim = item("dialogScrim");
                ASSERT_TRUE(screen->click(scrim, QPointF(scrim->width() / 2, 8)));
                break;
            }
            case Answer::None: break;
            }
            waitGone("firstHarvestDialog");
            EXPECT_EQ(visible("loginPage"), s.answer == Answer::SignIn);
        }
        EXPECT_EQ(flag(), s.flagAfter);
        EXPECT_EQ(promptEvents(), s.events);
        screen.reset();
    }
}

TEST_F(FirstHarvestPrompt, AScreenGoneBeforeTheChecksEndSetsTheFlagAndShowsNothing) {
    const QList<Garden> gardens = runTask(GardenRepository::instance().getAllGardens());
    const QDateTime now = clock().now();
    runTask(GardenRepository::instance().recordSession(now, 25, std::nullopt, gardens.first().id, now.addSecs(-1500)));
    load();
    newEvents();
    auto* context = new QObject();
    Outcome<bool> done;
    const auto run = [](QPointer<QObject> c, Outcome<bool>* out) -> QCoro::Task<void> {
        co_await FirstHarvestPromptDialog::instance().maybeShow(c);
        out->done = true;
    };
    run(QPointer<QObject>(context), &done);
    delete context;  // the session screen is left while the count is read
    ASSERT_TRUE(screen->waitFor([&] { return done.done; }));
    screen->settle(200);
    EXPECT_FALSE(visible("firstHarvestDialog"));
    EXPECT_EQ(flag(), true);
    EXPECT_TRUE(promptEvents().isEmpty());
}

}  // namespace
}  // namespace tamrivel::account::test
