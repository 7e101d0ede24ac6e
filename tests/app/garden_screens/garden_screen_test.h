#pragma once

// The fixture of the garden screens' tests: the program's encrypted database emptied
// before each test, the effective user, the manual clock on a fixed local time (the
// program runs in Europe/Berlin), English texts, a fake focus environment, and the
// screen under test inside the navigator's host, offscreen or in a window under Xvfb.

#include <QCoreApplication>
#include <QDateTime>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QCoroTask>

#include "app/ui_infra/screen_test.h"
#include "db_support.h"
#include "fake_focus_environment.h"
#include "platform/clock/manual_clock.h"

namespace tamrivel::garden::test {

inline const QString kMe = QStringLiteral("u-me");

// Local time in the test's zone, as epoch milliseconds.
qint64 localMs(int y, int m, int d, int h = 12, int mi = 0);

// What a coroutine handed back, once it has: tests start the task, act with the
// pointer and the keyboard, and wait for `done`.
template <typename T>
struct Outcome {
    bool done = false;
    T value{};
};
template <typename T>
QCoro::Task<void> keep(QCoro::Task<T> task, Outcome<T>* out) {
    out->value = co_await std::move(task);
    out->done = true;
}

struct GardenRow {
    QString id;
    QString name;
    bool isDefault = false;
    int sortOrder = 0;
    QString iconKey = QStringLiteral("code");
    quint32 accent = 0xFF2F6B4F;
    int sessions = 0;
    int minutes = 0;
    int flowers = 0;
    qint64 createdAt = 1000;
};
struct FlowerRow {
    QString id;
    QString garden;
    QString title;
    std::optional<qint64> scheduled;
    bool done = false;
    int estimated = 1;
    int completed = 0;
    int sortOrder = 0;
    qint64 createdAt = 1000;
};
struct SessionRow {
    QString id;
    std::optional<QString> garden;
    std::optional<QString> flower;
    qint64 completedAt = 0;
    bool completed = true;
    int minutes = 25;
};

class GardenScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen: `qml` inside a NavigatorHost filling an 800 x 600 window.
    void load(const QString& inner = {}, QSize size = {800, 600});
    void setChinese(bool zh);
    void setNow(qint64 epochMs);

    void seed(const GardenRow& g);
    void seed(const FlowerRow& f);
    void seed(const SessionRow& s);

    QQuickItem* item(const QString& name) const;
    // The named item inside `within` (the first in its tree).
    QQuickItem* itemIn(QQuickItem* within, const QString& name) const;
    QString text(const QString& name) const;
    bool visible(const QString& name) const;
    // Waits until the named item can be seen and what brought it has come in.
    void waitShown(const QString& name);
    void waitGone(const QString& name);
    // Turns the wheel over the window until the named item is wholly in view (as a
    // person scrolls to a control below the fold).
    void scrollIntoView(const QString& name);
    // A pointer click at the visible centre of the named control.
    void click(const QString& name);
    void click(QQuickItem* control);
    // Typing into the focused field, key by key.
    void type(const QString& text);
    void key(Qt::Key k) { screen->key(k); }
    // A click on the scrim of the open sheet ("sheetScrim") or dialog ("dialogScrim"),
    // away from its panel.
    void clickOutside(const QString& scrim = QStringLiteral("sheetScrim"));

    tamrivel::ManualClock clock;
    focus::test::FakeFocusEnvironment env;
    std::unique_ptr<tamrivel::test::Screen> screen;
};

}  // namespace tamrivel::garden::test
