// The Profile tab in the app shell in a real window under Xvfb, as the app reaches its
// palette (the platform's brightness, theme mode "system"): a guest's tab, a signed-in
// user's tab (its top and, scrolled with the wheel, its end), the typed-word deletion
// confirmation and edit profile, in both palettes. The PNG files are kept as artefacts;
// each must show the page's surface and its cards in the theme's colours.
#include <QImage>
#include <gtest/gtest.h>

#include "profile_screen_test.h"
#include "theme/color_scheme.h"
#include "theme/theme.h"

namespace tamrivel::profile::test {
namespace {

using tamrivel::test::colourNear;

class ProfileScreenshots : public ProfileScreenTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ProfileScreenTest::SetUp();
        Theme::instance().setPlatformBrightness(dark() ? host::Brightness::Dark : host::Brightness::Light);
    }
    bool dark() const { return GetParam(); }
    const ColorScheme& scheme() const { return dark() ? ColorScheme::dark() : ColorScheme::light(); }

    QImage shoot(const QString& name) {
        // Off every control, so no hover layer shows.
        EXPECT_TRUE(screen->pointer().moveTo({4, 4}));
        screen->settle(400);
        return screen->shoot(QStringLiteral("profile_%1_%2.png").arg(name, dark() ? "dark" : "light"));
    }
    // A point of the named item, in the window.
    QPoint at(const QString& name, QPointF point) { return item(name)->mapToScene(point).toPoint(); }
    // The page's surface beside the cards and the inside of a card.
    void expectThemed(const QImage& image, const QString& card) {
        EXPECT_TRUE(colourNear(image, at("profilePage", {12, 300}), scheme().surface()));
        QQuickItem* c = item(card);
        EXPECT_TRUE(colourNear(image, at(card, {c->width() - 12, c->height() / 2}), cardColour())) << card.toStdString();
    }
    QColor cardColour() const { return dark() ? scheme().surfaceContainer() : scheme().surfaceContainerLowest(); }
};

TEST_P(ProfileScreenshots, TheTabOfAGuestAndOfASignedInUser) {
    loadShell({1100, 900});
    ASSERT_TRUE(screen->waitFor([&] { return visible("profileSignInButton"); }));
    QImage image = shoot("guest");
    expectThemed(image, "accountCard");
    EXPECT_TRUE(colourNear(image, at("profileSignInButton", {item("profileSignInButton")->width() / 2, 4}), scheme().primary()));

    screen.reset();
    signInFresh(QStringLiteral("Ann Lee"));
    loadShell({1100, 900});
    image = shoot("signed_in");
    expectThemed(image, "accountCard");
    // The end of the page, brought up with the wheel.
    auto* scroller = item("profileScroller");
    const QPointF over = scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
    for (int turn = 0; turn < 20; ++turn) screen->pointer().scroll(over, -2);
    screen->settle(300);
    image = shoot("signed_in_end");
    expectThemed(image, "moreCard");
    EXPECT_TRUE(visible("logOutButton"));
}

TEST_P(ProfileScreenshots, TheDeletionConfirmationAndEditProfile) {
    signInFresh(QStringLiteral("Ann Lee"));
    loadShell({1100, 900});
    press(QStringLiteral("deleteAccountRow"));
    waitShown(QStringLiteral("confirmDialog"));
    shoot("delete_warning");
    click(QStringLiteral("confirmOk"));
    waitShown(QStringLiteral("deleteAccountConfirmDialog"));
    typeText(QStringLiteral("DELETE"));
    QImage image = shoot("delete_confirmation");
    EXPECT_TRUE(colourNear(image, at("deleteAccountConfirmDialog", {item("deleteAccountConfirmDialog")->width() / 2, 8}),
                           scheme().surfaceContainerHigh()));
    click(QStringLiteral("deleteConfirmCancel"));
    waitGone(QStringLiteral("deleteAccountConfirmDialog"));

    press(QStringLiteral("editProfileRow"));
    waitShown(QStringLiteral("editProfileNameField"));
    image = shoot("edit_profile");
    EXPECT_TRUE(colourNear(image, at("authCard", {item("authCard")->width() - 12, 12}), cardColour()));
}

INSTANTIATE_TEST_SUITE_P(Palettes, ProfileScreenshots, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Dark" : "Light"); });

}  // namespace
}  // namespace tamrivel::profile::test
