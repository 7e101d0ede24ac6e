// The registration and password reset pages against the real stand-in server:
// registration that signs in (the device's rows become the account's), its field
// checks, closing it while the request is delayed, the consent line's links; the reset
// through the code in the stand-in's outbox, a refused same password followed by a new
// one (only the update is asked for the second time), and the code-sent line naming
// the address the code went to.
#include <gtest/gtest.h>

#include "account_screen_test.h"
#include "harness/run_task.h"
#include "services/account/account_rules.h"
#include "services/auth_service.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel::account::test {
namespace {

using RegisterPage = AccountScreenTest;
using ResetPage = AccountScreenTest;

void openRegister(AccountScreenTest& t) {
    t.openLogin();
    t.click("loginRegister");
    t.waitShown("registerNameField");
}

TEST_F(RegisterPage, ARegistrationThatSignsInClosesBothPagesWithTheDeviceRowsMoved) {
    seedGuestWork();
    const QString device = deviceId();
    const QString email = freshEmail();
    const QString password = freshPassword();
    openRegister(*this);
    fill("registerNameField", "  Ann Lee ");
    fill("registerEmailField", " " + email + " ");
    fill("registerPasswordField", password);
    fill("registerConfirmField", password);
    key(Qt::Key_Return);  // Enter in the confirmation field signs up
    ASSERT_TRUE(screen->waitFor([&] { return login.done; }, 10000));
    EXPECT_EQ(login.value, true);
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(AuthService::instance().displayName(), QString("Ann Lee"));
    EXPECT_EQ(AuthService::instance().email(), email);
    EXPECT_EQ(rowsOf("focus_sessions", userId()), 1);
    EXPECT_EQ(rowsOf("gardens", device), 0);
    EXPECT_EQ(newEvents(), QStringList{R"(sign_up {"email_verified":1,"method":"email"})"});
    waitGone("registerPage");
    waitGone("loginPage");
    EXPECT_EQ(takeNotices(), QStringList());
}

TEST_F(RegisterPage, FieldChecksShowAllAtOnceAndLeaveAnEarlierBannerAlone) {
    openRegister(*this);
    click("authSubmit");
    EXPECT_EQ(fieldError("registerNameField"), "Please enter a display name");
    EXPECT_EQ(fieldError("registerEmailField"), "Please enter your email");
    EXPECT_EQ(fieldError("registerPasswordField"), "Please enter your password");
    EXPECT_EQ(fieldError("registerConfirmField"), "");  // both empty: equal

    struct Case {
        const char* name;
        const char* password;
        const char* confirmation;
        const char* nameError;
        const char* passwordError;
        const char* confirmError;
    } cases[] = {
        {"   ", "12345", "12345", "Please enter a display name", "Password must be at least 6 characters", ""},
        {"Bo", "123456", "123456 ", "", "", "Passwords do not match"},
        {"Bo", "abcdef", "abcdef", "", "", ""},
    };
    const QString taken = freshEmail();
    registerOnServer(taken, freshPassword());
    fill("registerEmailField", taken);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confirmation);
        fill("registerNameField", QString::fromUtf8(c.name));
        fill("registerPasswordField", QString::fromUtf8(c.password));
        fill("registerConfirmField", QString::fromUtf8(c.confirmation));
        click("authSubmit");
        waitIdle();
        EXPECT_EQ(fieldError("registerNameField"), QString::fromUtf8(c.nameError));
        EXPECT_EQ(fieldError("registerPasswordField"), QString::fromUtf8(c.passwordError));
        EXPECT_EQ(fieldError("registerConfirmField"), QString::fromUtf8(c.confirmError));
    }
    // The last one passed the checks: the address is taken.
    EXPECT_EQ(banner(), "This email is already registered");
    setChinese(true);
    EXPECT_EQ(banner(), "该邮箱已被注册");
    setChinese(false);
    // A field now empty shows its error; the banner of the failed attempt stays.
    fill("registerNameField", "");
    click("authSubmit");
    EXPECT_EQ(fieldError("registerNameField"), "Please enter a display name");
    EXPECT_EQ(banner(), "This email is already registered");

    // One show/hide button for both password fields; its tooltip is the field's label.
    QQuickItem* toggle = itemIn(item("registerPasswordField"), "authFieldToggle");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->property("toolTip").toString(), "Password");
    EXPECT_FALSE(itemIn(item("registerConfirmField"), "authFieldToggle")->isVisible());
    EXPECT_EQ(item("registerConfirmField")->property("echoMode").toInt(), 2);  // Password
    click(toggle);
    EXPECT_EQ(item("registerPasswordField")->property("echoMode").toInt(), 0);  // Normal
    EXPECT_EQ(item("registerConfirmField")->property("echoMode").toInt(), 0);

    // "Already have an account? Sign in": false, the sign-in page stays.
    click("registerSignIn");
    waitGone("registerPage");
    EXPECT_TRUE(visible("loginPage"));
    EXPECT_FALSE(login.done);
}

