// The Profile tab inside the app shell, offscreen, against the real stand-in server and
// the program's encrypted database: what a guest and a signed-in user see, each
// setting's stored value and its effect on the rest of the app, the data-sync switch
// and its dialog, and signing out. Every action is a pointer click on the visible
// control or a key.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

#include "harness/run_task.h"
#include "harness/spin.h"
#include "l10n/texts.h"
#include "pages/profile/profile_page_state.h"
#include "platform/desktop/autostart.h"
#include "profile_screen_test.h"
#include "services/app_db.h"
#include "services/auth_service.h"
#include "services/settings/setting_stores.h"
#include "services/settings/timer_settings_store.h"
#include "services/sync_service.h"
#include "theme/color_scheme.h"
#include "theme/theme.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel::profile::test {
namespace {

using tamrivel::test::runTask;
using tamrivel::test::spinFor;

using ProfilePage = ProfileScreenTest;

const char* const kGuestRows[] = {"editProfileRow", "notificationSettingsRow", "signInRow", "profileSignInButton",
                                  "profileGuestLine"};
const char* const kAccountRows[] = {"dataSyncRow", "deleteAccountRow", "logOutButton"};

TEST_F(ProfilePage, AGuestAndASignedInUserSeeTheirOwnCardAndRows) {
    struct Case {
        const char* who;
        const char* name;  // nullptr: a guest
        bool withName;
    };
    const Case cases[] = {{"guest", nullptr, false}, {"named", "Ada Bee", true}, {"e-mail only", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        if (AuthService::instance().isSignedIn()) runTask(AuthService::instance().signOut());
        QString email;
        if (c.name) email = signInFresh(QString::fromUtf8(c.name));
        loadShell();
        const bool guest = c.name == nullptr;
        EXPECT_EQ(text("profileTitle"), guest ? QStringLiteral("Not signed in") : c.withName ? QString::fromUtf8(c.name) : email);
        for (const char* row : kGuestRows) {
            const bool expected = guest || QLatin1String(row) == QLatin1String("editProfileRow") ||
                                  QLatin1String(row) == QLatin1String("notificationSettingsRow");
            EXPECT_EQ(visible(QString::fromLatin1(row)), expected) << row;
        }
        for (const char* row : kAccountRows) EXPECT_EQ(visible(QString::fromLatin1(row)), !guest) << row;
        // The rows of every card, in every case.
        for (const char* row : {"autoBreakRow", "launchAtLoginRow", "themeRow", "languageRow", "dailyGoalRow",
                                "feedbackRow", "aboutRow"})
            EXPECT_TRUE(visible(QString::fromLatin1(row))) << row;
        screen.reset();
    }
}

// The card's title: the name, else the e-mail, else "Not signed in".
TEST(ProfileTitle, NameThenEmailThenNone) {
    struct Case {
        bool signedIn;
        std::optional<QString> name, email, title;
    };
    const Case cases[] = {
        {false, std::nullopt, std::nullopt, std::nullopt},
        {false, "Ada", "ada@example.test", std::nullopt},  // a guest is never named
        {true, "Ada", "ada@example.test", "Ada"},
        {true, std::nullopt, "ada@example.test", "ada@example.test"},
        {true, "", "ada@example.test", "ada@example.test"},
        {true, std::nullopt, std::nullopt, std::nullopt},
        {true, std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfilePageState::accountTitle(c.signedIn, c.name, c.email), c.title)
            << c.signedIn << " " << c.name.value_or("<none>").toStdString() << " " << c.email.value_or("<none>").toStdString();
}

TEST_F(ProfilePage, AGuestReachesTheSignInPageFromTheCardTheRowAndEditProfile) {
    loadShell();
    for (const char* control : {"profileSignInButton", "signInRow", "editProfileRow"}) {
        SCOPED_TRACE(control);
        press(QString::fromLatin1(control));
        waitShown(QStringLiteral("loginEmailField"));
        EXPECT_EQ(topPageName(), "loginPage");
        EXPECT_EQ(newEvents(), QStringList{"login_view {\"source\":\"profile\"}"});
        key(Qt::Key_Escape);
        ASSERT_TRUE(screen->waitFor([&] { return Navigator::instance().depth() == 0; }));
        screen->settle(300);
    }
}

TEST_F(ProfilePage, NotificationSettingsSayTheyAreOffAndStayUntilDismissed) {
    loadShell();
    press(QStringLiteral("notificationSettingsRow"));
    EXPECT_EQ(noticeText(), "Notifications are off. Turn them on in system settings.");
    EXPECT_EQ(NoticeHost::instance().actionLabel(), "Settings");
    EXPECT_EQ(newEvents(), QStringList{"notification_permission {\"result\":\"denied\",\"source\":\"profile\"}"});
    // A notice with an action waits for the user.
    clock().advance(10'000);
    screen->settle();
    EXPECT_EQ(noticeText(), "Notifications are off. Turn them on in system settings.");
    click(QStringLiteral("noticeAction"));
    EXPECT_TRUE(screen->waitFor([] { return !NoticeHost::instance().visible(); }));
}

TEST_F(ProfilePage, TheThemeChoiceIsStoredAndTurnsTheUiDark) {
    struct Case {
        const char* choice;
        bool platformDark;
        const char* stored;
        bool dark;
        const char* label;
        const char* icon;
    };
    const Case cases[] = {
        {"dark", false, "dark", true, "Dark", "dark_mode"},
        {"light", true, "light", false, "Light", "light_mode"},
        {"system", true, "system", true, "System", "brightness_auto"},
        {"system", false, "system", false, "System", "brightness_auto"},
    };
    loadShell();
    EXPECT_EQ(text("themeModeLabel"), "System");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + (c.platformDark ? " on a dark desktop" : " on a light desktop"));
        Theme::instance().setPlatformBrightness(c.platformDark ? host::Brightness::Dark : host::Brightness::Light);
        press(QStringLiteral("themeRow"));
        waitShown(QStringLiteral("profileChoiceDialog"));
        EXPECT_EQ(text("choiceTitle"), "Theme Mode");
        click(QStringLiteral("choice_") + QLatin1String(c.choice));
        waitGone(QStringLiteral("profileChoiceDialog"));
        ASSERT_TRUE(screen->waitFor([&] { return setting("theme_mode") == QLatin1String(c.stored); }));
        EXPECT_EQ(Theme::instance().isDark(), c.dark);
        EXPECT_EQ(text("themeModeLabel"), c.label);
        EXPECT_EQ(item("themeModeIcon")->property("name").toString(), c.icon);
        const ColorScheme& scheme = c.dark ? ColorScheme::dark() : ColorScheme::light();
        EXPECT_EQ(item("profilePage")->property("color").value<QColor>(), scheme.surface());
    }
    // Closing the dialog any other way changes nothing.
    press(QStringLiteral("themeRow"));
    waitShown(QStringLiteral("profileChoiceDialog"));
    key(Qt::Key_Escape);
    waitGone(QStringLiteral("profileChoiceDialog"));
    EXPECT_EQ(setting("theme_mode"), "system");
}

TEST_F(ProfilePage, TheLanguageChoiceSwitchesEveryScreenAtOnce) {
    struct Case {
        const char* choice;
        QStringList system;
        const char* stored;
        bool zh;
        const char* indicator;
    };
    const Case cases[] = {
        {"zh", {"en_US"}, "zh", true, "中文"},
        {"en", {"zh_CN"}, "en", false, "English"},
        // "System" follows the system's language.
        {"system", {"zh_CN"}, "system", true, "自动"},
        {"system", {"en_GB"}, "system", false, "System"},
    };
    loadShell();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " with " + c.system.join(",").toStdString());
        Texts::instance().setSystemLanguages(c.system);
        press(QStringLiteral("languageRow"));
        waitShown(QStringLiteral("profileChoiceDialog"));
        click(QStringLiteral("choice_") + QLatin1String(c.choice));
        waitGone(QStringLiteral("profileChoiceDialog"));
        ASSERT_TRUE(screen->waitFor([&] { return setting("locale") == QLatin1String(c.stored); }));
        screen->settle();
        EXPECT_EQ(Texts::instance().isZh(), c.zh);
        EXPECT_EQ(text("languageIndicator"), QString::fromUtf8(c.indicator));
        // This page and the shell around it.
        EXPECT_EQ(itemIn(item("languageRow"), "rowTitle")->property("text").toString(),
                  c.zh ? QStringLiteral("语言") : QStringLiteral("Language"));
        EXPECT_EQ(itemIn(item("sidebarItem3"), "sidebarLabel")->property("text").toString(),
                  c.zh ? QStringLiteral("我的") : QStringLiteral("Profile"));
        EXPECT_EQ(text("profileTitle"), c.zh ? QStringLiteral("未登录") : QStringLiteral("Not signed in"));
    }
}

