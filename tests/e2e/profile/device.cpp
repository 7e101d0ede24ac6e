#include "device.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>

#include "runner_e2e_support.h"

namespace tamrivel::test::app {

Device::Device(const QString& serverUrl) : m_home(serverUrl) {}

bool Device::start(std::map<std::string, std::string> extraEnv) {
    m_app = std::make_unique<AppProcess>(m_home, std::move(extraEnv));
    return m_app->start() && m_app->waitForState(shellShown, 30000).has_value();
}

bool Device::stop() {
    m_app->terminate();
    return m_app->waitForExit() == 0;
}

bool Device::moveTo(QPoint at) {
    const QString id = m_app->winId();
    if (id.isEmpty()) return false;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const uint32_t values[] = {uint32_t(at.x()), uint32_t(at.y()), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, id.toUInt(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    // Qt has heard of the move once the controls report places inside the new frame.
    return runner::waitUntil([&] {
        const runner::WindowInfo w = runner::windowInfo(id);
        return w.exists && w.x == at.x() && w.y == at.y();
    });
}

bool Device::waitState(const std::function<bool(const QJsonObject&)>& check, int timeoutMs) {
    return m_app->waitForState(check, timeoutMs).has_value();
}

bool Device::waitFor(const std::function<bool()>& check, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (check()) return true;
        if (!m_app->running()) return false;
        QThread::msleep(50);
    }
    return false;
}

QJsonObject Device::find(const QString& name) {
    return m_app->command({{QStringLiteral("cmd"), QStringLiteral("find")}, {QStringLiteral("name"), name}});
}

bool Device::press(const QString& name, const QString& scroller) {
    QJsonObject found;
    // A control can still be coming in (a page or a dialog fading or sliding in): wait
    // for it; one that stays out of sight lies below the fold.
    if (!waitFor([&] { return (found = find(name)).value(QStringLiteral("visible")).toBool(); }, 10000)) return false;
    waitFor([&] { return (found = find(name)).value(QStringLiteral("inSight")).toBool(); }, 1500);
    for (int turn = 0; turn < 40 && !found.value(QStringLiteral("inSight")).toBool(); ++turn) {
        const QJsonObject area = find(scroller);
        if (!area.value(QStringLiteral("visible")).toBool()) return false;
        const QPoint over(area.value(QStringLiteral("screenX")).toInt(), area.value(QStringLiteral("screenY")).toInt());
        m_pointer.wheel(over, found.value(QStringLiteral("itemScreenY")).toInt() > over.y());
        QThread::msleep(120);
        found = find(name);
    }
    // A page scrolled by the wheel may still be moving: click where the control has come to rest.
    const auto place = [](const QJsonObject& f) {
        return QPoint(f.value(QStringLiteral("screenX")).toInt(), f.value(QStringLiteral("screenY")).toInt());
    };
    for (int look = 0; look < 25; ++look) {
        QThread::msleep(80);
        const QJsonObject again = find(name);
        const bool resting = place(again) == place(found);
        found = again;
        if (resting) break;
    }
    if (!found.value(QStringLiteral("inSight")).toBool() || !found.value(QStringLiteral("enabled")).toBool()) return false;
    m_pointer.click(place(found));
    return true;
}

bool Device::pressUntil(const QString& name, const std::function<bool()>& done, const QString& scroller) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (!press(name, scroller)) return done();
        if (waitFor(done, 2500)) return true;
    }
    return false;
}

bool Device::pressFor(const QString& name, const QString& shown, const QString& scroller) {
    return pressUntil(name, [&] { return shows(shown); }, scroller);
}

bool Device::type(const QString& field, const QString& text, const QString& scroller) {
    if (!press(field, scroller)) return false;
    if (!waitFor([&] { return property(field, QStringLiteral("activeFocus")).toBool(); }, 5000)) return false;
    if (!m_app->command({{QStringLiteral("cmd"), QStringLiteral("type")}, {QStringLiteral("text"), text}})
             .value(QStringLiteral("ok"))
             .toBool())
        return false;
    return waitFor([&] { return find(field).value(QStringLiteral("text")).toString() == text; }, 5000);
}

