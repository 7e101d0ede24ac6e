// Slide to confirm: the knob's travel and settle rule on the state, then real drags
// on the control offscreen.
#include <QSignalSpy>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/ui_infra/screen_test.h"
#include "widgets/slide_to_confirm_state.h"

using namespace tamrivel;

namespace {

struct SettleCase {
    const char* name;
    qreal trackWidth;
    qreal drag;  // total horizontal movement
    bool confirms;
};

class SlideSettle : public ::testing::TestWithParam<SettleCase> {};

TEST_P(SlideSettle, ConfirmsWithinOnePixelOfTheEnd) {
    const SettleCase& c = GetParam();
    SlideToConfirmState s;
    s.setTrackWidth(c.trackWidth);  // knob 46, inset 6
    QSignalSpy confirmed(&s, &SlideToConfirmState::confirmed);
    s.dragStart();
    EXPECT_EQ(s.dragX(), 6);
    s.dragUpdate(c.drag);
    s.dragEnd();
    EXPECT_EQ(s.isConfirmed(), c.confirms);
    EXPECT_EQ(confirmed.count(), c.confirms ? 1 : 0);
    EXPECT_EQ(s.knobX(), c.confirms ? s.endPosition() : 6);  // else glides back
}

// Track 240 (inside the border): travel 240 - 58 = 182, end 188.
INSTANTIATE_TEST_SUITE_P(Cases, SlideSettle,
                         ::testing::Values(SettleCase{"toTheEnd", 240, 182, true},
                                           SettleCase{"beyondTheEnd", 240, 500, true},
                                           SettleCase{"onePixelShort", 240, 181, true},
                                           SettleCase{"justMoreThanOnePixelShort", 240, 180.99, false},
                                           SettleCase{"halfWay", 240, 91, false},
                                           SettleCase{"backwards", 240, -50, false},
                                           SettleCase{"narrowTrackAnyDrag", 40, 0, true},
                                           SettleCase{"exactlyTheMinimumTrack", 59, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SlideToConfirmState, TravelAndTheConfirmedState) {
    SlideToConfirmState s;
    s.setTrackWidth(240);
    EXPECT_EQ(s.maxTravel(), 182);
    s.setTrackWidth(10);
    EXPECT_EQ(s.maxTravel(), 1);
    s.setTrackWidth(240);
    s.dragStart();
    s.dragUpdate(100);
    EXPECT_EQ(s.knobX(), 106);
    s.dragUpdate(-500);
    EXPECT_EQ(s.knobX(), 6);  // clamped to the start
    s.dragUpdate(1000);
    s.dragCancel();  // an interrupted drag held at the end confirms
    ASSERT_TRUE(s.isConfirmed());
    QSignalSpy confirmed(&s, &SlideToConfirmState::confirmed);
    s.dragStart();
    s.dragUpdate(-100);
    s.dragEnd();
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_EQ(s.knobX(), 188);
}

class SlideScreen : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_unique<test::Screen>(QStringLiteral(
            "import QtQuick\nimport Tamrivel\nItem { property int confirms: 0\n"
            "  SlideToConfirm { objectName: 'slide'; x: 20; y: 20; width: 240; height: 56;"
            "  label: 'Slide to Exit'; onConfirmed: parent.confirms += 1 } }"));
        root = screen->root();
        slide = screen->find<QQuickItem>("slide");
        knob = screen->find<QQuickItem>("slideKnob");
        ASSERT_TRUE(slide && knob);
    }
    int confirms() const { return root->property("confirms").toInt(); }
    std::unique_ptr<test::Screen> screen;
    QQuickItem* root = nullptr;
    QQuickItem* slide = nullptr;
    QQuickItem* knob = nullptr;
};

TEST_F(SlideScreen, DraggingTheKnobToTheEndConfirmsOnce) {
    EXPECT_EQ(knob->x(), 1 + 6);
    EXPECT_EQ(knob->y(), 1 + 4);
    auto* icon = screen->find<QQuickItem>("slideKnobIcon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->property("name").toString(), "power");
    EXPECT_EQ(screen->find<QQuickItem>("slideLabel")->property("text").toString(), "Slide to Exit");

    screen->drag(knob, {23, 23}, {260, 0}, 20);
    EXPECT_EQ(confirms(), 1);
    EXPECT_TRUE(slide->property("isConfirmed").toBool());
    EXPECT_EQ(icon->property("name").toString(), "check");
    EXPECT_TRUE(screen->waitFor([&] { return knob->x() == 1 + 188; }));

    screen->drag(knob, {23, 23}, {-200, 0}, 20);  // ignored from now on
    screen->settle(300);
    EXPECT_EQ(confirms(), 1);
    EXPECT_EQ(knob->x(), 1 + 188);
}

TEST_F(SlideScreen, AShortDragGlidesBackAndADragFromTheRightEndStartsAtTheInset) {
    screen->drag(knob, {23, 23}, {100, 0}, 10);
    EXPECT_EQ(confirms(), 0);
    EXPECT_TRUE(screen->waitFor([&] { return knob->x() == 7; }));

    // From near the right end: the knob does not jump to the pointer.
    auto* track = screen->find<QQuickItem>("slideTrack");
    screen->drag(track, {230, 28}, {30, 0}, 10, /*release=*/false);
    EXPECT_LE(knob->x(), 7 + 30 + 1);
    screen->release(track, {260, 28});
    EXPECT_EQ(confirms(), 0);

    // A tap does nothing.
    screen->click(track, QPointF(200, 28));
    EXPECT_EQ(confirms(), 0);
}

}  // namespace