TEST_F(ProfilePage, TheDailyGoalIsStoredShownOnTheTimerAndSentAlsoWhenUnchanged) {
    loadShell();
    EXPECT_EQ(text("dailyGoalValue"), "3 drops");
    press(QStringLiteral("dailyGoalRow"));
    waitShown(QStringLiteral("profileGoalDialog"));
    EXPECT_TRUE(item("goalChip3")->property("selected").toBool());
    EXPECT_EQ(text("goalChip1"), "1 drops");
    click(QStringLiteral("goalChip7"));
    waitGone(QStringLiteral("profileGoalDialog"));
    ASSERT_TRUE(screen->waitFor([&] { return setting("daily_goal") == QLatin1String("7"); }));
    EXPECT_EQ(text("dailyGoalValue"), "7 drops");
    EXPECT_EQ(newEvents(), QStringList{"daily_goal_set {\"goal\":7}"});

    // The same goal again: nothing is written, the event still goes out.
    const int writes = TimerSettingsStore::instance().changeCounter().value();
    press(QStringLiteral("dailyGoalRow"));
    waitShown(QStringLiteral("profileGoalDialog"));
    EXPECT_TRUE(item("goalChip7")->property("selected").toBool());
    click(QStringLiteral("goalChip7"));
    waitGone(QStringLiteral("profileGoalDialog"));
    EXPECT_EQ(newEvents(), QStringList{"daily_goal_set {\"goal\":7}"});
    EXPECT_EQ(TimerSettingsStore::instance().changeCounter().value(), writes);

    // A dialog closed by a tap outside it chooses nothing.
    press(QStringLiteral("dailyGoalRow"));
    waitShown(QStringLiteral("profileGoalDialog"));
    clickOutside();
    waitGone(QStringLiteral("profileGoalDialog"));
    EXPECT_TRUE(newEvents().isEmpty());

    selectTab(0);
    ASSERT_TRUE(screen->waitFor([&] { return text("dailyGoalCount") == QLatin1String("0 / 7 drops"); }))
        << text("dailyGoalCount").toStdString();
}

