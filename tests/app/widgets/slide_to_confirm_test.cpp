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

// Gesture sequences on the knob's logic. Every release short of the end puts the drag
// back in its start state, so what follows behaves as on a fresh control.
struct Step {
    enum Kind { Start, Move, End, Cancel } kind;
    qreal dx = 0;
};

struct KnobCase {
    const char* name;
    std::vector<Step> steps;
    bool confirms;
};

class KnobLogic : public ::testing::TestWithParam<KnobCase> {};

TEST_P(KnobLogic, ConfirmsOnlyAtTheEndAndStartsAfreshAfterEveryOtherRelease) {
    const KnobCase& c = GetParam();
    SlideToConfirmState s;
    s.setTrackWidth(240);  // end 188
    QSignalSpy confirmed(&s, &SlideToConfirmState::confirmed);
    for (const Step& step : c.steps) {
        switch (step.kind) {
        case Step::Start: s.dragStart(); break;
        case Step::Move: s.dragUpdate(step.dx); break;
        case Step::End: s.dragEnd(); break;
        case Step::Cancel: s.dragCancel(); break;
        }
        if ((step.kind == Step::End || step.kind == Step::Cancel) && !s.isConfirmed()) {
            // Back at the start: not dragging, the knob at the inset.
            EXPECT_FALSE(s.dragging());
            EXPECT_EQ(s.dragX(), 6);
            EXPECT_EQ(s.knobX(), 6);
        }
    }
    EXPECT_EQ(s.isConfirmed(), c.confirms);
    EXPECT_EQ(confirmed.count(), c.confirms ? 1 : 0);
    EXPECT_EQ(s.knobX(), c.confirms ? 188 : 6);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, KnobLogic,
    ::testing::Values(
        KnobCase{"confirm", {{Step::Start}, {Step::Move, 100}, {Step::Move, 82}, {Step::End}}, true},
        KnobCase{"shortReleaseThenConfirm",
                 {{Step::Start}, {Step::Move, 120}, {Step::End}, {Step::Start}, {Step::Move, 182}, {Step::End}}, true},
        KnobCase{"twoShortReleasesThenConfirm",
                 {{Step::Start}, {Step::Move, 150}, {Step::End}, {Step::Start}, {Step::Move, 40}, {Step::Cancel},
                  {Step::Start}, {Step::Move, 90}, {Step::Move, 92}, {Step::End}},
                 true},
        KnobCase{"shortReleaseThenShortAgain",
                 {{Step::Start}, {Step::Move, 120}, {Step::End}, {Step::Start}, {Step::Move, 120}, {Step::End}}, false},
        KnobCase{"releasePastTheEnd", {{Step::Start}, {Step::Move, 400}, {Step::End}}, true},
        KnobCase{"pastTheEndAndBack", {{Step::Start}, {Step::Move, 400}, {Step::Move, -30}, {Step::End}}, false},
        KnobCase{"tap", {{Step::Start}, {Step::End}}, false},
        KnobCase{"tapThenConfirm", {{Step::Start}, {Step::End}, {Step::Start}, {Step::Move, 182}, {Step::End}}, true},
        KnobCase{"cancelHeldAtTheEnd", {{Step::Start}, {Step::Move, 182}, {Step::Cancel}}, true}),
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

TEST_F(SlideScreen, ADragAfterAShortReleaseConfirmsAlsoInFewLargeMoves) {
    screen->drag(knob, {23, 23}, {120, 0}, 12);
    EXPECT_EQ(confirms(), 0);
    EXPECT_TRUE(screen->waitFor([&] { return knob->x() == 7; }));
    // The same full slide in two moves, as a quick hand gives it.
    screen->drag(knob, {23, 23}, {220, 0}, 2);
    EXPECT_EQ(confirms(), 1);
    EXPECT_TRUE(slide->property("isConfirmed").toBool());
}

TEST_F(SlideScreen, EnterOnTheFocusedControlConfirms) {
    slide->forceActiveFocus(Qt::TabFocusReason);
    screen->key(Qt::Key_Return);
    EXPECT_EQ(confirms(), 1);
    screen->key(Qt::Key_Return);
    EXPECT_EQ(confirms(), 1);
}

}  // namespace
