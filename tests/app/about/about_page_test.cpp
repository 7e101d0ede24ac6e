// The about page and the licences page offscreen: the version line once the version is
// read, the links through the link service (with its notice when the browser cannot be
// started), and every component's notice from the asset folder.
#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>

#include <QCoroSignal>

#include <gtest/gtest.h>

#include <memory>

#include "app/ui_infra/screen_test.h"
#include "harness/run_task.h"
#include "harness/test_env.h"
#include "l10n/texts.h"
#include "pages/about/about_entry.h"
#include "pages/about/about_page_state.h"
#include "platform/desktop/app_config.h"
#include "services/about/open_source_components.h"
#include "services/app_environment.h"
#include "services/device/assets.h"
#include "services/device/link_opener.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel {
namespace {

QStringList g_links;
bool g_linksFail = false;

class RecordingOpener final : public desktop::UrlOpener {
public:
    bool open(const QUrl& url) override {
        g_links << url.toString();
        return !g_linksFail;
    }
};

// The version arrives when the test says so.
struct HeldVersion : QObject {
    Q_OBJECT
public:
    QString version;
    bool released = false;
    void release(const QString& v) {
        version = v;
        released = true;
        emit ready();
    }
signals:
    void ready();
};

class About : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        static test::TempDataDir dir;
        desktop::AppConfig config;
        config.productSite = QStringLiteral("https://tamrivel.example/");
        AppEnvironment::instance().configure(config, dir.root());
        setUrlOpener(std::make_unique<RecordingOpener>());
    }
    void SetUp() override {
        Texts::instance().setLanguageSetting(QStringLiteral("en"));
        NoticeHost::instance().clear();
        g_links.clear();
        g_linksFail = false;
        screen = std::make_unique<test::Screen>(
            QStringLiteral("import QtQuick\nimport Tamrivel\nNavigatorHost {\n"
                           "AppPage { objectName: 'pageBelow'; anchors.fill: parent }\n}\n"),
            QSize(800, 900));
        screen->settle();
    }
    void TearDown() override {
        screen.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Within the page on top (the pages share their bar's names), visual children too.
    QQuickItem* item(const QString& name) const { return within(Navigator::instance().topPage(), name); }
    static QQuickItem* within(QQuickItem* at, const QString& name) {
        if (!at || at->objectName() == name) return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* found = within(child, name)) return found;
        return nullptr;
    }
    bool shown(const QString& name) const {
        QQuickItem* i = item(name);
        return i && i->isVisible();
    }
    QString text(const QString& name) const { return item(name)->property("text").toString(); }
    void click(const QString& name) { ASSERT_TRUE(screen->click(item(name))) << name.toStdString(); }
    void waitTop(const QString& page) {
        ASSERT_TRUE(screen->waitFor([&] {
            QQuickItem* top = Navigator::instance().topPage();
            return top && top->objectName() == page && top->opacity() >= 1;
        })) << page.toStdString();
        screen->settle(50);
    }

    std::unique_ptr<test::Screen> screen;
};

TEST_F(About, ShowsTheAppAndOpensItsLinks) {
    bool closed = false;
    [](bool* done) -> QCoro::Task<void> {
        co_await showAboutPage();
        *done = true;
    }(&closed);
    waitTop("aboutPage");
    EXPECT_EQ(text("pageTitle"), "About Us");
    EXPECT_EQ(text("aboutName"), "tamrivel");
    EXPECT_TRUE(shown("aboutVersion"));
    EXPECT_EQ(text("aboutVersion"), "Version 1.5.0");
    EXPECT_EQ(text("aboutDescription"),
              "A gentle pomodoro timer. Forage nectar by focusing, and grow every session into your garden.");

    click("aboutWebsite");
    click("aboutPrivacy");
    click("aboutTerms");
    EXPECT_EQ(g_links, (QStringList{"https://tamrivel.example", "https://tamrivel.example/privacy",
                                    "https://tamrivel.example/terms"}));
    EXPECT_FALSE(NoticeHost::instance().visible());

    g_linksFail = true;
    click("aboutWebsite");
    EXPECT_EQ(NoticeHost::instance().text(), "Unable to open the website. Please try again later.");
    NoticeHost::instance().clear();

    Texts::instance().setLanguageSetting(QStringLiteral("zh"));
    screen->settle();
    EXPECT_EQ(text("pageTitle"), "关于我们");
    EXPECT_EQ(text("aboutVersion"), "版本 1.5.0");
    EXPECT_EQ(text("aboutDescription"), "一款温柔的番茄钟：专注采蜜，把每一次专注长成自己的花园。");
    click("aboutTerms");
    EXPECT_EQ(NoticeHost::instance().text(), "无法打开官网，请稍后重试");

    click("pageBack");
    ASSERT_TRUE(screen->waitFor([&] { return closed; }));
}

