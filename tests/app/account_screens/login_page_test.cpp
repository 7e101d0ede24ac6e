// The sign-in page against the real stand-in server: the e-mail rule and the code
// rule, every error code of the account service's table in both languages, one request
// for a double click and for Enter twice, closing while a request is delayed, code
// sign-in of a new and of an existing account with their events, and the code-sent
// line naming the address the code went to.
#include <QTest>
#include <gtest/gtest.h>

#include "account_screen_test.h"
#include "auth_error_cases.h"
#include "harness/run_task.h"
#include "services/auth_service.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel::account::test {
namespace {

using LoginPage = AccountScreenTest;

TEST_F(LoginPage, OpensInPasswordModeAndChecksTheEmailByItsRule) {
    openLogin();
    EXPECT_EQ(item("loginEmailField")->property("text").toString(), "");
    EXPECT_TRUE(visible("loginPasswordField"));
    EXPECT_FALSE(visible("loginCodeField"));
    EXPECT_TRUE(visible("loginForgot"));
    EXPECT_TRUE(visible("loginRegister"));

    struct Case {
        const char* typed;
        const char* english;  // empty: the address passes
        const char* chinese;
    } cases[] = {
        {"", "Please enter your email", "请输入邮箱"},
        {"   ", "Please enter your email", "请输入邮箱"},
        {"ab", "Please enter a valid email address", "请输入有效的邮箱地址"},
        {"a@b", "Please enter a valid email address", "请输入有效的邮箱地址"},
        {"a.b", "Please enter a valid email address", "请输入有效的邮箱地址"},
        {"  a@b.  ", "", ""},
        {".@", "", ""},
        {"x@y.z", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fill("loginEmailField", QString::fromUtf8(c.typed));
        fill("loginPasswordField", "whatever-1");
        click("authSubmit");
        waitIdle();
        EXPECT_EQ(fieldError("loginEmailField"), QString::fromUtf8(c.english));
        setChinese(true);
        EXPECT_EQ(fieldError("loginEmailField"), QString::fromUtf8(c.chinese));
        setChinese(false);
        // An address that passes goes to the server, which knows no such account.
        EXPECT_EQ(banner(), QString(c.english[0] ? "" : "Incorrect email or password"));
    }
    // A password of blanks is sent as it is; an empty one is refused here.
    fill("loginEmailField", "x@y.z");
    fill("loginPasswordField", "");
    click("authSubmit");
    EXPECT_EQ(fieldError("loginPasswordField"), "Please enter your password");
    EXPECT_EQ(banner(), "");
    fill("loginPasswordField", "   ");
    click("authSubmit");
    waitIdle();
    EXPECT_EQ(fieldError("loginPasswordField"), "");
    EXPECT_EQ(banner(), "Incorrect email or password");
    EXPECT_FALSE(login.done);
}

TEST_F(LoginPage, ACodeIsEightCharactersWhateverTheyAre) {
    const QString email = freshEmail();
    registerOnServer(email, freshPassword());
    openLogin();
    click("loginModeSwitch");
    EXPECT_EQ(item("authSubmit")->property("text").toString(), "Send Code");
    EXPECT_TRUE(visible("loginCodeHint"));
    EXPECT_FALSE(visible("loginForgot"));
    EXPECT_FALSE(visible("loginPasswordField"));
    fill("loginEmailField", email);
    key(Qt::Key_Return);  // Enter in the e-mail field sends the code
    waitShown("loginCodeField");
    EXPECT_EQ(item("authSubmit")->property("text").toString(), "Sign In");
    EXPECT_FALSE(lastCode(email).isEmpty());

    struct Case {
        const char* code;
        const char* fieldError;
        const char* banner;
    } cases[] = {
        {"", "Please enter the code", ""},
        {"        ", "Please enter the code", ""},
        {"1234567", "The code is 8 digits", ""},
        {"123456789", "The code is 8 digits", ""},
        {" 1234567 ", "The code is 8 digits", ""},
        // Eight characters go to the server, letters or not.
        {"abcdefgh", "", "The code is incorrect or has expired"},
        {"00000000", "", "The code is incorrect or has expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fill("loginCodeField", QString::fromUtf8(c.code));
        key(Qt::Key_Return);
        waitIdle();
        EXPECT_EQ(fieldError("loginCodeField"), QString::fromUtf8(c.fieldError));
        EXPECT_EQ(banner(), QString::fromUtf8(c.banner));
    }
    EXPECT_FALSE(signedIn());

    // Back to password mode and again: the sent code is forgotten.
    click("loginModeSwitch");
    EXPECT_EQ(banner(), "");
    click("loginModeSwitch");
    EXPECT_FALSE(visible("loginCodeField"));
    EXPECT_EQ(item("authSubmit")->property("text").toString(), "Send Code");
}

TEST_F(LoginPage, EveryErrorCodeShowsItsTextInBothLanguages) {
    openLogin();
    fill("loginEmailField", freshEmail());
    fill("loginPasswordField", "whatever-1");
    for (const tamrivel::test::AuthErrorCase& c : tamrivel::test::kAuthErrorCases) {
        SCOPED_TRACE(c.code);
        QJsonObject body{{"msg", tamrivel::test::kOwnMessage}};
        if (c.code[0]) body.insert("error_code", c.code);
        fault({{"path", "/auth/v1/token"}, {"status", 400}, {"body", body}, {"count", 1}});
        click("authSubmit");
        waitIdle();
        EXPECT_EQ(banner(), QString::fromUtf8(c.english));
        // The banner follows the language while it is shown.
        setChinese(true);
        EXPECT_EQ(banner(), QString::fromUtf8(c.chinese));
        setChinese(false);
    }
    // A server that cannot be reached: the network error's own words.
    fault({{"path", "/auth/v1/token"}, {"drop", true}, {"count", 2}});
    click("authSubmit");
    waitIdle();
    EXPECT_FALSE(banner().isEmpty());
    EXPECT_NE(banner(), "Incorrect email or password");
    EXPECT_FALSE(signedIn());
}

TEST_F(LoginPage, ADoubleClickAndEnterTwiceSendOneRequestWithEverythingDisabledMeanwhile) {
    const QString email = freshEmail();
    const QString password = freshPassword();
    registerOnServer(email, password);
    struct Case {
        const char* how;
        bool enter;
    } cases[] = {{"double click", false}, {"Enter twice", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (signedIn()) tamrivel::test::runTask(AuthService::instance().signOut());
        newEvents();
        openLogin();
        fill("loginEmailField", email);
        fill("loginPasswordField", password);
        fault({{"path", "/auth/v1/token"}, {"delay_ms", 700}, {"count", 5}});
        if (c.enter) {
            key(Qt::Key_Return);
            key(Qt::Key_Return);
        } else {
            QQuickItem* submit = item("authSubmit");
            const QPointF centre(submit->width() / 2, submit->height() / 2);
            QTest::mouseDClick(screen->window(), Qt::LeftButton, {}, submit->mapToScene(centre).toPoint());
        }
        ASSERT_TRUE(busy());
        for (const char* name : {"loginEmailField", "loginPasswordField", "authSubmit", "loginModeSwitch",
                                 "loginForgot", "loginRegister"})
            EXPECT_FALSE(item(name)->isEnabled()) << name;
        EXPECT_TRUE(itemIn(item("authSubmit"), "authSubmitSpinner")->isVisible());
        EXPECT_FALSE(itemIn(item("authSubmit"), "authSubmitLabel")->isVisible());
        ASSERT_TRUE(screen->waitFor([&] { return login.done; }, 10000));
        EXPECT_EQ(login.value, true);
        EXPECT_EQ(faultRemaining("/auth/v1/token"), 4);
        EXPECT_EQ(newEvents(), QStringList{R"(login {"method":"email"})"});
        server().clearFaults();
        waitGone("loginPage");
    }
}

TEST_F(LoginPage, ClosedWhileASignInIsDelayedItIsLeftAloneAndNothingElseCloses) {
    const QString email = freshEmail();
    const QString password = freshPassword();
    const QString account = registerOnServer(email, password);
    seedGuestWork();
    const QString device = deviceId();
    openLogin();
    fill("loginEmailField", email);
    fill("loginPasswordField", password);
    fault({{"path", "/auth/v1/token"}, {"delay_ms", 700}, {"count", 1}});
    click("authSubmit");
    ASSERT_TRUE(busy());
    click("authBack");
    ASSERT_TRUE(screen->waitFor([&] { return login.done; }));
    EXPECT_EQ(login.value, std::nullopt);
    // The request finishes: signed in all the same, the page below stays.
    ASSERT_TRUE(screen->waitFor([&] { return signedIn(); }, 10000));
    screen->settle(200);
    EXPECT_EQ(userId(), account);
    EXPECT_TRUE(visible("pageBelow"));
    EXPECT_EQ(Navigator::instance().depth(), 0);
    EXPECT_EQ(rowsOf("focus_sessions", account), 1);
    EXPECT_EQ(rowsOf("focus_sessions", device), 0);
    EXPECT_EQ(takeNotices(), QStringList());
}

TEST_F(LoginPage, CodeSignInOfANewAndOfAnExistingAccount) {
    struct Case {
        const char* label;
        bool existing;
        const char* event;
    } cases[] = {
        {"new account", false, R"(sign_up {"email_verified":1,"method":"email_code"})"},
        {"existing account", true, R"(login {"method":"email_code"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (signedIn()) tamrivel::test::runTask(AuthService::instance().signOut());
        seedGuestWork();
        const QString device = deviceId();
        const QString email = freshEmail();
        if (c.existing) {
            registerOnServer(email, freshPassword());
            clock().jumpWall(11 * 60 * 1000);  // made more than ten minutes ago
        }
        newEvents();
        openLogin();
        click("loginModeSwitch");
        fill("loginEmailField", "  " + email + " ");
        takeNotices();
        click("authSubmit");
        waitShown("loginCodeField");
        EXPECT_EQ(takeNotices(), QStringList{"Code sent to " + email + ". Check your inbox (and spam)."});
        EXPECT_EQ(text("loginCodeSentNotice"), "Code sent to " + email + ". Check your inbox (and spam).");
        fill("loginCodeField", " " + lastCode(email) + " ");
        click("authSubmit");
        ASSERT_TRUE(screen->waitFor([&] { return login.done; }, 10000));
        EXPECT_EQ(login.value, true);
        EXPECT_TRUE(signedIn());
        EXPECT_EQ(AuthService::instance().email(), email);
        EXPECT_EQ(rowsOf("focus_sessions", userId()), 1);
        EXPECT_EQ(rowsOf("focus_sessions", device), 0);
        EXPECT_EQ(newEvents(), QStringList{QString::fromUtf8(c.event)});
        waitGone("loginPage");
    }
}

TEST_F(LoginPage, TheCodeSentLineNamesTheAddressTheCodeWentTo) {
    const QString first = freshEmail();
    const QString second = freshEmail();
    openLogin();
    click("loginModeSwitch");
    fill("loginEmailField", first);
    click("authSubmit");
    waitShown("loginCodeField");
    const QString toFirst = "Code sent to " + first + ". Check your inbox (and spam).";
    EXPECT_EQ(text("loginCodeSentNotice"), toFirst);

    // Edited: the line still names where the code went; the button sends a new code
    // to the edited address, which the line then names.
    fill("loginEmailField", second);
    EXPECT_EQ(text("loginCodeSentNotice"), toFirst);
    fill("loginCodeField", lastCode(first));
    click("authSubmit");
    waitIdle();
    EXPECT_FALSE(lastCode(second).isEmpty());
    EXPECT_FALSE(signedIn());
    EXPECT_EQ(text("loginCodeSentNotice"), "Code sent to " + second + ". Check your inbox (and spam).");
    EXPECT_EQ(item("loginCodeField")->property("text").toString(), lastCode(first));  // kept
    setChinese(true);
    EXPECT_EQ(text("loginCodeSentNotice"), "验证码已发送至 " + second + "，请查收（也看看垃圾邮件）");
    setChinese(false);

    // A failed resend keeps the earlier code usable.
    fault({{"path", "/auth/v1/otp"}, {"status", 429}, {"body", QJsonObject{{"error_code", "over_email_send_rate_limit"}, {"msg", "slow down"}}}, {"count", 1}});
    click("loginResend");
    waitIdle();
    EXPECT_EQ(banner(), "Too many attempts. Please try again later.");
    EXPECT_TRUE(visible("loginCodeField"));
    fill("loginCodeField", lastCode(second));
    click("authSubmit");
    ASSERT_TRUE(screen->waitFor([&] { return login.done; }, 10000));
    EXPECT_EQ(login.value, true);
    EXPECT_EQ(AuthService::instance().email(), second);
}

}  // namespace
}  // namespace tamrivel::account::test
