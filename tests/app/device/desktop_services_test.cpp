// The desktop classes under the device services: the screen wake lock and the file
// manager reveal against fake services on a private session bus, window control
// (close prevention, states, the ready-to-show step), and the Qt Multimedia player on a
// real sound file.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusError>
#include <QFileInfo>
#include <QGuiApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include "harness/run_task.h"
#include "harness/test_env.h"
#include "platform/desktop/audio.h"
#include "platform/desktop/share.h"
#include "platform/desktop/wake_lock.h"
#include "platform/desktop/window_control.h"
#include "private_bus.h"
#include "services/device/wake_lock_service.h"
#include "services/device/window_service.h"

using namespace tamrivel;

namespace {

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
    uint nextCookie = 7;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        calls << QStringLiteral("Inhibit(%1,%2)").arg(application, reason.isEmpty() ? "-" : "reason");
        return nextCookie++;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit(%1)").arg(cookie); }
};

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        shown << uris;
    }
};

class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus.ok()) << "no private dbus-daemon";
        server = bus.connect(QStringLiteral("server"));
        client = bus.connect(QStringLiteral("client"));
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(client.isConnected());
    }
    void TearDown() override { WakeLockService::setInhibitor(nullptr); }

    bool until(const std::function<bool()>& f) { return QTest::qWaitFor(f, 3000); }

    test::PrivateBus bus;
    QDBusConnection server{QString()};
    QDBusConnection client{QString()};
};

