// The real program under Xvfb, used as a person uses it: every click and key goes
// through the X server (XTest) at the control's place on the screen. A garden is
// planted, a flower added to it, a session started from the flower's play button runs
// to its end at 300 times real time, and the bloom, the nectar and the session row are
// found in the encrypted file afterwards.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QThread>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

#include "app_e2e_support.h"
#include "devserver_process.h"
#include "harness/test_env.h"
#include "runner_e2e_support.h"

namespace tamrivel::test::app {
namespace {

QJsonObject cmd(const QString& name, QJsonObject args = {}) {
    args.insert(QStringLiteral("cmd"), name);
    return args;
}

bool shown(const QJsonObject& s) {
    return s.value("rootPlaced").toBool() && s.value("windowVisible").toBool() && s.value("shell").toBool();
}

// The mouse and the keyboard of the X display, through XTest.
class XInput {
public:
    XInput() {
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_c)) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        m_root = screens.data->root;
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        m_minKeycode = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map =
            xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count)), nullptr);
        if (!map) return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        m_perKeycode = map->keysyms_per_keycode;
        m_syms.assign(syms, syms + count * m_perKeycode);
        free(map);
        m_ok = true;
    }
    ~XInput() {
        if (m_c) xcb_disconnect(m_c);
    }
    bool ok() const { return m_ok; }

    void click(int x, int y) {
        fake(XCB_MOTION_NOTIFY, 0, x, y);
        QThread::msleep(30);
        fake(XCB_BUTTON_PRESS, 1);
        QThread::msleep(40);
        fake(XCB_BUTTON_RELEASE, 1);
    }
    void wheel(int x, int y, int notches) {
        fake(XCB_MOTION_NOTIFY, 0, x, y);
        for (int i = 0; i < std::abs(notches); ++i) {
            fake(XCB_BUTTON_PRESS, notches > 0 ? 4 : 5);
            fake(XCB_BUTTON_RELEASE, notches > 0 ? 4 : 5);
            QThread::msleep(30);
        }
    }
    // Lower-case letters and blanks, key by key.
    bool type(const QString& text) {
        for (const QChar ch : text) {
            const xcb_keycode_t code = keycodeOf(ch == u' ' ? 0x20 : ch.toLatin1());
            if (!code) return false;
            fake(XCB_KEY_PRESS, code);
            QThread::msleep(15);
            fake(XCB_KEY_RELEASE, code);
            QThread::msleep(15);
        }
        return true;
    }

private:
    xcb_keycode_t keycodeOf(xcb_keysym_t sym) const {
        for (size_t i = 0; i < m_syms.size(); i += size_t(m_perKeycode))
            if (m_syms[i] == sym) return xcb_keycode_t(m_minKeycode + i / size_t(m_perKeycode));
        return 0;
    }
    void fake(uint8_t type, uint8_t detail, int x = 0, int y = 0) {
        xcb_test_fake_input(m_c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? m_root : XCB_NONE,
                            int16_t(x), int16_t(y), 0);
        // A round trip: the server has acted on it before the next step.
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    std::vector<xcb_keysym_t> m_syms;
    int m_perKeycode = 1;
    int m_minKeycode = 8;
    bool m_ok = false;
};

class GardenAppE2e : public ::testing::Test {
protected:
    // Where the named control is on the screen, once it can be seen inside the window.
    std::optional<QPoint> placeOf(const QString& name) {
        const QJsonObject found = app->command(cmd("find", {{"name", name}}));
        if (!found.value("visible").toBool()) return std::nullopt;
        const QPoint at(found.value("screenX").toInt(), found.value("screenY").toInt());
        const runner::WindowInfo w = runner::windowInfo(app->winId());
        if (!QRect(w.x, w.y, w.width, w.height).contains(at)) return std::nullopt;
        return at;
    }
    // Clicks the control where it is until `done` holds (a click can land while the
    // screen still settles and be lost).
    bool clickUntil(const QString& name, const std::function<bool(const QJsonObject&)>& done) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::optional<QPoint> at;
            runner::waitUntil([&] { return (at = placeOf(name)).has_value(); }, 5000);
            if (!at) return false;
            input.click(at->x(), at->y());
            if (app->waitForState(done, 2500)) return true;
        }
        return false;
    }
    bool onTop(const QString& page) {
        return app->waitForState([&](const QJsonObject& s) { return s.value("topPage").toString() == page; }).has_value();
    }
    QString query(const QString& sql) { return queryDatabase(home.databasePath(), sql, home.configPath()); }

    DevServerProcess server;
    AppHome home{server.baseUrl()};
    XInput input;
    std::unique_ptr<AppProcess> app;
};