TEST_F(ProfilePage, AutoStartBreakIsStoredAndTheTimersSettingsSheetAgrees) {
    loadShell();
    ASSERT_TRUE(screen->waitFor([&] { return rowLoaded("autoBreakRow"); }));
    EXPECT_FALSE(switchOn("autoBreakRow"));
    press(switchOf("autoBreakRow"));
    EXPECT_TRUE(switchOn("autoBreakRow"));
    ASSERT_TRUE(screen->waitFor([&] { return setting("auto_break") == QLatin1String("1"); }));

    selectTab(0);
    click(QStringLiteral("timerPill"));
    waitShown(QStringLiteral("autoBreakSwitch"));
    EXPECT_TRUE(item("autoBreakSwitch")->property("checked").toBool());
    // Turned off in the sheet: the profile row follows the stored value.
    click(QStringLiteral("autoBreakSwitch"));
    ASSERT_TRUE(screen->waitFor([&] { return setting("auto_break") == QLatin1String("0"); }));
    key(Qt::Key_Escape);
    waitGone(QStringLiteral("timerSettingsSheet"));
    selectTab(3);
    EXPECT_TRUE(screen->waitFor([&] { return !switchOn("autoBreakRow"); }));
}

TEST_F(ProfilePage, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
    const QString entry = desktop::LaunchAtLogin::instance().entryPath();
    loadShell();
    ASSERT_TRUE(screen->waitFor([&] { return rowLoaded("launchAtLoginRow"); }));
    EXPECT_FALSE(switchOn("launchAtLoginRow"));

    press(switchOf("launchAtLoginRow"));
    ASSERT_TRUE(screen->waitFor([&] { return QFile::exists(entry) && switchEnabled("launchAtLoginRow"); }));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Exec=\"/opt/tamrivel test/tamrivel\""));
    EXPECT_TRUE(switchOn("launchAtLoginRow"));

    press(switchOf("launchAtLoginRow"));
    ASSERT_TRUE(screen->waitFor([&] { return !QFile::exists(entry) && switchEnabled("launchAtLoginRow"); }));
    EXPECT_FALSE(switchOn("launchAtLoginRow"));

    // The entry cannot be written (a file where its folder goes): the switch shows off again.
    const QString folder = QFileInfo(entry).absolutePath();
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    press(switchOf("launchAtLoginRow"));
    EXPECT_TRUE(screen->waitFor([&] { return !switchOn("launchAtLoginRow") && switchEnabled("launchAtLoginRow"); }));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(noticeText(), "");
}