bool Device::selectTab(int index) {
    return pressUntil(QStringLiteral("sidebarItem%1").arg(index),
                      [&] { return state().value(QStringLiteral("selectedIndex")).toInt() == index; });
}

QString Device::sql(const QString& statement) { return queryDatabase(m_home.databasePath(), statement, m_home.configPath()); }

bool registerThroughProfile(Device& device, const QString& name, const QString& email, const QString& password) {
    if (!device.selectTab(3) || !device.pressFor(QStringLiteral("profileSignInButton"), QStringLiteral("loginEmailField")))
        return false;
    if (!device.pressFor(QStringLiteral("loginRegister"), QStringLiteral("registerNameField"), QStringLiteral("authScroller")))
        return false;
    QThread::msleep(400);  // it has come in
    if (!device.type(QStringLiteral("registerNameField"), name) || !device.type(QStringLiteral("registerEmailField"), email) ||
        !device.type(QStringLiteral("registerPasswordField"), password) ||
        !device.type(QStringLiteral("registerConfirmField"), password))
        return false;
    if (!device.press(QStringLiteral("authSubmit"), QStringLiteral("authScroller"))) return false;
    return device.waitState([](const QJsonObject& s) {
        return s.value(QStringLiteral("hasAccount")).toBool() && s.value(QStringLiteral("navigatorDepth")).toInt() == 0;
    });
}

bool signInThroughProfile(Device& device, const QString& email, const QString& password) {
    if (!device.selectTab(3) || !device.pressFor(QStringLiteral("profileSignInButton"), QStringLiteral("loginEmailField")))
        return false;
    QThread::msleep(400);
    if (!device.type(QStringLiteral("loginEmailField"), email) || !device.type(QStringLiteral("loginPasswordField"), password))
        return false;
    if (!device.press(QStringLiteral("authSubmit"), QStringLiteral("authScroller"))) return false;
    return device.waitState([](const QJsonObject& s) {
        return s.value(QStringLiteral("hasAccount")).toBool() && s.value(QStringLiteral("navigatorDepth")).toInt() == 0;
    });
}

bool turnSyncOnThroughProfile(Device& device) {
    if (!device.selectTab(3)) return false;
    // The tab is built anew for the account: its sync row is there once signed in.
    if (!device.waitFor([&] { return device.shows(QStringLiteral("dataSyncRowSwitch")); })) return false;
    QThread::msleep(300);
    if (!device.pressFor(QStringLiteral("dataSyncRowSwitch"), QStringLiteral("confirmOk")) ||
        !device.pressUntil(QStringLiteral("confirmOk"), [&] { return !device.shows(QStringLiteral("confirmDialog")); }))
        return false;
    // Synced: connected, the first download complete.
    return device.waitState([](const QJsonObject& s) {
        return s.value(QStringLiteral("syncEnabled")).toBool() && s.value(QStringLiteral("syncState")).toInt() == 3;
    }, 30000);
}

bool deleteAccountThroughProfile(Device& device) {
    if (!device.selectTab(3) || !device.pressFor(QStringLiteral("deleteAccountRow"), QStringLiteral("confirmOk")) ||
        !device.pressFor(QStringLiteral("confirmOk"), QStringLiteral("deleteConfirmField")))
        return false;
    if (!device.waitFor([&] { return device.property(QStringLiteral("deleteConfirmField"), QStringLiteral("activeFocus")).toBool(); }))
        return false;
    if (!device.app().command({{QStringLiteral("cmd"), QStringLiteral("type")}, {QStringLiteral("text"), QStringLiteral("DELETE")}})
             .value(QStringLiteral("ok"))
             .toBool())
        return false;
    if (!device.press(QStringLiteral("deleteConfirmDelete"))) return false;
    return device.waitState([](const QJsonObject& s) { return !s.value(QStringLiteral("hasAccount")).toBool(); }, 30000);
}

}  // namespace tamrivel::test::app