TEST_F(RegisterPage, ClosedWhileTheSignUpIsDelayedTheSignInPageStays) {
    openRegister(*this);
    const QString password = freshPassword();
    fill("registerNameField", "Cy");
    fill("registerEmailField", freshEmail());
    fill("registerPasswordField", password);
    fill("registerConfirmField", password);
    fault({{"path", "/auth/v1/signup"}, {"delay_ms", 700}, {"count", 1}});
    click("authSubmit");
    ASSERT_TRUE(busy());
    click(itemIn(item("registerPage"), "authBack"));
    waitGone("registerPage");
    ASSERT_TRUE(screen->waitFor([&] { return signedIn(); }, 10000));
    screen->settle(200);
    // The sign-up finished; nothing else closed.
    EXPECT_TRUE(visible("loginPage"));
    EXPECT_FALSE(login.done);
    EXPECT_FALSE(busy());
}

TEST_F(RegisterPage, TheConsentLinksOpenTheSitesPagesInBothLanguages) {
    openRegister(*this);
    QQuickItem* line = item("authLegalNotice");
    ASSERT_TRUE(line);
    reveal(line);
    // Where in the line a link lies, found as a person finds it: by looking.
    const auto pointOf = [&](const QString& link) -> std::optional<QPointF> {
        for (qreal y = 2; y < line->height(); y += 3)
            for (qreal x = 2; x < line->width(); x += 3) {
                QString at;
                QMetaObject::invokeMethod(line, "linkAt", Q_RETURN_ARG(QString, at), Q_ARG(qreal, x), Q_ARG(qreal, y));
                if (at == link) return QPointF(x, y);
            }
        return std::nullopt;
    };
    for (const bool zh : {false, true}) {
        SCOPED_TRACE(zh ? "zh" : "en");
        setChinese(zh);
        openedLinks().clear();
        for (const char* link : {"privacy", "terms"}) {
            const auto at = pointOf(QString::fromLatin1(link));
            ASSERT_TRUE(at) << link;
            ASSERT_TRUE(screen->click(line, *at));
        }
        EXPECT_EQ(openedLinks(), (QStringList{"https://tamrivel.example/privacy", "https://tamrivel.example/terms"}));
    }
    setChinese(false);
    // A browser that cannot be started: the link service's notice, the page stays.
    linksFail() = true;
    takeNotices();
    const auto at = pointOf("terms");
    ASSERT_TRUE(at);
    ASSERT_TRUE(screen->click(line, *at));
    EXPECT_EQ(takeNotices(), QStringList{"Unable to open the website. Please try again later."});
    EXPECT_TRUE(visible("registerPage"));
}

TEST(ConsentLine, OnlyTheTwoNamesAreLinks) {
    using P = LegalPiece;
    EXPECT_EQ(legalNoticePieces(false),
              (QList<P>{{"By signing up, you agree to our ", ""}, {"Terms of Use", "terms"}, {" and ", ""},
                        {"Privacy Policy", "privacy"}, {".", ""}}));
    EXPECT_EQ(legalNoticePieces(true), (QList<P>{{"注册即表示你已阅读并同意《", ""}, {"使用条款", "terms"},
                                                 {"》和《", ""}, {"隐私政策", "privacy"}, {"》。", ""}}));
}

// Signs up on the server with `password`, opens the reset page from the sign-in page
// with the address between blanks, and sends the code.
void startReset(AccountScreenTest& t, const QString& email) {
    t.openLogin();
    t.fill("loginEmailField", "  " + email + "  ");
    t.click("loginForgot");
    t.waitShown("resetEmailField");
    EXPECT_EQ(t.text("resetEmailField"), email);
    EXPECT_FALSE(t.visible("resetCodeField"));
    EXPECT_EQ(t.text("authSubmit"), "Send Code");
    t.takeNotices();
    t.key(Qt::Key_Return);  // Enter in the e-mail field sends the code
    t.waitShown("resetCodeField");
}

