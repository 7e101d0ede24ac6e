// The feedback page (filled in, and with its errors), the about page, the licences page
// and the first-run page in a real window under Xvfb, light and dark (reached as the
// app reaches its palette: the platform's brightness with the theme mode "system"), in
// English and Chinese. The PNG files are kept as artefacts; each is checked for the
// theme's colours where the page draws nothing else.
#include <QCoreApplication>
#include <QImage>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/ui_infra/screen_test.h"
#include "harness/test_env.h"
#include "l10n/texts.h"
#include "pages/about/about_page_state.h"
#include "pages/feedback/feedback_page_state.h"
#include "theme/theme.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel {
namespace {

int distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class PeripheryScreenshots : public ::testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    void SetUp() override {
        Theme::instance().setMode(ThemeMode::System);
        Theme::instance().setPlatformBrightness(dark() ? host::Brightness::Dark : host::Brightness::Light);
        Texts::instance().setLanguageSetting(zh() ? QStringLiteral("zh") : QStringLiteral("en"));
        NoticeHost::instance().clear();
    }
    void TearDown() override {
        screen.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        Theme::instance().setPlatformBrightness(host::Brightness::Light);
        Texts::instance().setLanguageSetting(std::nullopt);
    }
    bool dark() const { return std::get<0>(GetParam()); }
    bool zh() const { return std::get<1>(GetParam()); }
    const ColorScheme& scheme() const { return dark() ? ColorScheme::dark() : ColorScheme::light(); }

    void host() {
        screen = std::make_unique<test::Screen>(
            QStringLiteral("import QtQuick\nimport Tamrivel\nNavigatorHost {\n"
                           "AppPage { objectName: 'pageBelow'; anchors.fill: parent }\n}\n"),
            QSize(900, 820));
        screen->settle();
    }
    QQuickItem* item(const QString& name) const {
        QQuickItem* top = Navigator::instance().topPage();
        if (top && top->objectName() == name) return top;
        QQuickItem* found = top ? top->findChild<QQuickItem*>(name) : nullptr;
        return found ? found : screen->find<QQuickItem>(name);
    }
    void type(const QString& text) {
        for (const QChar c : text) QTest::keyClick(screen->window(), c.toLatin1());
    }
    // The window as a PNG, with the pointer off every control; `checks` are points of
    // named items with the colour each must have there.
    void shoot(const QString& name, const std::vector<std::tuple<const char*, QPointF, QColor>>& checks) {
        ASSERT_TRUE(screen->pointer().moveTo({2, 810}));
        screen->settle(400);
        const QImage image = screen->shoot(QStringLiteral("%1_%2_%3.png").arg(name, zh() ? "zh" : "en",
                                                                                 dark() ? "dark" : "light"));
        ASSERT_FALSE(image.isNull());
        for (const auto& [itemName, at, colour] : checks) {
            QQuickItem* i = item(QString::fromLatin1(itemName));
            ASSERT_TRUE(i) << itemName;
            const QColor seen = image.pixelColor(i->mapToScene(at).toPoint());
            EXPECT_LE(distance(seen, colour), 2) << name.toStdString() << ": " << itemName << " is "
                                                 << seen.name().toStdString() << ", not " << colour.name().toStdString();
        }
    }

    std::unique_ptr<test::Screen> screen;
};

TEST_P(PeripheryScreenshots, Feedback) {
    host();
    ASSERT_TRUE(screen->pushPage(QStringLiteral("FeedbackPage"), new FeedbackPageState(QString())));
    screen->settle(300);
    // Filled in.
    ASSERT_TRUE(screen->click(item("textAreaInput")));
    type("The focus chime is hard to hear with music on. Could it be a little louder?");
    ASSERT_TRUE(screen->click(item("feedbackEmail")));
    type("ann@example.test");
    ASSERT_TRUE(screen->click(item("feedbackAnswer")));
    type("12");
    shoot("feedback", {{"feedbackPage", {6, 300}, scheme().surface()},
                       {"textAreaBox", {40, 0}, scheme().outline()},
                       {"textAreaBox", {40, 60}, scheme().surfaceContainerHighest()},
                       {"pageBar", {120, 28}, scheme().surface()},
                       {"authSubmitContainer", {30, 24}, scheme().primary()}});
    // Submitted empty: every error shows.
    ASSERT_TRUE(screen->pushPage(QStringLiteral("FeedbackPage"), new FeedbackPageState(QString())));
    screen->settle(300);
    ASSERT_TRUE(screen->click(item("feedbackSubmit")));
    shoot("feedback_errors", {{"feedbackPage", {6, 300}, scheme().surface()},
                              {"textAreaBox", {40, 0}, scheme().error()}});
}

TEST_P(PeripheryScreenshots, AboutAndLicences) {
    host();
    auto* about = new AboutPageState();
    ASSERT_TRUE(screen->pushPage(QStringLiteral("AboutPage"), about));
    screen->settle(300);
    shoot("about", {{"aboutPage", {6, 400}, scheme().surface()}, {"pageBar", {120, 28}, scheme().surface()}});
    ASSERT_TRUE(screen->click(item("aboutLicenses")));
    ASSERT_TRUE(screen->waitFor([&] {
        QQuickItem* top = Navigator::instance().topPage();
        return top && top->objectName() == "licensesPage" && top->opacity() >= 1;
    }));
    const QColor card = dark() ? scheme().surfaceContainer() : scheme().surfaceContainerLowest();
    shoot("licenses", {{"licensesPage", {6, 400}, scheme().surface()}, {"licensesList", {8, 40}, card}});
    ASSERT_TRUE(screen->click(item("licenseRow0")));
    ASSERT_TRUE(screen->waitFor([&] {
        QQuickItem* top = Navigator::instance().topPage();
        return top && top->objectName() == "licenseTextPage" && top->opacity() >= 1;
    }));
    shoot("license_text", {{"licenseTextPage", {6, 400}, scheme().surface()}});
}

TEST_P(PeripheryScreenshots, Onboarding) {
    screen = test::Screen::ofType(QStringLiteral("OnboardingPage"), QSize(900, 820));
    ASSERT_TRUE(screen && screen->root());
    screen->settle(300);
    shoot("onboarding", {{"onboardingPage", {6, 400}, scheme().surface()},
                         {"onboardingOption25", {6, 26}, scheme().primaryContainer()},
                         {"onboardingOption15", {6, 26}, scheme().surfaceContainerHighest()},
                         {"authSubmitContainer", {30, 26}, scheme().primary()}});
}

INSTANTIATE_TEST_SUITE_P(Palettes, PeripheryScreenshots, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Dark" : "Light") +
                                    (std::get<1>(info.param) ? "Zh" : "En");
                         });

}  // namespace
}  // namespace tamrivel