TEST_F(DesktopServicesTest, WakeLockInhibitsOnceForAllOwnersAndGivesTheCookieBackAfterTheLast) {
    FakeScreenSaver saver;
    ASSERT_TRUE(server.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService("org.freedesktop.ScreenSaver"));
    auto inhibitor = WakeLockService::desktopInhibitor(client);
    auto* raw = inhibitor.get();
    WakeLockService::setInhibitor(std::move(inhibitor));

    QObject focus, brk;
    WakeLockService::acquire(&focus);
    WakeLockService::acquire(&brk);
    WakeLockService::acquire(&focus);  // the same owner again counts once
    ASSERT_TRUE(until([&] { return raw->cookie().has_value(); }));
    EXPECT_EQ(saver.calls, QStringList{"Inhibit(tamrivel,reason)"});

    WakeLockService::release(&focus);
    QTest::qWait(100);
    EXPECT_EQ(saver.calls.size(), 1);
    EXPECT_TRUE(WakeLockService::isHeld());

    WakeLockService::release(&brk);
    ASSERT_TRUE(until([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls.at(1), "UnInhibit(7)");
    WakeLockService::release(&brk);  // holds nothing: nothing is sent
    QTest::qWait(100);
    EXPECT_EQ(saver.calls.size(), 2);
    EXPECT_FALSE(WakeLockService::isHeld());
}

TEST_F(DesktopServicesTest, WakeLockReleasedBeforeTheAnswerStillGivesTheCookieBack) {
    FakeScreenSaver saver;
    ASSERT_TRUE(server.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService("org.freedesktop.ScreenSaver"));
    WakeLockService::setInhibitor(WakeLockService::desktopInhibitor(client));
    {
        QObject owner;
        WakeLockService::acquire(&owner);
    }  // destroyed without a release: lets go too
    EXPECT_FALSE(WakeLockService::isHeld());
    ASSERT_TRUE(until([&] { return saver.calls.size() == 2; }));
    EXPECT_EQ(saver.calls, (QStringList{"Inhibit(tamrivel,reason)", "UnInhibit(7)"}));
}

TEST_F(DesktopServicesTest, WakeLockWithoutAScreenSaverReportsAndGoesOn) {
    const auto inhibitor = WakeLockService::desktopInhibitor(client);
    QSignalSpy failed(inhibitor.get(), &desktop::ScreenInhibitor::failed);
    inhibitor->setInhibited(true);
    ASSERT_TRUE(until([&] { return failed.count() == 1; }));
    EXPECT_FALSE(inhibitor->cookie().has_value());
}

TEST_F(DesktopServicesTest, ShareCopiesToTheClipboardAndRevealsInTheFileManager) {
    FakeFileManager manager;
    ASSERT_TRUE(server.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService("org.freedesktop.FileManager1"));
    desktop::DesktopShareTarget share(client);
    QSignalSpy failed(&share, &desktop::ShareTarget::failed);
    const QByteArray png("\x89PNG\r\n\x1a\n-fake", 13);
    EXPECT_TRUE(share.shareFile("/tmp/report.png", png, "image/png"));
    ASSERT_TRUE(until([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown, QStringList{"file:///tmp/report.png"});
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data("image/png"), png);
    EXPECT_EQ(failed.count(), 0);
}

TEST(WindowControl, PreventedCloseEmitsTheRequestAndKeepsTheWindow) {
    QWindow window;
    window.resize(200, 100);
    desktop::WindowControl control(&window);
    QSignalSpy requested(&control, &desktop::WindowControl::closeRequested);
    QSignalSpy exposed(&control, &desktop::WindowControl::firstExposed);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(control.hasBeenExposed());
    EXPECT_EQ(exposed.count(), 1);

    control.setPreventClose(true);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(requested.count(), 1);
    EXPECT_TRUE(window.isVisible());

    control.setPreventClose(false);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST(WindowControl, CentresOnTheScreenAndTogglesFullScreen) {
    QWindow window;
    window.resize(200, 100);
    desktop::WindowControl control(&window);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    control.centerOnScreenUnderPointer();
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().center(), area.center());
    EXPECT_FALSE(control.isFullScreen());
    control.setFullScreen(true);
    EXPECT_TRUE(control.isFullScreen());
    control.setFullScreen(false);
    EXPECT_FALSE(control.isFullScreen());
    control.hide();
    EXPECT_FALSE(control.isVisible());
    control.focus();  // shows it again
    EXPECT_TRUE(control.isVisible());
}

TEST(WindowControl, FocusUnminimisesAndLeavingFullScreenIsReportedOnce) {
    QWindow window;
    window.resize(200, 100);
    desktop::WindowControl control(&window);
    QSignalSpy left(&control, &desktop::WindowControl::leftFullScreen);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    window.setWindowStates(Qt::WindowMinimized | Qt::WindowMaximized);
    control.focus();
    EXPECT_EQ(window.windowStates(), Qt::WindowMaximized);
    EXPECT_TRUE(control.isVisible());
    window.setWindowStates(Qt::WindowNoState);

    control.setFullScreen(true);
    control.leaveFullScreen();  // not full screen any more: nothing more
    control.leaveFullScreen();
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(control.isFullScreen());

    // A full-screen window hidden and shown again comes back full screen, unreported.
    control.setFullScreen(true);
    control.hide();
    control.showAndActivate();
    EXPECT_TRUE(control.isFullScreen());
    EXPECT_EQ(left.count(), 1);
}

TEST(WindowControl, TheReadyToShowStepLeavesEveryStateCentresAndThenShowsWithClosePrevented) {
    const Qt::WindowStates starts[] = {Qt::WindowFullScreen, Qt::WindowMaximized, Qt::WindowMinimized,
                                       Qt::WindowMinimized | Qt::WindowMaximized};
    for (const Qt::WindowStates start : starts) {
        SCOPED_TRACE(static_cast<int>(start));
        QWindow window;
        window.resize(200, 100);
        window.setPosition(10, 10);
        window.create();
        window.setWindowStates(start);

        // The window control's own part shows nothing.
        desktop::WindowControl control(&window);
        test::runTask(control.waitUntilReadyToShow());
        EXPECT_EQ(window.windowStates(), Qt::WindowNoState);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.frameGeometry().center(), window.screen()->availableGeometry().center());
        control.attach(nullptr);

        // The app's step then turns close prevention on, shows and focuses.
        window.setWindowStates(start);
        WindowService::setWindow(&window);
        test::runTask(WindowService::readyToShow());
        EXPECT_TRUE(WindowService::control().preventClose());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowStates() & ~Qt::WindowActive, Qt::WindowNoState);
        WindowService::control().setPreventClose(false);
        WindowService::setWindow(nullptr);
    }
}

TEST(MediaAudioPlayer, AcceptsTheSoundFilesAndReportsAMissingOne) {
    const QString bell = test::buildDir() + "/data/app_assets/assets/audios/bell.mp3";
    ASSERT_TRUE(QFileInfo::exists(bell));
    desktop::MediaAudioPlayer player;
    QSignalSpy failed(&player, &desktop::AudioPlayer::failed);
    player.setLooping(true);
    EXPECT_TRUE(player.looping());
    player.play(bell);
    // The FFmpeg backend decodes the MP3 (with or without an audio device).
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.durationMs() > 2000; }, 5000)) << player.durationMs();
    player.stop();
    player.play(test::buildDir() + "/no-such-sound.mp3");
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() > 0; }, 5000));
}

}  // namespace

#include "desktop_services_test.moc"
