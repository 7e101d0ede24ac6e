// Deleting the account from the Profile tab, through its row and both dialogs, against
// the real stand-in server: what is deleted where, what becomes of sync, and the words
// of every outcome; and the answers that delete nothing.
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "harness/run_task.h"
#include "harness/spin.h"
#include "models/active_focus_session.h"
#include "profile_screen_test.h"
#include "services/active_focus_store.h"
#include "services/app_db.h"
#include "services/auth_service.h"
#include "services/garden_repository.h"
#include "services/sync_service.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel::profile::test {
namespace {

using tamrivel::test::runTask;
using tamrivel::test::spinFor;

const QStringList kSyncedTables{QStringLiteral("gardens"), QStringLiteral("flowers"), QStringLiteral("focus_sessions")};

class AccountDeletion : public ProfileScreenTest {
protected:
    // A signed-in account with sync on, a flower and a finished session, all uploaded.
    void setUpAccount() {
        signInFresh(QStringLiteral("Doomed"));
        account = userId();
        turnSyncOn();
        GardenRepository& repo = GardenRepository::instance();
        const QList<Garden> gardens = runTask(repo.getAllGardens());
        ASSERT_FALSE(gardens.isEmpty());
        Flower flower;
        flower.gardenId = gardens.first().id.value_or(QString());
        flower.title = QStringLiteral("last chapter");
        runTask(repo.insertFlower(flower));
        const QDateTime now = Clock::instance().now();
        runTask(repo.recordSession(now, 25, std::nullopt, gardens.first().id, now.addSecs(-1500)));
        ASSERT_TRUE(spinFor(15000, [&] {
            return serverRows("gardens", account) == 1 && serverRows("flowers", account) == 1 &&
                   serverRows("focus_sessions", account) == 1;
        })) << serverRows("gardens", account) << serverRows("flowers", account) << serverRows("focus_sessions", account);
        ActiveFocusSession saved;
        saved.startedAt = now;
        ActiveFocusStore::instance().save(saved);
    }
    int localRows() {
        int all = 0;
        for (const QString& table : kSyncedTables) all += rowsOf(table, account);
        return all;
    }
    int remoteRows() {
        int all = 0;
        for (const QString& table : kSyncedTables) all += serverRows(table, account);
        return all;
    }
    // Through the row and the warning, to the typed-word dialog.
    void openConfirmation() {
        press(QStringLiteral("deleteAccountRow"));
        waitShown(QStringLiteral("confirmDialog"));
        EXPECT_EQ(text("confirmTitle"), "Delete account?");
        EXPECT_EQ(text("confirmOk"), "Continue");
        click(QStringLiteral("confirmOk"));
        waitShown(QStringLiteral("deleteAccountConfirmDialog"));
    }
    void confirmWithWord() {
        openConfirmation();
        ASSERT_TRUE(screen->waitFor([&] { return item("deleteConfirmField")->hasActiveFocus(); }));
        typeText(QStringLiteral("DELETE"));
        click(QStringLiteral("deleteConfirmDelete"));
        waitGone(QStringLiteral("deleteAccountConfirmDialog"));
    }
    QString waitNotice() {
        EXPECT_TRUE(screen->waitFor([] { return NoticeHost::instance().visible(); }, 15000));
        return noticeText();
    }

