#pragma once

// The fixture of the Storage tab's and the weekly report's tests: the program's
// encrypted database emptied before each test, the effective user, one manual clock
// for the whole program on a local time in Europe/Berlin (set by the program itself,
// before anything reads the zone), English texts, its own folder for shared images,
// analytics recording into the real service's queue, and the screen under test
// inside the navigator's host (offscreen, or in a window under Xvfb).

#include <QDateTime>
#include <QQuickItem>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/ui_infra/screen_test.h"
#include "db_support.h"
#include "platform/clock/manual_clock.h"

namespace tamrivel::storage::test {

inline const QString kMe = QStringLiteral("u-me");
inline const QString kSite = QStringLiteral("https://tamrivel.example/");

// Local time in Europe/Berlin, as epoch milliseconds.
qint64 localMs(int y, int m, int d, int h = 12, int mi = 0);

struct SessionRow {
    QString id;
    std::optional<QString> garden;
    std::optional<QString> flower;
    qint64 completedAt = 0;
    int minutes = 25;
    bool completed = true;
};

class StorageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static tamrivel::ManualClock& clock();
    void setNow(qint64 epochMs);
    void setChinese(bool zh);

    void garden(const QString& id, const QString& name, bool isDefault = false, int sortOrder = 0);
    void flower(const QString& id, const QString& garden, const QString& title, qint64 createdAt = 1000);
    void session(const SessionRow& s);

    // The names of the analytics events recorded since this test began.
    QStringList loggedEvents() const;

    // A screen: `inner` inside a NavigatorHost filling the window.
    void load(const QString& inner, QSize size = {800, 600});
    QQuickItem* item(const QString& name) const;
    QString text(const QString& name) const;
    bool visible(const QString& name) const;
    void waitShown(const QString& name);
    void waitGone(const QString& name);
    void click(const QString& name);
    // Turns the wheel over the page until the named item is wholly in view.
    void scrollTo(const QString& name);
    // The named item inside the named owner (the first in its tree).
    QQuickItem* within(const QString& owner, const QString& name) const;

    QTemporaryDir shareHome;
    std::unique_ptr<tamrivel::test::Screen> screen;

private:
    qsizetype m_eventsBefore = 0;
};

// Spins the event loop until `condition` holds (at most 5 s); returns it.
bool waitUntil(const std::function<bool()>& condition);

}  // namespace tamrivel::storage::test