TEST_F(ProfilePage, TurningSyncOnAsksFirstAndOnlyTheConfirmButtonConnects) {
    enum class Answer { Cancel, Escape, Outside, TurnOn };
    struct Case {
        const char* what;
        Answer answer;
    };
    const Case cases[] = {{"cancel", Answer::Cancel},
                          {"escape", Answer::Escape},
                          {"outside", Answer::Outside},
                          {"turn on", Answer::TurnOn}};
    signInFresh(QStringLiteral("Syncer"));
    loadShell();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(screen->waitFor([&] { return !switchOn("dataSyncRow") && switchEnabled("dataSyncRow"); }));
        press(switchOf("dataSyncRow"));
        // The switch shows on at once, with the question over it.
        EXPECT_TRUE(switchOn("dataSyncRow"));
        waitShown(QStringLiteral("confirmDialog"));
        EXPECT_EQ(text("confirmTitle"), "Turn on data sync?");
        EXPECT_EQ(text("confirmCancel"), "Cancel");
        EXPECT_EQ(text("confirmOk"), "Turn on");
        switch (c.answer) {
        case Answer::Cancel: click(QStringLiteral("confirmCancel")); break;
        case Answer::Escape: key(Qt::Key_Escape); break;
        case Answer::Outside: clickOutside(); break;
        case Answer::TurnOn: click(QStringLiteral("confirmOk")); break;
        }
        waitGone(QStringLiteral("confirmDialog"));
        if (c.answer != Answer::TurnOn) {
            EXPECT_TRUE(screen->waitFor([&] { return !switchOn("dataSyncRow"); }));
            EXPECT_FALSE(syncStored());
            EXPECT_EQ(syncState(), int(SyncService::SyncState::Off));
            EXPECT_TRUE(newEvents().isEmpty());
        }
    }
    // It connects: the first download completes.
    EXPECT_TRUE(spinFor(15000, [] { return SyncService::instance().state() == SyncService::SyncState::Synced; }))
        << syncState();
    EXPECT_TRUE(switchOn("dataSyncRow"));
    EXPECT_TRUE(syncStored());
    EXPECT_EQ(newEvents(), QStringList{"sync_enabled {}"});

    // Turning it off asks nothing.
    press(switchOf("dataSyncRow"));
    screen->settle(100);
    EXPECT_FALSE(screen->findObject(QStringLiteral("confirmDialog")));
    EXPECT_TRUE(screen->waitFor([&] { return syncState() == int(SyncService::SyncState::Off) && !syncStored(); }));
    EXPECT_FALSE(switchOn("dataSyncRow"));
}