TEST_F(About, TheVersionLineWaitsForTheVersionAndTheLicencesPageKeepsWhatItGot) {
    HeldVersion held;
    auto* state = new AboutPageState([&held]() -> QCoro::Task<QString> {
        if (!held.released) co_await qCoro(&held, &HeldVersion::ready);
        co_return held.version;
    });
    ASSERT_TRUE(screen->pushPage(QStringLiteral("AboutPage"), state));
    waitTop("aboutPage");
    // Everything but the version is there already.
    EXPECT_FALSE(shown("aboutVersion"));
    EXPECT_TRUE(shown("aboutDescription"));
    EXPECT_TRUE(shown("aboutLicenses"));

    click("aboutLicenses");
    waitTop("licensesPage");
    EXPECT_EQ(text("licensesAppName"), "tamrivel");
    EXPECT_FALSE(shown("licensesVersion"));

    held.release(QStringLiteral("1.5.0"));
    screen->settle();
    EXPECT_FALSE(shown("licensesVersion"));  // opened before the version was read
    click("pageBack");
    waitTop("aboutPage");
    EXPECT_TRUE(shown("aboutVersion"));
    EXPECT_EQ(text("aboutVersion"), "Version 1.5.0");
    click("aboutLicenses");
    waitTop("licensesPage");
    EXPECT_TRUE(shown("licensesVersion"));
    EXPECT_EQ(text("licensesVersion"), "Version 1.5.0");
}

TEST_F(About, TheLicencesPageListsEveryComponentWithItsLicenceAndNotice) {
    const QList<about::OpenSourceComponent> components = about::openSourceComponents();
    QStringList names;
    for (const auto& c : components) names << c.name + ": " + c.licence;
    EXPECT_EQ(names, (QStringList{
                         "Qt 6: GNU Lesser General Public License v3.0",
                         "QCoro: MIT License",
                         "SQLite: Public domain",
                         "OpenSSL: Apache License 2.0",
                         "libqrencode: GNU Lesser General Public License v2.1 or later",
                         "QtKeychain: BSD 2-Clause License",
                         "libxcb: MIT License (X11)",
                         "Plus Jakarta Sans: SIL Open Font License 1.1",
                         "Roboto Mono: SIL Open Font License 1.1",
                     }));
    // Each notice is in the asset folder and carries the licence's own words.
    const std::pair<const char*, const char*> words[] = {
        {"Qt 6", "GNU LESSER GENERAL PUBLIC LICENSE"},  {"QCoro", "Permission is hereby granted"},
        {"SQLite", "May you do good and not evil."},     {"OpenSSL", "Apache License"},
        {"libqrencode", "Version 2.1, February 1999"},   {"QtKeychain", "Redistributions in binary form"},
        {"libxcb", "Permission is hereby granted"},      {"Plus Jakarta Sans", "SIL OPEN FONT LICENSE Version 1.1"},
        {"Roboto Mono", "SIL OPEN FONT LICENSE Version 1.1"},
    };
    ASSERT_EQ(std::size(words), size_t(components.size()));
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QString notice = about::noticeText(components.at(i).noticeFile);
        EXPECT_TRUE(notice.startsWith(components.at(i).name)) << components.at(i).name.toStdString();
        EXPECT_TRUE(notice.contains(QString::fromUtf8(words[i].second))) << words[i].first;
    }

    screen->pushPage(QStringLiteral("LicensesPage"), new LicensesPageState(QStringLiteral("1.5.0")));
    waitTop("licensesPage");
    EXPECT_EQ(text("pageTitle"), "Open Source Licenses");
    for (qsizetype i = 0; i < components.size(); ++i) {
        QQuickItem* row = item(QStringLiteral("licenseRow%1").arg(i));
        ASSERT_TRUE(row);
        EXPECT_EQ(within(row, "licenseName")->property("text").toString(), components.at(i).name);
        EXPECT_EQ(within(row, "licenseLicence")->property("text").toString(), components.at(i).licence);
    }
    // The wheel brings the last row into sight; it opens that component's notice.
    QQuickItem* last = item(QStringLiteral("licenseRow%1").arg(components.size() - 1));
    QQuickItem* scroller = item("pageScroller");
    for (int turn = 0; turn < 20 && !test::visibleCentre(last); ++turn) {
        const QPointF over = scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
        ASSERT_TRUE(screen->pointer().scroll(over, -1));
        screen->waitFor([&] { return !scroller->property("moving").toBool(); });
    }
    ASSERT_TRUE(screen->click(last));
    waitTop("licenseTextPage");
    EXPECT_EQ(text("pageTitle"), "Roboto Mono");
    EXPECT_TRUE(text("licenseText").contains("SIL OPEN FONT LICENSE Version 1.1"));
    screen->key(Qt::Key_Escape);
    waitTop("licensesPage");

    Texts::instance().setLanguageSetting(QStringLiteral("zh"));
    screen->settle();
    EXPECT_EQ(text("pageTitle"), "开源许可");
    EXPECT_EQ(within(item("licenseRow2"), "licenseLicence")->property("text").toString(), "公有领域");
}

}  // namespace
}  // namespace tamrivel

#include "about_page_test.moc"
