// The weekly report on the encrypted database: the comparison with last week, the card's
// chips and its "Most time in" garden (the most focus minutes), a load that fails and
// its retry; and the share offscreen with the pointer: the image written (1020 pixels
// wide, its QR code read back by zbarimg), a folder that cannot be written, a double
// click, and a week with nothing to share.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>

#include "pages/storage/weekly_report_page_state.h"
#include "platform/desktop/share.h"
#include "services/device/share_service.h"
#include "storage_test.h"
#include "utils/notice_host.h"

using namespace tamrivel;
using namespace tamrivel::storage::test;

namespace {

// Where the image goes after the file is written: the desktop's share step, recorded.
class RecordingShareTarget : public desktop::ShareTarget {
public:
    bool shareFile(const QString& path, const QByteArray& bytes, const QString& mimeType) override {
        paths << path;
        sizes << bytes.size();
        mimeTypes << mimeType;
        return true;
    }
    QStringList paths, mimeTypes;
    QList<qsizetype> sizes;
};

class WeeklyReportTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        auto target = std::make_unique<RecordingShareTarget>();
        shares = target.get();
        setShareTarget(std::move(target));
    }
    void TearDown() override {
        StorageTest::TearDown();
        setShareTarget(nullptr);
    }

    // A session in March 2026: this week runs from Monday the 23rd (today is the 25th).
    void week(const QString& id, int day, int minutes, const QString& gardenId = "w", int hour = 9) {
        session({id, gardenId, std::nullopt, localMs(2026, 3, day, hour, 0), minutes});
    }
    std::unique_ptr<WeeklyReportPageState> loaded() {
        auto state = std::make_unique<WeeklyReportPageState>(kSite);
        EXPECT_TRUE(waitUntil([&] { return !state->loading(); }));
        return state;
    }
    // The page as the Storage tab opens it, with the pointer ready.
    void openPage() {
        load({});
        screen->pushPage(QStringLiteral("WeeklyReportPage"), new WeeklyReportPageState(kSite));
        ASSERT_TRUE(screen->waitFor([&] { return visible("weeklyReportCard") || visible("reportError"); }));
        screen->settle(100);
    }
    QString sharedFolder() const { return shareHome.path() + QStringLiteral("/tamrivel/shared"); }

    RecordingShareTarget* shares = nullptr;
};

