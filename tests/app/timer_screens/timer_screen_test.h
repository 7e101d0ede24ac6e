#pragma once

// The fixture of the timer screens' tests: the manual clock, a fake session
// environment and fake timer data installed, English texts, the app's assets, and the
// screen under test (`load`), offscreen or in a window under Xvfb.

#include <QCoreApplication>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <memory>

#include "app/ui_infra/screen_test.h"
#include "fake_focus_environment.h"
#include "fake_timer_page_data.h"
#include "harness/test_env.h"
#include "l10n/texts.h"
#include "platform/clock/manual_clock.h"
#include "services/device/assets.h"
#include "utils/notice_host.h"

namespace tamrivel::focus::test {

class TimerScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        setAppAssetDir(tamrivel::test::buildDir() + QStringLiteral("/data/app_assets"));
        FocusEnvironment::setInstance(&env);
        TimerPageData::setInstance(&data);
        Texts::instance().setLanguageSetting(QStringLiteral("en"));
        NoticeHost::instance().clear();
    }
    void TearDown() override {
        screen.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        TimerPageData::setInstance(nullptr);
        FocusEnvironment::setInstance(nullptr);
        Clock::setInstance(nullptr);
        Texts::instance().setLanguageSetting(std::nullopt);
    }

    void load(const QString& qml, QSize size = {800, 600}) {
        screen = std::make_unique<tamrivel::test::Screen>(qml, size);
        screen->settle();
    }
    QQuickItem* item(const QString& name) const {
        auto* i = screen->find<QQuickItem>(name);
        EXPECT_TRUE(i) << name.toStdString();
        return i;
    }
    QString text(const QString& name) const {
        auto* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    bool shown(const QString& name) const {
        auto* i = item(name);
        return i && i->isVisible();
    }
    // Waits until the named item can be seen and what brought it has come in.
    void waitShown(const QString& name) {
        ASSERT_TRUE(screen->waitFor([&] {
            auto* i = screen->find<QQuickItem>(name);
            return i && tamrivel::test::visibleCentre(i).has_value();
        })) << name.toStdString();
        screen->settle(350);
    }
    // A pointer click at the visible centre of the named control.
    void click(const QString& name) { ASSERT_TRUE(screen->click(item(name))) << name.toStdString(); }

    ManualClock clock;
    FakeFocusEnvironment env;
    FakeTimerPageData data;
    std::unique_ptr<tamrivel::test::Screen> screen;
};

}  // namespace tamrivel::focus::test
