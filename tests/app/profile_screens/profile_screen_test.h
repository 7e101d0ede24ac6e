#pragma once

// The fixture of the Profile tab's tests: the account screens' program (its own
// account service, user store, analytics and encrypted database against the real
// stand-in server, one manual clock) with the sync service wired as the start
// sequence wires it, the settings stores loaded, the theme and the language following
// their stores, and launch at login set up for a program path. The screen is the app
// shell inside the navigator's host with the snack bar, as the root view holds them,
// on the Profile tab.

#include <QQuickItem>
#include <QSize>
#include <QString>

#include "account_screen_test.h"

namespace tamrivel::profile::test {

class ProfileScreenTest : public account::test::AccountScreenTest {
public:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The app shell, its Profile tab selected with the pointer.
    void loadShell(QSize size = {1000, 900});
    // A click on the sidebar's item of the tab.
    void selectTab(int index);
    // Brings the named control into sight with the wheel over the profile page, then
    // clicks it.
    void press(const QString& name);
    void press(QQuickItem* control);
    // The switch of a switch row ("<row>Switch").
    QQuickItem* switchOf(const QString& row) const;
    bool switchOn(const QString& row) const;
    bool switchEnabled(const QString& row) const;
    // The switch row has read its value.
    bool rowLoaded(const QString& row) const;
    // A click on the scrim of the open dialog, away from it.
    void clickOutside();
    // Key presses carrying the characters (any script) to the focused item.
    void typeText(const QString& text);

    // An account registered on the server and signed in through the account service;
    // `name` empty: none is stored. Its e-mail.
    QString signInFresh(const QString& name = {});
    // The switch turned on through the service; waits for the first complete download.
    void turnSyncOn();
    bool syncStored() const;
    int syncState() const;

    // The stored settings row, or "<none>".
    QString setting(const QString& key);
    // Rows of `table` on the server that belong to `user`.
    int serverRows(const QString& table, const QString& user);
    // Makes the preferences file unwritable (a folder in its place) or puts it back.
    void breakPreferences(bool broken);
    // A trigger that fails every `event` ("INSERT", "DELETE") on the gardens table.
    void failGardens(const QString& event);

private:
    QString m_asidePreferences;
};

}  // namespace tamrivel::profile::test
