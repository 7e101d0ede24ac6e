#pragma once

// The fixture of the account screens' tests: the program's own account service, user
// store, analytics and encrypted database, as the app wires them, against the real
// stand-in server on a free loopback port (or no backend at all), one manual clock for
// the whole program (the analytics sink keeps the clock it met first), English texts,
// a recording link opener, and the screens inside the navigator's host, offscreen or
// in a window under Xvfb.
//
// Which server the program talks to is chosen by TAMRIVEL_ACCOUNT_BACKEND: "plain" (the
// default), "confirming" (sign-ups wait for the e-mailed code) or "none" (no backend
// configured). ctest runs the program once per choice, each with its own test filter.

#include <QJsonArray>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QCoroTask>

#include "app/ui_infra/screen_test.h"
#include "devserver_process.h"
#include "platform/clock/manual_clock.h"

namespace tamrivel::account::test {

// What a coroutine handed back, once it has.
template <typename T>
struct Outcome {
    bool done = false;
    T value{};
    QString error;  // what it threw, if it did
};
template <typename T>
QCoro::Task<void> keep(QCoro::Task<T> task, Outcome<T>* out) {
    try {
        out->value = co_await std::move(task);
    } catch (const std::exception& e) {
        out->error = QString::fromUtf8(e.what());
    }
    out->done = true;
}

QString freshEmail();
// Distinctive: the log scan looks for it.
QString freshPassword();

class AccountScreenTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static tamrivel::test::DevServerProcess& server();
    static tamrivel::ManualClock& clock();
    // Links the recording opener was asked to open; whether it fails them.
    static QStringList& openedLinks();
    static bool& linksFail();

    // The screen: a navigator host filling a window tall enough for every form (the
    // wheel scrolls what is taller); then the sign-in page
    // through showLoginPage, whose result lands in `login`.
    void load(QSize size = {800, 960});
    void openLogin();
    void setChinese(bool zh);

    QQuickItem* item(const QString& name) const;
    // The item named `name` inside `within` (its first in the tree); null when none.
    QQuickItem* itemIn(QQuickItem* within, const QString& name) const;
    bool visible(const QString& name) const;
    // The "text" of the named item.
    QString text(const QString& name) const;
    void waitShown(const QString& name);
    void waitGone(const QString& name);
    void click(const QString& name);
    void click(QQuickItem* control);
    // Scrolls the page with the wheel until `target` can be seen.
    void reveal(QQuickItem* target);
    // Clicks the field, replaces its text by typing `text` key by key.
    void fill(const QString& field, const QString& text);
    void key(Qt::Key k) { screen->key(k); }
    // The error line under a field, or empty while it shows none.
    QString fieldError(const QString& field) const;
    // The banner's text, or empty while none shows.
    QString banner() const;
    // The notice on screen; takeNotices() empties the host, returning each in turn.
    QString noticeText() const;
    QStringList takeNotices();
    // The page's operation has ended (its submit button is no longer busy).
    void waitIdle();
    bool busy() const;
    QString topPageName() const;

    // Server-side helpers.
    QString registerOnServer(const QString& email, const QString& password, const QString& name = {});
    QString lastCode(const QString& email, const QString& kind = {});
    void fault(const QJsonObject& fault);
    int faultRemaining(const QString& path);
    // Analytics rows this device sent since the last call, as "name {params}".
    QStringList newEvents();

    // The local database: emptied, with the effective user's default garden.
    void resetData();
    int rowsOf(const QString& table, const QString& user);
    void seedGuestWork();
    // Makes every move of rows from one user id to another fail in the database.
    void failClaims(bool fail);

    QString deviceId() const;
    QString userId() const;
    bool signedIn() const;
    std::optional<QString> deferredClaim() const;

    std::unique_ptr<tamrivel::test::Screen> screen;
    Outcome<std::optional<bool>> login;

private:
    int m_seenEvents = 0;
};

}  // namespace tamrivel::account::test
