// Edit profile, opened from the Profile tab's row, against the real stand-in server:
// the name rules, the save, a failed save, a second press, and a page left while its
// save is still on its way (it closes nothing then, and the card still follows the
// name).
#include <QJsonObject>
#include <gtest/gtest.h>

#include "harness/run_task.h"
#include "harness/spin.h"
#include "profile_screen_test.h"
#include "services/auth_service.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel::profile::test {
namespace {

using tamrivel::test::runTask;
using tamrivel::test::spinFor;

class EditProfile : public ProfileScreenTest {
protected:
    void open() {
        press(QStringLiteral("editProfileRow"));
        waitShown(QStringLiteral("editProfileNameField"));
        EXPECT_EQ(topPageName(), "editProfilePage");
    }
    QString storedName() { return AuthService::instance().displayName().value_or(QStringLiteral("<none>")); }
};

TEST_F(EditProfile, TheNameIsCheckedTrimmedAndSavedWithoutALimit) {
    struct Case {
        const char* what;
        QString typed;
        QString error;  // under the field; empty: saved
        QString saved;
    };
    const QString longName(300, QLatin1Char('x'));
    const Case cases[] = {
        {"blanks only", QStringLiteral("   "), QStringLiteral("Please enter a display name"), {}},
        {"empty", QString(), QStringLiteral("Please enter a display name"), {}},
        {"blanks around", QStringLiteral("  Bea Hive  "), {}, QStringLiteral("Bea Hive")},
        {"no limit", longName, {}, longName},
    };
    signInFresh(QStringLiteral("Ada"));
    loadShell();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NoticeHost::instance().clear();
        const QString before = storedName();
        open();
        EXPECT_EQ(text("editProfileNameField"), before);
        fill(QStringLiteral("editProfileNameField"), c.typed);
        click(QStringLiteral("authSubmit"));
        if (!c.error.isEmpty()) {
            EXPECT_EQ(fieldError(QStringLiteral("editProfileNameField")), c.error);
            EXPECT_FALSE(busy());
            EXPECT_EQ(storedName(), before);
            key(Qt::Key_Escape);
            ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
            continue;
        }
        ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }, 10000));
        EXPECT_EQ(noticeText(), "Profile updated");
        EXPECT_EQ(storedName(), c.saved);
        EXPECT_EQ(text("profileTitle"), c.saved);
        screen->settle(300);
    }
}

TEST_F(EditProfile, WithoutAStoredNameTheFieldStartsEmptyAndEnterSaves) {
    const QString email = signInFresh();
    loadShell();
    EXPECT_EQ(text("profileTitle"), email);
    open();
    EXPECT_EQ(text("editProfileNameField"), "");
    ASSERT_TRUE(screen->waitFor([&] { return item("editProfileNameField")->hasActiveFocus(); }));
    typeText(QStringLiteral("Cy"));
    key(Qt::Key_Return);
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }, 10000));
    EXPECT_EQ(storedName(), "Cy");
    EXPECT_EQ(text("profileTitle"), "Cy");
}

TEST_F(EditProfile, AFailedSaveShowsTheAccountTextAndKeepsTheName) {
    signInFresh(QStringLiteral("Ada"));
    loadShell();
    open();
    fault({{"path", "/auth/v1/user"}, {"method", "PUT"}, {"status", 429},
           {"body", QJsonObject{{"error_code", "over_request_rate_limit"}, {"msg", "slow down"}}}, {"count", 1}});
    fill(QStringLiteral("editProfileNameField"), QStringLiteral("Bea"));
    click(QStringLiteral("authSubmit"));
    waitIdle();
    EXPECT_EQ(banner(), "Too many attempts. Please try again later.");
    EXPECT_EQ(text("editProfileNameField"), "Bea");
    EXPECT_EQ(topPageName(), "editProfilePage");
    EXPECT_EQ(storedName(), "Ada");
    // Ready to try again: the banner goes with the next save.
    click(QStringLiteral("authSubmit"));
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }, 10000));
    EXPECT_EQ(storedName(), "Bea");
}

TEST_F(EditProfile, ASecondPressWhileSavingSendsNothing) {
    signInFresh(QStringLiteral("Ada"));
    loadShell();
    open();
    fault({{"path", "/auth/v1/user"}, {"method", "PUT"}, {"delay_ms", 800}, {"count", 2}});
    fill(QStringLiteral("editProfileNameField"), QStringLiteral("Bea"));
    click(QStringLiteral("authSubmit"));
    EXPECT_TRUE(busy());
    EXPECT_FALSE(item("editProfileNameField")->isEnabled());
    click(QStringLiteral("authSubmit"));
    key(Qt::Key_Return);
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }, 10000));
    EXPECT_EQ(faultRemaining(QStringLiteral("/auth/v1/user")), 1);
    EXPECT_EQ(storedName(), "Bea");
}

// Left while the save is on its way: nothing closes or speaks when it lands, and the
// card shows the new name all the same.
TEST_F(EditProfile, APageLeftWhileSavingClosesNothingAndTheCardStillFollows) {
    signInFresh(QStringLiteral("Ada"));
    loadShell();
    open();
    fault({{"path", "/auth/v1/user"}, {"method", "PUT"}, {"delay_ms", 1200}, {"count", 1}});
    fill(QStringLiteral("editProfileNameField"), QStringLiteral("Bea"));
    click(QStringLiteral("authSubmit"));
    EXPECT_TRUE(busy());
    click(QStringLiteral("authBack"));
    ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
    EXPECT_EQ(text("profileTitle"), "Ada");
    ASSERT_TRUE(screen->waitFor([&] { return storedName() == QLatin1String("Bea"); }, 10000));
    screen->settle(200);
    EXPECT_EQ(text("profileTitle"), "Bea");
    EXPECT_EQ(Navigator::instance().depth(), 0);
    EXPECT_TRUE(visible("profileCard"));
    EXPECT_EQ(noticeText(), "");
}

}  // namespace
}  // namespace tamrivel::profile::test