    QString account;
};

TEST_F(AccountDeletion, EachOutcomeWithItsWordsItsSyncAndItsData) {
    const QString unconfirmed = QStringLiteral(
        " Account deletion could not be confirmed. Sync is staying off to protect your data; please check again later.");
    struct Case {
        const char* what;
        QJsonObject fault;  // on the deletion's request; empty: none
        QString notice;
        bool deleted;
    };
    const Case cases[] = {
        {"deleted", {}, QStringLiteral("Account deleted"), true},
        {"no delete_account function",
         {{"status", 404},
          {"body", QJsonObject{{"code", "PGRST202"},
                               {"message", "Could not find the function public.delete_account without parameters in "
                                           "the schema cache"},
                               {"details", QJsonValue()},
                               {"hint", QJsonValue()}}}},
         QStringLiteral("Account deletion isn't set up on the server yet (the delete_account function is missing).") +
             unconfirmed,
         false},
        {"refused with 403",
         {{"status", 403},
          {"body", QJsonObject{{"code", "42501"}, {"message", "permission denied for function delete_account"}}}},
         QStringLiteral("The server refused the deletion: the delete_account function is missing its execute "
                        "permission or isn't SECURITY DEFINER.") +
             unconfirmed,
         false},
        {"connection refused", {{"drop", true}, {"count", -1}},
         QStringLiteral("Couldn't delete the account. Please try again.") + unconfirmed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (AuthService::instance().isSignedIn()) runTask(AuthService::instance().signOut());
        NoticeHost::instance().clear();
        setUpAccount();
        loadShell();
        if (!c.fault.isEmpty()) {
            QJsonObject fault = c.fault;
            fault.insert("path", "/rest/v1/rpc/delete_account");
            this->fault(fault);
        }
        confirmWithWord();
        EXPECT_EQ(waitNotice(), c.notice);
        // Sync stays off either way.
        EXPECT_FALSE(syncStored());
        EXPECT_TRUE(screen->waitFor([&] { return syncState() == int(SyncService::SyncState::Off); }));
        if (c.deleted) {
            EXPECT_FALSE(signedIn());
            EXPECT_EQ(localRows(), 0);
            EXPECT_EQ(remoteRows(), 0);
            EXPECT_FALSE(ActiveFocusStore::instance().load());
            // The tab is a guest's now.
            EXPECT_TRUE(screen->waitFor([&] { return visible("profileSignInButton"); }));
        } else {
            EXPECT_TRUE(signedIn());
            EXPECT_EQ(userId(), account);
            EXPECT_EQ(localRows(), 3);
            EXPECT_EQ(remoteRows(), 3);
            EXPECT_TRUE(ActiveFocusStore::instance().load());
            EXPECT_TRUE(item("deleteAccountRow")->isEnabled());
        }
        // A deletion that stopped is shown for four seconds.
        if (!c.deleted) {
            clock().advance(3900);
            EXPECT_TRUE(NoticeHost::instance().visible());
            clock().advance(200);
            EXPECT_FALSE(NoticeHost::instance().visible());
        }
        server().clearFaults();
        screen.reset();
        ActiveFocusStore::instance().clear();
    }
}

TEST_F(AccountDeletion, TheRowIsDisabledWhileItsDeletionRuns) {
    setUpAccount();
    loadShell();
    // Long enough that the request still runs once the typed word is in, also in a slow
    // build (the sanitisers type it in about 20 s).
    fault({{"path", "/rest/v1/rpc/delete_account"}, {"delay_ms", 8000 * tamrivel::test::waitScale()}, {"count", 1}});
    confirmWithWord();
    ASSERT_TRUE(screen->waitFor([&] { return !item("deleteAccountRow")->isEnabled(); }));
    // A second tap while it runs asks nothing.
    click(QStringLiteral("deleteAccountRow"));
    screen->settle(200);
    EXPECT_FALSE(screen->findObject(QStringLiteral("confirmDialog")));
    EXPECT_EQ(waitNotice(), "Account deleted");
    EXPECT_FALSE(signedIn());
}

TEST_F(AccountDeletion, InChineseTheWordsAndTheConfirmationWordAreChinese) {
    setUpAccount();
    setChinese(true);
    loadShell();
    press(QStringLiteral("deleteAccountRow"));
    waitShown(QStringLiteral("confirmDialog"));
    EXPECT_EQ(text("confirmTitle"), "删除账号？");
    click(QStringLiteral("confirmOk"));
    waitShown(QStringLiteral("deleteAccountConfirmDialog"));
    EXPECT_EQ(text("deleteConfirmMessage"), "此操作不可恢复。请输入「删除」确认删除账号。");
    typeText(QStringLiteral("删除"));
    click(QStringLiteral("deleteConfirmDelete"));
    EXPECT_EQ(waitNotice(), "账号已删除");
    EXPECT_FALSE(signedIn());
}

TEST_F(AccountDeletion, WithoutBothAnswersNothingIsDeleted) {
    enum class Step { CancelWarning, EscapeWarning, OutsideWarning, CancelWord, OutsideThenCancelWord, WrongWordThenEnter };
    struct Case {
        const char* what;
        Step step;
    };
    const Case cases[] = {{"cancel on the warning", Step::CancelWarning},
                          {"escape on the warning", Step::EscapeWarning},
                          {"outside the warning", Step::OutsideWarning},
                          {"cancel on the word", Step::CancelWord},
                          {"outside the word dialog", Step::OutsideThenCancelWord},
                          {"a wrong word and Enter", Step::WrongWordThenEnter}};
    setUpAccount();
    loadShell();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press(QStringLiteral("deleteAccountRow"));
        waitShown(QStringLiteral("confirmDialog"));
        switch (c.step) {
        case Step::CancelWarning: click(QStringLiteral("confirmCancel")); break;
        case Step::EscapeWarning: key(Qt::Key_Escape); break;
        case Step::OutsideWarning: clickOutside(); break;
        default: {
            click(QStringLiteral("confirmOk"));
            waitShown(QStringLiteral("deleteAccountConfirmDialog"));
            if (c.step == Step::OutsideThenCancelWord) {
                clickOutside();
                // It stays: only its buttons answer.
                EXPECT_TRUE(visible("deleteAccountConfirmDialog"));
            }
            if (c.step == Step::WrongWordThenEnter) {
                typeText(QStringLiteral("delete"));
                key(Qt::Key_Return);
                screen->settle(200);
                EXPECT_TRUE(visible("deleteAccountConfirmDialog"));
            }
            click(QStringLiteral("deleteConfirmCancel"));
        }
        }
        ASSERT_TRUE(screen->waitFor([] { return Navigator::instance().depth() == 0; }));
        screen->settle(350);
        EXPECT_TRUE(signedIn());
        EXPECT_TRUE(SyncService::instance().enabled());
        EXPECT_EQ(localRows(), 3);
        EXPECT_EQ(remoteRows(), 3);
        EXPECT_FALSE(NoticeHost::instance().visible());
        EXPECT_TRUE(item("deleteAccountRow")->isEnabled());
    }
}

TEST_F(AccountDeletion, ASyncThatCannotBeStoppedLeavesItOnAndTheAccountAsItWas) {
    setUpAccount();
    loadShell();
    breakPreferences(true);
    confirmWithWord();
    EXPECT_EQ(waitNotice(), "Couldn't delete the account. Please try again.");
    breakPreferences(false);
    EXPECT_TRUE(SyncService::instance().enabled());
    EXPECT_TRUE(syncStored());
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(remoteRows(), 3);
    EXPECT_EQ(localRows(), 3);
    // The account is still there: its data still goes up.
    EXPECT_TRUE(spinFor(15000, [] { return SyncService::instance().state() == SyncService::SyncState::Synced; }));
}

// A clean-up step that fails does not stop the others, and the app says the clean-up
// is incomplete through its own notice host, though signing out replaced the page.
TEST_F(AccountDeletion, AFailedCleanUpStepStillRunsTheOthersAndSaysItIsIncomplete) {
    setUpAccount();
    loadShell();
    QPointer<QQuickItem> page = item("profilePage");
    failGardens(QStringLiteral("DELETE"));
    confirmWithWord();
    EXPECT_EQ(waitNotice(),
              "The account was deleted from the cloud, but local cleanup was incomplete. Please check this device's data.");
    EXPECT_EQ(remoteRows(), 0);
    // The local rows stayed, the later steps ran.
    EXPECT_GT(localRows(), 0);
    EXPECT_FALSE(ActiveFocusStore::instance().load());
    EXPECT_FALSE(signedIn());
    EXPECT_TRUE(screen->waitFor([&] { return !page; }));
    EXPECT_TRUE(visible("profileSignInButton"));
}

}  // namespace
}  // namespace tamrivel::profile::test
