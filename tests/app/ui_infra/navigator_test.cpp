// The navigator against a real NavigatorHost offscreen: results by identity, pops of
// pages below the top, replacement, sheets and the yes/no dialog's three answers.
#include <QCoreApplication>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqml.h>
#include <gtest/gtest.h>

#include "app/ui_infra/screen_test.h"
#include "utils/navigator.h"

using namespace tamrivel;
using tamrivel::test::Screen;

namespace {

// A page type outside the app's module.
class TestPage : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QString label MEMBER m_label NOTIFY labelChanged)
    Q_PROPERTY(int implicitSheetHeight MEMBER m_sheetHeight)
public:
    TestPage() { setImplicitHeight(200); }
    QString m_label;
    int m_sheetHeight = 200;
signals:
    void labelChanged();
};

using Result = std::optional<QVariant>;

QCoro::Task<void> collect(QCoro::Task<Result> task, std::optional<Result>* out) { *out = co_await std::move(task); }
QCoro::Task<void> expectNavigationError(QCoro::Task<Result> task, bool* threw) {
    try {
        co_await std::move(task);
    } catch (const NavigationError&) {
        *threw = true;
    }
}
QCoro::Task<void> collectBool(QCoro::Task<std::optional<bool>> task, std::optional<std::optional<bool>>* out) {
    *out = co_await std::move(task);
}

class NavigatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qmlRegisterType<TestPage>("TamrivelTest", 1, 0, "TestPage"); }
    void SetUp() override { screen = std::make_unique<Screen>(QStringLiteral("import Tamrivel\nNavigatorHost {}\n")); }
    void TearDown() override {
        // Every wait ends (the host goes) and resumes while the results still exist.
        screen.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Pushes a test page without animation; its result lands in *out.
    QPointer<QQuickItem> push(const QString& label, std::optional<Result>* out) {
        QPointer<QQuickItem> page;
        collect(nav().push(QStringLiteral("TamrivelTest.TestPage"), {{QStringLiteral("label"), label}},
                           PageTransition::None, &page),
                out);
        return page;
    }
    bool settleUntil(const std::function<bool()>& f) { return screen->waitFor(f, 2000); }
    static Navigator& nav() { return Navigator::instance(); }

    std::unique_ptr<Screen> screen;
    std::optional<Result> ra, rb, rc, first, second;
    std::optional<std::optional<bool>> answer;
};

TEST_F(NavigatorTest, PushedPageGivesTheResultItWasClosedWithOrNone) {
    auto a = push("a", &first);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->property("label").toString(), "a");
    EXPECT_EQ(nav().depth(), 1);
    EXPECT_EQ(a->size(), screen->root()->size());  // fills the host

    EXPECT_TRUE(nav().close(a, 42));
    ASSERT_TRUE(settleUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, Result(QVariant(42)));
    EXPECT_EQ(nav().depth(), 0);

    auto b = push("b", &second);
    EXPECT_TRUE(nav().close(b));
    ASSERT_TRUE(settleUntil([&] { return second.has_value(); }));
    EXPECT_FALSE(second->has_value());  // closed without a result
    EXPECT_FALSE(nav().close(b));       // already closed: nothing else is popped
}

TEST_F(NavigatorTest, StillShownTurnsFalseWhenThePageCloses) {
    QPointer<QQuickItem> page;
    collect(nav().push(QStringLiteral("TamrivelTest.TestPage"), {}, PageTransition::Standard, &page), &ra);
    QPointer<QObject> state(new QObject(page));
    EXPECT_TRUE(stillShown(state));
    nav().close(page);
    EXPECT_TRUE(state);  // still there while the page animates out
    EXPECT_FALSE(stillShown(state));
    ASSERT_TRUE(settleUntil([&] { return !state; }));  // then deleted
    EXPECT_FALSE(stillShown(state));
}

TEST_F(NavigatorTest, ClosingAPageBelowTheTopClosesItAndWhatIsAboveOnly) {
    auto a = push("a", &ra);
    auto b = push("b", &rb);
    auto c = push("c", &rc);
    EXPECT_FALSE(a->isVisible());  // covered
    EXPECT_TRUE(c->isVisible());

    // Something inside the page (such as its state object) names the page too.
    auto* inside = new QObject(b);
    EXPECT_TRUE(nav().close(inside, QStringLiteral("from b")));
    ASSERT_TRUE(settleUntil([&] { return rb.has_value() && rc.has_value(); }));
    EXPECT_EQ(*rb, Result(QVariant(QStringLiteral("from b"))));
    EXPECT_FALSE(rc->has_value());
    EXPECT_FALSE(ra.has_value());
    EXPECT_EQ(nav().depth(), 1);
    EXPECT_EQ(nav().topPage(), a.data());
    EXPECT_TRUE(a->isVisible());
}

TEST_F(NavigatorTest, PopToKeepsTheNamedPage) {
    auto a = push("a", &ra);
    push("b", &rb);
    push("c", &rc);
    EXPECT_TRUE(nav().popTo(a));
    ASSERT_TRUE(settleUntil([&] { return rb.has_value() && rc.has_value(); }));
    EXPECT_FALSE(rb->has_value());
    EXPECT_FALSE(rc->has_value());
    EXPECT_FALSE(ra.has_value());
    EXPECT_EQ(nav().depth(), 1);
    nav().close(a);
}

