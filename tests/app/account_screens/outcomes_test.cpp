// How the account pages end when the backend signed the user in but the device's rows
// could not be moved (the database refuses the move): each page still closes with its
// result and says the data moves later, the rows stay under the device id, and the next
// start moves them while that account is signed in. Then the servers that answer
// otherwise: one that waits for the e-mail to be confirmed, and none at all.
#include <gtest/gtest.h>

#include <functional>

#include "account_screen_test.h"
#include "harness/run_task.h"
#include "services/auth_service.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel::account::test {
namespace {

using tamrivel::test::runTask;

using DeferredClaim = AccountScreenTest;
using ConfirmingServer = AccountScreenTest;
using NoBackend = AccountScreenTest;

const char* const kDeferred =
    "You're signed in, but this device's data couldn't be moved to your account yet. It will be moved the next "
    "time the app starts.";

struct DeferredCase {
    const char* label;
    // Signs in through the pages (the sign-in page is open); the notices expected.
    std::function<void(AccountScreenTest&, const QString& email, const QString& password)> act;
    QStringList notices;
};

void byPassword(AccountScreenTest& t, const QString& email, const QString& password) {
    t.registerOnServer(email, password);
    t.fill("loginEmailField", email);
    t.fill("loginPasswordField", password);
    t.click("authSubmit");
}

void byCode(AccountScreenTest& t, const QString& email, const QString&) {
    t.click("loginModeSwitch");
    t.fill("loginEmailField", email);
    t.click("authSubmit");
    t.waitShown("loginCodeField");
    t.fill("loginCodeField", t.lastCode(email));
    t.click("authSubmit");
}

void byRegistration(AccountScreenTest& t, const QString& email, const QString& password) {
    t.click("loginRegister");
    t.waitShown("registerNameField");
    t.fill("registerNameField", "Dee");
    t.fill("registerEmailField", email);
    t.fill("registerPasswordField", password);
    t.fill("registerConfirmField", password);
    t.click("authSubmit");
}

// The first update is refused (the same password): the retry only sets the password.
void byReset(AccountScreenTest& t, const QString& email, const QString& password) {
    t.registerOnServer(email, password);
    t.fill("loginEmailField", email);
    t.click("loginForgot");
    t.waitShown("resetEmailField");
    t.click("authSubmit");
    t.waitShown("resetCodeField");
    t.fill("resetCodeField", t.lastCode(email, "recovery"));
    t.fill("resetPasswordField", password);
    t.fill("resetConfirmField", password);
    t.click("authSubmit");
    t.waitIdle();
    EXPECT_EQ(t.banner(), "New password can't be the same as the current one");
    const QString other = freshPassword();
    t.fill("resetPasswordField", other);
    t.fill("resetConfirmField", other);
    t.click("authSubmit");
}

TEST_F(DeferredClaim, EachSignInClosesWithItsResultAndTheRowsMoveAtTheNextStart) {
    const DeferredCase cases[] = {
        {"password", byPassword, {kDeferred}},
        {"code", byCode, {kDeferred}},
        {"registration", byRegistration, {kDeferred}},
        {"reset", byReset, {"Password reset. You're signed in.", kDeferred}},
    };
    for (const DeferredCase& c : cases) {
        SCOPED_TRACE(c.label);
        if (signedIn()) runTask(AuthService::instance().signOut());
        NoticeHost::instance().clear();
        seedGuestWork();
        const QString device = deviceId();
        const int guestSessions = rowsOf("focus_sessions", device);
        ASSERT_GE(guestSessions, 1);
        failClaims(true);
        openLogin();
        c.act(*this, freshEmail(), freshPassword());
        ASSERT_TRUE(screen->waitFor([&] { return login.done; }, 10000));
        EXPECT_EQ(login.value, true);
        ASSERT_TRUE(signedIn());
        const QString account = userId();
        EXPECT_NE(account, device);
        QStringList shown = takeNotices();
        shown.removeIf([](const QString& n) { return n.startsWith("Code sent to "); });
        EXPECT_EQ(shown, c.notices);
        EXPECT_EQ(rowsOf("focus_sessions", device), guestSessions);
        EXPECT_EQ(rowsOf("focus_sessions", account), 0);
        EXPECT_EQ(deferredClaim(), account);
        waitGone("loginPage");

        // The next start, the database willing again.
        failClaims(false);
        runTask(AuthService::instance().retryDeferredClaim());
        EXPECT_EQ(rowsOf("focus_sessions", device), 0);
        EXPECT_EQ(rowsOf("focus_sessions", account), guestSessions);
        EXPECT_EQ(deferredClaim(), std::nullopt);
        screen.reset();
    }
}

TEST_F(DeferredClaim, AStartSignedOutOrWithTheDatabaseStillRefusingKeepsTheRowsWithTheDevice) {
    seedGuestWork();
    const QString device = deviceId();
    failClaims(true);
    openLogin();
    byPassword(*this, freshEmail(), freshPassword());
    ASSERT_TRUE(screen->waitFor([&] { return login.done; }, 10000));
    const QString account = userId();

    // Still refused: logged, kept for the start after.
    runTask(AuthService::instance().retryDeferredClaim());
    EXPECT_EQ(deferredClaim(), account);
    EXPECT_EQ(rowsOf("focus_sessions", device), 1);

    // Signed out meanwhile: the rows are the device's again; the next sign-in moves them.
    failClaims(false);
    runTask(AuthService::instance().signOut());
    runTask(AuthService::instance().retryDeferredClaim());
    EXPECT_EQ(deferredClaim(), std::nullopt);
    EXPECT_EQ(rowsOf("focus_sessions", device), 1);
    EXPECT_EQ(rowsOf("focus_sessions", account), 0);
}

TEST_F(ConfirmingServer, ARegistrationAwaitingConfirmationLeavesAGuestOnTheSignInPage) {
    seedGuestWork();
    const QString device = deviceId();
    const QString email = freshEmail();
    const QString password = freshPassword();
    openLogin();
    byRegistration(*this, email, password);
    waitGone("registerPage");
    EXPECT_TRUE(visible("loginPage"));
    EXPECT_FALSE(login.done);
    EXPECT_EQ(takeNotices(), QStringList{"Registered. Please confirm your email, then sign in."});
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(userId(), device);
    EXPECT_EQ(rowsOf("focus_sessions", device), 1);
    EXPECT_EQ(newEvents(), QStringList{R"(sign_up {"email_verified":0,"method":"email"})"});

    // Signing in with the password is refused until the address is confirmed.
    fill("loginEmailField", email);
    fill("loginPasswordField", password);
    click("authSubmit");
    waitIdle();
    EXPECT_EQ(banner(), "Please confirm your email first");
}

TEST_F(NoBackend, EveryOperationSaysTheServiceCannotBeReachedAndSendsNothing) {
    const char* const unreachable = "Can't reach the sign-in service. Check your network.";
    openLogin();
    fill("loginEmailField", "a@b.c");
    fill("loginPasswordField", "secret-1");
    click("authSubmit");
    EXPECT_EQ(banner(), unreachable);
    EXPECT_FALSE(busy());
    EXPECT_TRUE(item("authSubmit")->isEnabled());
    setChinese(true);
    EXPECT_EQ(banner(), "无法连接登录服务，请检查网络");
    setChinese(false);

    click("loginModeSwitch");
    EXPECT_EQ(banner(), "");
    click("authSubmit");
    EXPECT_EQ(banner(), unreachable);
    EXPECT_FALSE(visible("loginCodeField"));

    click("loginModeSwitch");
    click("loginForgot");
    waitShown("resetEmailField");
    click("authSubmit");
    EXPECT_EQ(banner(), unreachable);
    EXPECT_FALSE(visible("resetCodeField"));
    click(itemIn(item("forgotPasswordPage"), "authBack"));
    waitGone("forgotPasswordPage");

    click("loginRegister");
    waitShown("registerNameField");
    fill("registerNameField", "Al");
    fill("registerEmailField", "a@b.c");
    fill("registerPasswordField", "secret-1");
    fill("registerConfirmField", "secret-1");
    click("authSubmit");
    EXPECT_EQ(banner(), unreachable);
    EXPECT_TRUE(item("authSubmit")->isEnabled());
    EXPECT_FALSE(signedIn());
}

}  // namespace
}  // namespace tamrivel::account::test
