#pragma once

// One instance of the real program under Xvfb with its own data folder, driven as a
// person drives it: pointer clicks through the X server at a control's visible centre
// (the wheel brings it into sight first), keys to the focused field. Two of them can
// stand side by side on one screen (moveTo) and share an account through the stand-in
// server. Used by the end-to-end tests and by the two-device benchmark.

#include <QJsonObject>
#include <QJsonValue>
#include <QPoint>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app_e2e_support.h"
#include "x_pointer.h"

namespace tamrivel::test::app {

class Device {
public:
    explicit Device(const QString& serverUrl);

    AppHome& home() { return m_home; }
    AppProcess& app() { return *m_app; }

    // Starts the program (after an earlier run ended); true once its shell is shown.
    bool start(std::map<std::string, std::string> extraEnv = {});
    // Ends it as the desktop does (SIGTERM); true on exit code 0.
    bool stop();
    // Moves the window's top-left corner to `at` on the screen.
    bool moveTo(QPoint at);

    QJsonObject state() { return m_app->state(); }
    bool waitState(const std::function<bool(const QJsonObject&)>& check, int timeoutMs = 20000);
    // Polls `check` until it holds, while the program runs.
    bool waitFor(const std::function<bool()>& check, int timeoutMs = 20000);
    QJsonObject find(const QString& name);
    bool shows(const QString& name) { return find(name).value(QStringLiteral("visible")).toBool(); }
    QJsonValue property(const QString& name, const QString& property) { return m_app->property(name, property); }

    // Scrolls `scroller` with the wheel until the named control is in sight, then
    // clicks it; false when it cannot be seen or is disabled.
    bool press(const QString& name, const QString& scroller = QStringLiteral("profileScroller"));
    // Presses until `done` holds: a click that lands while the screen is still settling
    // (a page or dialog coming in, a busy machine) can be lost.
    bool pressUntil(const QString& name, const std::function<bool()>& done,
                    const QString& scroller = QStringLiteral("profileScroller"));
    // Until the control of that name shows.
    bool pressFor(const QString& name, const QString& shown,
                  const QString& scroller = QStringLiteral("profileScroller"));
    // Clicks the field, waits for its focus and types into it.
    bool type(const QString& field, const QString& text, const QString& scroller = QStringLiteral("authScroller"));
    // A sidebar tab (0 timer, 1 garden, 2 storage, 3 profile).
    bool selectTab(int index);

    // SQL on the program's encrypted database (through tamrivel-db).
    QString sql(const QString& statement);

private:
    AppHome m_home;
    std::unique_ptr<AppProcess> m_app;
    XPointer m_pointer;
};

// The Profile tab's ways in: registration through the sign-in page's link (the stand-in
// gives a session at once), sign-in with a password, the data-sync switch and its
// dialog, and account deletion through its row and both dialogs.
bool registerThroughProfile(Device& device, const QString& name, const QString& email, const QString& password);
bool signInThroughProfile(Device& device, const QString& email, const QString& password);
bool turnSyncOnThroughProfile(Device& device);
bool deleteAccountThroughProfile(Device& device);

}  // namespace tamrivel::test::app