TEST_F(NavigatorTest, ReplaceEndsTheOldPagesWaitAndTakesItsPlace) {
    auto a = push("a", &ra);
    auto b = push("b", &rb);
    EXPECT_TRUE(nav().replace(b, QStringLiteral("TamrivelTest.TestPage"), {{QStringLiteral("label"), "b2"}},
                              PageTransition::None));
    ASSERT_TRUE(settleUntil([&] { return rb.has_value(); }));
    EXPECT_FALSE(rb->has_value());
    EXPECT_EQ(nav().depth(), 2);
    ASSERT_TRUE(nav().topPage());
    EXPECT_EQ(nav().topPage()->property("label").toString(), "b2");
    EXPECT_FALSE(nav().replace(b, QStringLiteral("TamrivelTest.TestPage"), {}));  // gone
    nav().close(a);
    ASSERT_TRUE(settleUntil([&] { return ra.has_value(); }));
    EXPECT_EQ(nav().depth(), 0);
}

TEST_F(NavigatorTest, UnknownTypeThrowsAndLeavesTheStack) {
    for (const char* type : {"NoSuchPage", "Bad Name {} Item", "TamrivelTest.NoSuchPage"}) {
        bool threw = false;
        expectNavigationError(nav().push(QString::fromLatin1(type), {}, PageTransition::None), &threw);
        EXPECT_TRUE(threw) << type;
    }
    EXPECT_EQ(nav().depth(), 0);
}

struct DialogCase {
    const char* name;
    const char* press;  // objectName to click, or "escape"
    std::optional<bool> expected;
};

class ConfirmDialogTest : public NavigatorTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(ConfirmDialogTest, AnswersTrueFalseOrNothing) {
    const DialogCase& c = GetParam();
    collectBool(nav().confirm({.title = "Delete garden?", .message = "Its flowers go too.", .destructive = true}),
                &answer);
    ASSERT_EQ(nav().depth(), 1);
    auto* title = screen->find<QQuickItem>("confirmTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), "Delete garden?");
    auto* ok = screen->find<QQuickItem>("confirmOk");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->property("text").toString(), "OK");
    ASSERT_TRUE(screen->waitFor([&] { return ok->opacity() > 0 && ok->isVisible(); }));
    screen->settle(300);  // the dialog's entrance
    if (QString::fromLatin1(c.press) == "escape") {
        QTest::keyClick(screen->window(), Qt::Key_Escape);
    } else if (QString::fromLatin1(c.press) == "dialogScrim") {
        auto* scrim = screen->find<QQuickItem>("dialogScrim");
        ASSERT_TRUE(scrim);
        screen->click(scrim, QPointF(5, 5));
    } else {
        screen->click(screen->find<QQuickItem>(QString::fromLatin1(c.press)));
    }
    ASSERT_TRUE(settleUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, c.expected);
    EXPECT_EQ(nav().depth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfirmDialogTest,
                         ::testing::Values(DialogCase{"confirm", "confirmOk", true},
                                           DialogCase{"cancel", "confirmCancel", false},
                                           DialogCase{"scrim", "dialogScrim", std::nullopt},
                                           DialogCase{"escape", "escape", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigatorTest, SheetGivesItsContentsResultOrNoneFromTheScrim) {
    QPointer<QQuickItem> sheet;
    collect(nav().showSheet(QStringLiteral("TamrivelTest.TestPage"), {}, &sheet), &first);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(nav().kindOf(sheet), Navigator::Kind::Sheet);
    screen->settle(300);
    auto* panel = screen->find<QQuickItem>("sheetPanel");
    ASSERT_TRUE(panel);
    EXPECT_GT(panel->height(), 200);  // content plus the drag handle
    EXPECT_NEAR(panel->y() + panel->height(), screen->root()->height(), 0.5);  // at the bottom
    EXPECT_TRUE(nav().close(sheet, QStringLiteral("picked")));
    ASSERT_TRUE(settleUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, Result(QVariant(QStringLiteral("picked"))));

    collect(nav().showSheet(QStringLiteral("TamrivelTest.TestPage"), {}, &sheet), &second);
    screen->settle(300);
    screen->click(screen->find<QQuickItem>("sheetScrim"), QPointF(5, 5));
    ASSERT_TRUE(settleUntil([&] { return second.has_value(); }));
    EXPECT_FALSE(second->has_value());
}

TEST_F(NavigatorTest, SheetDraggedDownFarEnoughClosesWithoutResult) {
    QPointer<QQuickItem> sheet;
    collect(nav().showSheet(QStringLiteral("TamrivelTest.TestPage"), {}, &sheet), &first);
    screen->settle(300);
    auto* handle = screen->find<QQuickItem>("sheetHandle");
    ASSERT_TRUE(handle);
    screen->drag(handle, {16, 2}, {0, 30}, 6);  // a short pull springs back
    screen->settle(50);
    EXPECT_FALSE(first.has_value());
    EXPECT_EQ(nav().depth(), 1);
    screen->drag(handle, {16, 2}, {0, 150}, 10);
    ASSERT_TRUE(settleUntil([&] { return first.has_value(); }));
    EXPECT_FALSE(first->has_value());
}

TEST_F(NavigatorTest, DetachedHostEndsEveryWaitWithoutResult) {
    push("a", &ra);
    push("b", &rb);
    screen.reset();  // the root view goes away
    ASSERT_TRUE(tamrivel::test::Screen(QStringLiteral("import QtQuick\nItem {}")).waitFor(
        [&] { return ra.has_value() && rb.has_value(); }));
    EXPECT_FALSE(ra->has_value());
    EXPECT_FALSE(rb->has_value());
    EXPECT_EQ(nav().depth(), 0);
}

}  // namespace

#include "navigator_test.moc"