TEST_F(ProfilePage, ASyncSwitchThatCannotBeStoredSaysSoAndShowsTheStoredState) {
    signInFresh(QStringLiteral("Syncer"));
    loadShell();
    ASSERT_TRUE(screen->waitFor([&] { return rowLoaded("dataSyncRow"); }));
    breakPreferences(true);
    press(switchOf("dataSyncRow"));
    waitShown(QStringLiteral("confirmDialog"));
    click(QStringLiteral("confirmOk"));
    EXPECT_TRUE(screen->waitFor([] { return NoticeHost::instance().visible(); }));
    EXPECT_EQ(noticeText(), "Couldn't update sync settings. Please try again.");
    EXPECT_TRUE(screen->waitFor([&] { return !switchOn("dataSyncRow") && switchEnabled("dataSyncRow"); }));
    EXPECT_FALSE(SyncService::instance().enabled());
}

// The indicator spins only while sync is on and on its way; turned off while the
// connection is still being made, it is empty at once.
TEST_F(ProfilePage, TheSyncIndicatorSpinsOnlyWhileSyncIsOnAndConnecting) {
    signInFresh(QStringLiteral("Syncer"));
    loadShell();
    auto* spinner = item("syncSpinner");
    auto* indicator = item("syncStatusIndicator");
    EXPECT_FALSE(spinner->isVisible());
    fault({{"path", "/sync/stream"}, {"delay_ms", 3000}, {"count", -1}});
    runTask(SyncService::instance().setEnabled(true));
    ASSERT_TRUE(screen->waitFor([&] { return spinner->isVisible(); }));
    EXPECT_EQ(syncState(), int(SyncService::SyncState::Connecting));
    EXPECT_EQ(indicator->property("label").toString(), "Syncing…");
    EXPECT_EQ(indicator->width(), 18);

    bool checked = false;
    QObject::connect(&SyncService::instance(), &SyncService::enabledChanged, screen->root(), [&](bool on) {
        if (on) return;
        checked = true;
        EXPECT_EQ(syncState(), int(SyncService::SyncState::Connecting));
        EXPECT_FALSE(spinner->isVisible());
    });
    runTask(SyncService::instance().setEnabled(false));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(indicator->width(), 18);
    server().clearFaults();
}

TEST_F(ProfilePage, SignOutAsksAndASignOutThatFailsSaysSo) {
    signInFresh(QStringLiteral("Leaver"));
    loadShell();
    press(QStringLiteral("logOutButton"));
    waitShown(QStringLiteral("confirmDialog"));
    EXPECT_EQ(text("confirmTitle"), "Sign out?");
    EXPECT_EQ(text("confirmMessage"), "Your account data stays safe. This device returns to guest mode.");
    EXPECT_EQ(text("confirmOk"), "Log Out");
    EXPECT_TRUE(item("confirmOk")->property("labelColor").isValid());
    click(QStringLiteral("confirmCancel"));
    waitGone(QStringLiteral("confirmDialog"));
    EXPECT_TRUE(signedIn());

    press(QStringLiteral("logOutButton"));
    waitShown(QStringLiteral("confirmDialog"));
    click(QStringLiteral("confirmOk"));
    ASSERT_TRUE(screen->waitFor([&] { return !signedIn(); }));
    // The tab is built anew for the device: a guest's card.
    ASSERT_TRUE(screen->waitFor([&] { return visible("profileSignInButton"); }));
    EXPECT_EQ(text("profileTitle"), "Not signed in");
    EXPECT_FALSE(visible("logOutButton"));

    // The device's default garden cannot be made after the session is gone.
    signInFresh(QStringLiteral("Leaver again"));
    ASSERT_TRUE(screen->waitFor([&] { return visible("logOutButton"); }));
    runTask(runTask(AppDatabase::instance().database())->execute(QStringLiteral("DELETE FROM gardens WHERE user_id = '") + deviceId() + "'"));
    failGardens(QStringLiteral("INSERT"));
    press(QStringLiteral("logOutButton"));
    waitShown(QStringLiteral("confirmDialog"));
    click(QStringLiteral("confirmOk"));
    ASSERT_TRUE(screen->waitFor([] { return NoticeHost::instance().visible(); }, 10000));
    EXPECT_EQ(noticeText(), "Sign-out failed. Please try again.");
}

}  // namespace
}  // namespace tamrivel::profile::test