TEST_F(ResetPage, ThroughTheOutboxCodeARefusedSamePasswordThenANewOne) {
    const QString email = freshEmail();
    const QString oldPassword = freshPassword();
    const QString newPassword = freshPassword();
    registerOnServer(email, oldPassword);
    seedGuestWork();
    const QString device = deviceId();
    startReset(*this, email);
    const QString sent = "Code sent to " + email + ". Check your inbox (and spam).";
    EXPECT_EQ(takeNotices(), QStringList{sent});
    EXPECT_EQ(text("resetCodeSentNotice"), sent);
    EXPECT_EQ(text("authSubmit"), "Reset Password");
    const QString code = lastCode(email, "recovery");
    ASSERT_FALSE(code.isEmpty());

    fill("resetCodeField", code);
    fill("resetPasswordField", oldPassword);
    fill("resetConfirmField", oldPassword);
    click("authSubmit");
    waitIdle();
    EXPECT_EQ(banner(), "New password can't be the same as the current one");
    // The code verified: signed in, the device's rows are the account's.
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(rowsOf("focus_sessions", userId()), 1);
    EXPECT_EQ(rowsOf("focus_sessions", device), 0);
    EXPECT_EQ(newEvents(), QStringList{R"(login {"method":"recovery_code"})"});

    // The second attempt only sets the password: a verification would now fail.
    fault({{"path", "/auth/v1/verify"}, {"status", 403},
           {"body", QJsonObject{{"error_code", "otp_expired"}, {"msg", "expired"}}}, {"count", 5}});
    fill("resetPasswordField", newPassword);
    fill("resetConfirmField", newPassword);
    key(Qt::Key_Return);
    ASSERT_TRUE(screen->waitFor([&] { return login.done; }, 10000));
    EXPECT_EQ(login.value, true);
    EXPECT_EQ(faultRemaining("/auth/v1/verify"), 5);
    EXPECT_TRUE(newEvents().isEmpty());
    // Its notice shows over the page below; both pages closed.
    EXPECT_EQ(takeNotices(), QStringList{"Password reset. You're signed in."});
    waitGone("forgotPasswordPage");
    waitGone("loginPage");
    EXPECT_TRUE(visible("pageBelow"));

    tamrivel::test::runTask(AuthService::instance().signOut());
    EXPECT_THROW(tamrivel::test::runTask(AuthService::instance().signIn(email, oldPassword)), std::exception);
    tamrivel::test::runTask(AuthService::instance().signIn(email, newPassword));
}

TEST_F(ResetPage, FieldChecksAndTheCodeSentLineNamingWhereTheCodeWent) {
    const QString email = freshEmail();
    const QString other = freshEmail();
    registerOnServer(email, freshPassword());
    registerOnServer(other, freshPassword());
    startReset(*this, email);
    struct Case {
        const char* code;
        const char* password;
        const char* confirmation;
        const char* codeError;
        const char* passwordError;
        const char* confirmError;
    } cases[] = {
        {"", "", "", "Please enter the code", "Please enter your password", ""},
        {"1234567", "12345", "12345", "The code is 8 digits", "Password must be at least 6 characters", ""},
        {"123456789", "123456", "1234567", "The code is 8 digits", "", "Passwords do not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fill("resetCodeField", QString::fromUtf8(c.code));
        fill("resetPasswordField", QString::fromUtf8(c.password));
        fill("resetConfirmField", QString::fromUtf8(c.confirmation));
        click("authSubmit");
        EXPECT_EQ(fieldError("resetCodeField"), QString::fromUtf8(c.codeError));
        EXPECT_EQ(fieldError("resetPasswordField"), QString::fromUtf8(c.passwordError));
        EXPECT_EQ(fieldError("resetConfirmField"), QString::fromUtf8(c.confirmError));
        EXPECT_FALSE(busy());
    }
    // Eight letters go to the server.
    const QString password = freshPassword();
    fill("resetCodeField", "abcdefgh");
    fill("resetPasswordField", password);
    fill("resetConfirmField", password);
    click("authSubmit");
    waitIdle();
    EXPECT_EQ(banner(), "The code is incorrect or has expired");
    EXPECT_FALSE(signedIn());

    // Edited, the line still names where the code went; "Resend code" sends to the
    // address now in the field and clears the banner.
    const QString toFirst = "Code sent to " + email + ". Check your inbox (and spam).";
    fill("resetEmailField", other);
    EXPECT_EQ(text("resetCodeSentNotice"), toFirst);
    click("resetResend");
    waitIdle();
    EXPECT_EQ(banner(), "");
    EXPECT_EQ(text("resetCodeSentNotice"), "Code sent to " + other + ". Check your inbox (and spam).");
    EXPECT_FALSE(lastCode(other, "recovery").isEmpty());
    // The show/hide button of the new password shows the confirmation too.
    click(itemIn(item("resetPasswordField"), "authFieldToggle"));
    EXPECT_EQ(item("resetConfirmField")->property("echoMode").toInt(), 0);
}

}  // namespace
}  // namespace tamrivel::account::test