TEST_F(GardenAppE2e, APlantedGardensFlowerHarvestedFromItsPlayButtonIsStored) {
    ASSERT_TRUE(input.ok());
    app = std::make_unique<AppProcess>(home, std::map<std::string, std::string>{{"TAMRIVEL_TEST_TIME_SCALE", "300"}});
    ASSERT_TRUE(app->start());
    ASSERT_TRUE(app->waitForState(shown)) << app->standardError().toStdString();

    ASSERT_TRUE(clickUntil("sidebarItem1", [](const QJsonObject& s) { return s.value("selectedIndex").toInt() == 1; }));
    ASSERT_TRUE(clickUntil("plantGardenButton",
                           [](const QJsonObject& s) { return s.value("topPage").toString() == "plantGardenPage"; }));
    // The name field has the keyboard as the form opens.
    ASSERT_TRUE(runner::waitUntil([&] { return placeOf("gardenNameField").has_value(); }));
    ASSERT_TRUE(input.type("reading room"));
    ASSERT_TRUE(runner::waitUntil([&] {
        return app->command(cmd("find", {{"name", "previewName"}})).value("text").toString() == "reading room";
    }));
    // Save lies below the fold of an 800 x 600 window: the wheel brings it up.
    const auto form = placeOf("plantGardenScroller");
    ASSERT_TRUE(form);
    for (int turn = 0; turn < 20 && !placeOf("gardenSaveButton"); ++turn) input.wheel(form->x(), form->y(), -2);
    ASSERT_TRUE(clickUntil("gardenSaveButton", [](const QJsonObject& s) { return s.value("navigatorDepth").toInt() == 0; }));

    QString gardenId;
    ASSERT_TRUE(runner::waitUntil([&] {
        gardenId = query("SELECT id FROM gardens WHERE name = 'reading room'");
        return !gardenId.isEmpty() && !gardenId.startsWith("error");
    })) << gardenId.toStdString();
    ASSERT_TRUE(clickUntil("gardenCard_" + gardenId,
                           [](const QJsonObject& s) { return s.value("topPage").toString() == "gardenDetailPage"; }));
    ASSERT_TRUE(clickUntil("addFlowerButton",
                           [](const QJsonObject& s) { return s.value("topPage").toString() == "flowerEditPage"; }));
    ASSERT_TRUE(runner::waitUntil([&] { return placeOf("flowerTitleField").has_value(); }));
    ASSERT_TRUE(input.type("chapter one"));
    ASSERT_TRUE(clickUntil("flowerSaveButton",
                           [](const QJsonObject& s) { return s.value("topPage").toString() == "gardenDetailPage"; }));

    // Its play button: the session runs for the flower and its garden.
    ASSERT_TRUE(clickUntil("flowerPlay",
                           [](const QJsonObject& s) { return s.value("topPage").toString() == "focusSessionPage"; }));
    ASSERT_TRUE(app->waitForState(
        [&](const QJsonObject&) {
            return app->command(cmd("find", {{"name", "focusSession"}, {"property", "awaitingBreak"}}))
                .value("value")
                .toBool();
        },
        60000))
        << QJsonDocument(app->state()).toJson().toStdString();
    QDir().mkpath(buildDir() + "/artifacts");
    app->command(cmd("screenshot", {{"path", buildDir() + "/artifacts/garden_app_session_done.png"}}));
    app->terminate();
    ASSERT_EQ(app->waitForExit(), 0);

    const QString flower = query("SELECT id, completed_pomodoros, is_completed FROM flowers WHERE title = 'chapter one'");
    const QStringList f = flower.split('\t');
    ASSERT_EQ(f.size(), 3) << flower.toStdString();
    EXPECT_EQ(f[1], "1");  // its bloom
    EXPECT_EQ(f[2], "1");  // an estimate of one: done
    EXPECT_EQ(query("SELECT sessions, nectar_minutes, flowers FROM gardens WHERE id = '" + gardenId + "'"), "1\t25\t1");
    EXPECT_EQ(query("SELECT garden_id, flower_id, duration_minutes, is_completed FROM focus_sessions"),
              gardenId + "\t" + f[0] + "\t25\t1");
}

}  // namespace
}  // namespace tamrivel::test::app
