// The notice host on the manual clock: queueing, the usual duration, notices with an
// action staying, and a captured context that outlives its screen.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/ui_infra/screen_test.h"

#include "l10n/texts.h"
#include "platform/clock/manual_clock.h"
#include "utils/notice_host.h"

using namespace tamrivel;

namespace {

class NoticeHostTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override {
        Clock::setInstance(nullptr);
        Texts::instance().setLanguageSetting(std::nullopt);
    }
    ManualClock clock;
};

TEST_F(NoticeHostTest, NoticesQueueAndCloseAfterTheUsualTimeOrTheirOwn) {
    NoticeHost host;
    host.show({"first", {}, {}, {}});
    host.show({"second", {}, {}, 1500});
    EXPECT_TRUE(host.visible());
    EXPECT_EQ(host.text(), "first");
    EXPECT_EQ(host.queued(), 1);
    clock.advance(NoticeHost::kDefaultDurationMs - 1);
    EXPECT_EQ(host.text(), "first");
    clock.advance(1);
    EXPECT_EQ(host.text(), "second");
    clock.advance(1499);
    EXPECT_TRUE(host.visible());
    clock.advance(1);
    EXPECT_FALSE(host.visible());
    EXPECT_EQ(clock.liveTimerCount(), 0);
}

TEST_F(NoticeHostTest, ANoticeWithAnActionStaysUntilActedOnOrDismissed) {
    NoticeHost host;
    int actions = 0;
    host.show({"Deleted", "Undo", [&] { ++actions; }, {}});
    clock.advance(60'000);
    EXPECT_TRUE(host.visible());
    EXPECT_EQ(host.actionLabel(), "Undo");
    host.triggerAction();
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(host.visible());
    host.triggerAction();  // nothing on screen: nothing runs
    EXPECT_EQ(actions, 1);

    host.show({"Deleted", "Undo", [&] { ++actions; }, {}});
    host.show({"next", {}, {}, {}});
    host.dismiss();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(host.text(), "next");
}

TEST_F(NoticeHostTest, CaptureKeepsTheLanguageOfItsStartAndDropsNoticesOfAGoneHost) {
    Texts::instance().setLanguageSetting(QStringLiteral("zh"));
    auto host = std::make_unique<NoticeHost>();
    NoticeContext context(host.get(), Texts::instance().language());
    Texts::instance().setLanguageSetting(QStringLiteral("en"));
    context.show("Saved", "已保存");
    EXPECT_EQ(host->text(), "已保存");
    host.reset();
    context.show("Saved", "已保存");  // no crash, nothing shown

    const NoticeContext appWide = NoticeHost::capture();
    EXPECT_EQ(appWide.language(), Language::En);
    appWide.show("Saved", "已保存");
    EXPECT_EQ(NoticeHost::instance().text(), "Saved");
    NoticeHost::instance().clear();
}

TEST_F(NoticeHostTest, TheSnackBarShowsTheNoticeAndItsActionButton) {
    test::Screen screen(QStringLiteral("import QtQuick\nimport Tamrivel\nItem { NoticeBar {} }"), {400, 300});
    auto* panel = screen.find<QQuickItem>("noticeBarPanel");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    int undone = 0;
    NoticeHost::instance().show({"Flower deleted", "Undo", [&] { ++undone; }, {}});
    screen.settle();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(screen.find<QQuickItem>("noticeText")->property("text").toString(), "Flower deleted");
    auto* action = screen.find<QQuickItem>("noticeAction");
    ASSERT_TRUE(action);
    EXPECT_TRUE(action->isVisible());
    screen.click(action);
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(panel->isVisible());

    NoticeHost::instance().showText("<b>Rose</b> saved");  // user text stays plain
    screen.settle();
    EXPECT_EQ(screen.find<QQuickItem>("noticeText")->property("textFormat").toInt(), 0);  // Text.PlainText
    EXPECT_FALSE(action->isVisible());
    clock.advance(NoticeHost::kDefaultDurationMs);
    EXPECT_FALSE(panel->isVisible());
}

}  // namespace