TEST_F(WeeklyReportTest, TheComparisonWithLastWeek) {
    struct Case {
        const char* what;
        QList<int> thisWeek, lastWeek;
        const char *icon, *en, *zh;
    };
    const Case cases[] = {
        {"more", {60, 30}, {45}, "trending_up", "45 min more than last week", "比上周多 45 分钟"},
        {"less", {90}, {60, 60}, "trending_down", "30 min less than last week", "比上周少 30 分钟"},
        {"the same", {25, 25}, {50}, "trending_flat", "Same as last week", "与上周持平"},
        {"no minutes last week", {25}, {}, "auto_awesome", "No focus time last week", "上周没有专注记录"},
        {"nothing at all", {}, {}, "flag", "No honey yet this week — start a session!", "本周还没有采到蜂蜜，去专注一次吧"},
        {"only last week", {}, {25}, "trending_down", "25 min less than last week", "比上周少 25 分钟"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrivel::test::resetDatabase();
        for (int i = 0; i < c.thisWeek.size(); ++i) week(QStringLiteral("t%1").arg(i), 23 + i, c.thisWeek[i]);
        for (int i = 0; i < c.lastWeek.size(); ++i) week(QStringLiteral("l%1").arg(i), 16 + i, c.lastWeek[i]);
        const auto state = loaded();
        setChinese(false);
        EXPECT_EQ(state->comparisonIcon(), c.icon);
        EXPECT_EQ(state->comparisonText(), c.en);
        setChinese(true);
        EXPECT_EQ(state->comparisonText(), QString::fromUtf8(c.zh));
        setChinese(false);
        EXPECT_EQ(state->canShare(), !c.thisWeek.isEmpty());
    }
}

TEST_F(WeeklyReportTest, MostTimeInIsTheGardenWithTheMostFocusMinutes) {
    struct Session {
        const char* garden;
        int day, hour, minutes;
    };
    struct Case {
        const char* what;
        std::vector<Session> sessions;
        const char* top;
    };
    const Case cases[] = {
        {"one long session beats two short ones", {{"a", 23, 9, 25}, {"a", 24, 9, 25}, {"b", 25, 9, 90}}, "b"},
        {"equal minutes: more sessions", {{"b", 23, 9, 60}, {"a", 24, 9, 30}, {"a", 25, 9, 30}}, "a"},
        {"equal minutes and sessions: the earlier first session",
         {{"b", 24, 9, 30}, {"a", 24, 10, 30}, {"a", 25, 9, 30}, {"b", 25, 10, 30}}, "b"},
        {"equal minutes and sessions, met the other way",
         {{"a", 23, 9, 30}, {"b", 24, 10, 30}, {"b", 24, 11, 30}, {"a", 25, 9, 30}}, "a"},
        {"last week's minutes do not count", {{"b", 16, 9, 300}, {"a", 23, 9, 25}}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrivel::test::resetDatabase();
        garden("a", "Alpha");
        garden("b", "Beta", false, 1);
        int n = 0;
        for (const Session& s : c.sessions) week(QStringLiteral("s%1").arg(n++), s.day, s.minutes, s.garden, s.hour);
        const auto state = loaded();
        ASSERT_TRUE(state->report() && state->report()->topGardenId);
        EXPECT_EQ(*state->report()->topGardenId, c.top);
        EXPECT_EQ(state->topGardenLine(),
                  QStringLiteral("Most time in \"%1\"").arg(QString::fromLatin1(c.top) == "a" ? "Alpha" : "Beta"));
    }
}

TEST_F(WeeklyReportTest, TheCardsChipsAndGardenLine) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> sessions;  // day of March 2026, garden
        QStringList chips;
        QString line;
        QString lineZh;
    };
    const Case cases[] = {
        {"nothing this week", {{20, "w"}}, {}, "", ""},
        // Today has none yet: the streak runs through yesterday, a day of last week.
        {"a session yesterday", {{24, "w"}}, {"1-day streak", "1 days with harvest"}, "Most time in \"Work\"",
         "最常在「Work」采蜜"},
        {"the default garden under its shown name", {{23, "d"}, {25, "d"}},
         {"1-day streak", "2 days with harvest"}, "Most time in \"My Garden\"", "最常在「万花园」采蜜"},
        {"a top garden that is gone", {{25, "gone"}}, {"1-day streak", "1 days with harvest"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrivel::test::resetDatabase();
        garden("d", "stored default", true);
        garden("w", "Work", false, 1);
        int n = 0;
        for (const auto& [day, g] : c.sessions) week(QStringLiteral("s%1").arg(n++), day, 25, g);
        const auto state = loaded();
        EXPECT_EQ(state->chips(), c.chips);
        EXPECT_EQ(state->topGardenLine(), c.line);
        setChinese(true);
        EXPECT_EQ(state->topGardenLine(), c.lineZh);
        setChinese(false);
    }
}

TEST_F(WeeklyReportTest, AReportThatFailsToLoadShowsAnErrorLineWithARetry) {
    week("s", 24, 25);
    // A damaged database as the report's first read meets it.
    tamrivel::test::exec(QStringLiteral("ALTER TABLE focus_sessions RENAME TO focus_sessions_away"));
    openPage();
    ASSERT_TRUE(screen->waitFor([&] { return visible("reportError"); }));
    EXPECT_FALSE(visible("reportLoading"));
    EXPECT_EQ(text("reportErrorText"), "Couldn't load this week's report.");
    EXPECT_FALSE(item("shareAction")->isEnabled());
    tamrivel::test::exec(QStringLiteral("ALTER TABLE focus_sessions_away RENAME TO focus_sessions"));
    click("reportRetry");
    waitShown("weeklyReportCard");
    EXPECT_FALSE(visible("reportError"));
    EXPECT_EQ(text("cardDrops"), "1");
    EXPECT_TRUE(item("shareAction")->isEnabled());
}

QString decodeQr(const QString& png) {
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    EXPECT_FALSE(zbarimg.isEmpty()) << "zbarimg (zbar-tools) is missing";
    if (zbarimg.isEmpty()) return {};
    QProcess p;
    p.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_F(WeeklyReportTest, TheSharedImageIsTheCardAtThreePixelsPerPointWithAReadableQrCode) {
    garden("w", "Work");
    week("s1", 23, 25);
    week("s2", 24, 50);
    openPage();
    EXPECT_EQ(loggedEvents(), (QStringList{"weekly_report_view"}));
    scrollTo("shareButton");
    click("shareButton");
    ASSERT_TRUE(screen->waitFor([&] { return shares->paths.size() == 1 && item("shareButton")->isEnabled(); }, 10000));
    const QString path = sharedFolder() + QStringLiteral("/tamrivel-weekly-20260325.png");
    EXPECT_EQ(shares->paths, (QStringList{path}));
    EXPECT_EQ(shares->mimeTypes, (QStringList{"image/png"}));
    // The private share folder: the owner's alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(sharedFolder()).permissions() & others, QFile::Permissions());
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1020);
    EXPECT_EQ(image.height() % 3, 0);
    EXPECT_EQ(image.height(), qRound(item("weeklyReportCard")->height()) * 3);
    EXPECT_EQ(decodeQr(path), kSite);
    EXPECT_EQ(loggedEvents(), (QStringList{"weekly_report_view", "share_click"}));
    EXPECT_FALSE(NoticeHost::instance().visible());

    // Again the same day: the same name, written anew.
    QFile::remove(path);
    click("shareAction");
    ASSERT_TRUE(screen->waitFor([&] { return shares->paths.size() == 2 && item("shareButton")->isEnabled(); }, 10000));
    EXPECT_EQ(shares->paths.last(), path);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(WeeklyReportTest, AShareIntoAFolderThatCannotBeMadeShowsTheFailureAndLogsNoShareClick) {
    week("s1", 24, 25);
    // "tamrivel" is a file, so its "shared" folder cannot exist (whoever runs the test).
    QFile blocker(shareHome.path() + QStringLiteral("/tamrivel"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    openPage();
    scrollTo("shareButton");
    click("shareButton");
    ASSERT_TRUE(screen->waitFor([&] { return NoticeHost::instance().visible(); }, 10000));
    EXPECT_EQ(NoticeHost::instance().text(), "Couldn't share. Please try again.");
    EXPECT_TRUE(shares->paths.isEmpty());
    EXPECT_EQ(loggedEvents(), (QStringList{"weekly_report_view"}));
    ASSERT_TRUE(screen->waitFor([&] { return item("shareButton")->isEnabled(); }));

    NoticeHost::instance().clear();
    setChinese(true);
    click("shareButton");
    ASSERT_TRUE(screen->waitFor([&] { return NoticeHost::instance().visible(); }, 10000));
    EXPECT_EQ(NoticeHost::instance().text(), "分享失败，请重试");
}

TEST_F(WeeklyReportTest, ADoubleClickStartsOneShare) {
    week("s1", 24, 25);
    openPage();
    scrollTo("shareButton");
    QQuickItem* button = item("shareButton");
    const QPointF at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    // Both clicks go in before the first share has rendered anything.
    ASSERT_TRUE(screen->pointer().press(at));
    ASSERT_TRUE(screen->pointer().release(at));
    ASSERT_TRUE(screen->pointer().press(at));
    ASSERT_TRUE(screen->pointer().release(at));
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(screen->waitFor([&] { return button->isEnabled(); }, 10000));
    screen->settle(100);
    EXPECT_EQ(shares->paths.size(), 1);
    EXPECT_EQ(loggedEvents().count("share_click"), 1);
}

TEST_F(WeeklyReportTest, AWeekWithoutSessionsHasNothingToShare) {
    week("old", 16, 25);
    openPage();
    EXPECT_FALSE(item("shareButton")->isEnabled());
    EXPECT_FALSE(item("shareAction")->isEnabled());
    EXPECT_EQ(text("comparisonText"), "25 min less than last week");
    EXPECT_EQ(text("cardDrops"), "0");
    EXPECT_EQ(text("cardDuration"), "0 min");
    EXPECT_FALSE(item("cardChips")->isVisible());
    EXPECT_FALSE(item("cardTopGarden")->isVisible());
}

TEST_F(WeeklyReportTest, TheCardInChinese) {
    setChinese(true);
    garden("w", "写作");
    week("s1", 23, 25);
    week("s2", 25, 100);
    openPage();
    EXPECT_EQ(within("weeklyReportTitleBar", "titleBarTitle")->property("text"), "本周报告");
    EXPECT_EQ(text("cardBrand"), "tamrivel");
    EXPECT_EQ(text("cardTitle"), "本周报告");
    EXPECT_EQ(text("cardDates"), "3/23 – 3/29");
    EXPECT_EQ(text("cardDrops"), "2");
    EXPECT_EQ(text("cardDropsUnit"), "滴蜂蜜");
    EXPECT_EQ(text("cardDuration"), "2 小时 5 分钟");
    EXPECT_EQ(text("cardTopGarden"), "最常在「写作」采蜜");
    EXPECT_EQ(text("cardScan"), "扫码继续采蜜");
    EXPECT_EQ(text("cardHost"), "tamrivel.example");
    EXPECT_EQ(text("comparisonText"), "上周没有专注记录");
    EXPECT_EQ(within("shareButton", "buttonLabel")->property("text"), "分享本周成绩");
    EXPECT_EQ(item("weeklyReportCard")->width(), 340);
}

}  // namespace
