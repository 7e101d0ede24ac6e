// The account screens in a real window under Xvfb, as the app reaches its palette (the
// platform's brightness, theme mode "system"), in English and Chinese: the sign-in page
// in password and in code mode, registration, and both stages of the password reset,
// each with the error banner the stand-in server's answer brings. The PNG files are
// kept as artefacts; each must show the page's surface, its card and the banner in the
// theme's colours.
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "account_screen_test.h"
#include "harness/test_env.h"
#include "theme/theme.h"
#include "utils/navigator.h"

namespace tamrivel::account::test {
namespace {

QString artifactsDir() {
    QString dir = qEnvironmentVariable("TAMRIVEL_ARTIFACTS_DIR");
    if (dir.isEmpty()) dir = tamrivel::test::buildDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir;
}

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class AccountScreenshots : public AccountScreenTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        Theme::instance().setMode(ThemeMode::System);
        Theme::instance().setPlatformBrightness(dark() ? host::Brightness::Dark : host::Brightness::Light);
        setChinese(zh());
        // Tall enough for the longest form, so each page shows whole.
        load({800, 940});
    }
    void TearDown() override {
        Theme::instance().setPlatformBrightness(host::Brightness::Light);
        AccountScreenTest::TearDown();
    }
    bool dark() const { return std::get<0>(GetParam()); }
    bool zh() const { return std::get<1>(GetParam()); }
    const ColorScheme& scheme() const { return dark() ? ColorScheme::dark() : ColorScheme::light(); }

    // Waits for the banner, brings it into sight and keeps the window as a PNG.
    void shoot(const QString& name) {
        ASSERT_TRUE(screen->waitFor([&] { return !banner().isEmpty(); }, 10000)) << name.toStdString();
        takeNotices();
        QQuickItem* box = item("authErrorBanner");
        reveal(box);
        // Off every control, so no hover layer shows.
        ASSERT_TRUE(screen->pointer().moveTo({4, 930}));
        screen->settle(400);
        const QImage image = screen->window()->grabWindow();
        const QString file = artifactsDir() + QStringLiteral("/account_%1_%2_%3.png")
                                                  .arg(name, zh() ? "zh" : "en", dark() ? "dark" : "light");
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        const auto colourAt = [&](QQuickItem* i, QPointF p) { return image.pixelColor(i->mapToScene(p).toPoint()); };
        QQuickItem* page = Navigator::instance().topPage();
        EXPECT_LE(distance(colourAt(page, {6, 300}), scheme().surface()), 2) << name.toStdString();
        // The card beside the banner, which is in it.
        QQuickItem* card = item("authCard");
        const QColor cardColour = dark() ? scheme().surfaceContainer() : scheme().surfaceContainerLowest();
        const QPointF besideBanner = box->mapToItem(card, QPointF(0, box->height() / 2)) - QPointF(12, 0);
        EXPECT_LE(distance(colourAt(card, besideBanner), cardColour), 2) << name.toStdString();
        EXPECT_LE(distance(colourAt(box, {box->width() - 6, 6}), scheme().errorContainer()), 2) << name.toStdString();
        EXPECT_LE(distance(colourAt(item("authBarTitle"), {0, 0}), scheme().surface()), 2);
    }
};

TEST_P(AccountScreenshots, EachPageWithAnErrorBanner) {
    const QString email = freshEmail();
    const QString password = freshPassword();
    registerOnServer(email, password);

    openLogin();
    fill("loginEmailField", email);
    fill("loginPasswordField", password + "x");
    click("authSubmit");
    shoot("login_password");

    click("loginModeSwitch");
    click("authSubmit");
    waitShown("loginCodeField");
    fill("loginCodeField", "00000000");
    click("authSubmit");
    shoot("login_code");

    click("loginModeSwitch");
    click("loginRegister");
    waitShown("registerNameField");
    fill("registerNameField", zh() ? "Mei" : "Ann Lee");
    fill("registerEmailField", email);
    fill("registerPasswordField", password);
    fill("registerConfirmField", password);
    click("authSubmit");
    shoot("register");
    click(itemIn(item("registerPage"), "authBack"));
    waitGone("registerPage");

    click("loginForgot");
    waitShown("resetEmailField");
    fault({{"path", "/auth/v1/recover"}, {"status", 429},
           {"body", QJsonObject{{"error_code", "over_email_send_rate_limit"}, {"msg", "email rate limit exceeded"}}},
           {"count", 1}});
    click("authSubmit");
    shoot("reset_email");

    click("authSubmit");
    waitShown("resetCodeField");
    fill("resetCodeField", "00000000");
    fill("resetPasswordField", password + "-new");
    fill("resetConfirmField", password + "-new");
    click("authSubmit");
    shoot("reset_code");
}

QCoro::Task<void> openInvitation() { co_await Navigator::instance().showDialog(QStringLiteral("FirstHarvestDialog")); }

TEST_P(AccountScreenshots, TheFirstHarvestInvitation) {
    openInvitation();
    waitShown("firstHarvestSignIn");
    ASSERT_TRUE(screen->pointer().moveTo({4, 930}));
    screen->settle(400);
    const QImage image = screen->window()->grabWindow();
    const QString file = artifactsDir() + QStringLiteral("/account_first_harvest_%1_%2.png")
                                              .arg(zh() ? "zh" : "en", dark() ? "dark" : "light");
    EXPECT_TRUE(image.save(file)) << file.toStdString();
    QQuickItem* dialog = item("firstHarvestDialog");
    EXPECT_LE(distance(image.pixelColor(dialog->mapToScene(QPointF(dialog->width() / 2, 8)).toPoint()),
                       scheme().surfaceContainerHigh()),
              2);
    EXPECT_EQ(text("firstHarvestTitle"), zh() ? "第一滴蜂蜜到手" : "Your first drop of honey");
}

INSTANTIATE_TEST_SUITE_P(Looks, AccountScreenshots, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Dark" : "Light") +
                                    (std::get<1>(info.param) ? "Chinese" : "English");
                         });

}  // namespace
}  // namespace tamrivel::account::test
