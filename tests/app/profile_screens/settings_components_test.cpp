// The profile page's building blocks on their own: the switch row whose value is read
// asynchronously (reads held back by the test, finished in any order), and the typed
// confirmation of an account deletion. Input is a pointer click on the visible switch
// or button and keys into the field.
#include <QQmlComponent>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoroSignal>

#include "harness/run_task.h"
#include "pages/profile/delete_account_confirm_dialog_state.h"
#include "pages/profile/profile_settings_switch_row_state.h"
#include "profile_screen_test.h"
#include "services/change_counter.h"

namespace tamrivel::profile::test {
namespace {

// Reads that answer when the test says so: each read waits for its own answer.
class HeldReads : public QObject {
    Q_OBJECT
public:
    ProfileSettingsSwitchRowState::Loader loader() {
        return [this]() -> QCoro::Task<bool> { return read(); };
    }
    int started() const { return m_started; }
    // Answers the read numbered `n` (from 1): a value, or a failure.
    void answer(int n, std::optional<bool> value) { emit answered(n, value); }

signals:
    void answered(int n, std::optional<bool> value);

private:
    QCoro::Task<bool> read() {
        const int mine = ++m_started;
        while (true) {
            const auto [n, value] = co_await qCoro(this, &HeldReads::answered);
            if (n != mine) continue;
            if (!value) throw std::runtime_error("unreadable");
            co_return *value;
        }
    }
    int m_started = 0;
};

class SwitchRow : public ProfileScreenTest {
protected:
    // The row on an empty page, over its state.
    void show(ProfileSettingsSwitchRowState* state) {
        load();
        QQmlComponent component(screen->engine());
        component.setData("import QtQuick\nimport Tamrivel\nProfileSettingsSwitchRow {\n"
                          "objectName: 'testRow'; title: 'Test row'; iconName: 'power'; width: 400; y: 40 }\n",
                          QUrl());
        const QVariantMap properties{{QStringLiteral("rowState"), QVariant::fromValue(state)}};
        row.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        ASSERT_TRUE(row) << component.errorString().toStdString();
        row->setParentItem(screen->root());
        screen->settle();
    }
    bool shownOn() { return item("testRowSwitch")->property("checked").toBool(); }

    HeldReads reads;
    QList<bool> changes;
    std::unique_ptr<QQuickItem> row;
};

TEST_F(SwitchRow, TheLastReadStartedWinsWhateverOrderTheyFinishIn) {
    auto* state = new ProfileSettingsSwitchRowState(reads.loader(), [&](bool on) { changes << on; });
    show(state);
    state->startLoad();
    state->startLoad();
    ASSERT_EQ(reads.started(), 2);
    reads.answer(2, true);
    screen->settle();
    EXPECT_TRUE(shownOn());
    reads.answer(1, false);
    screen->settle();
    EXPECT_TRUE(shownOn());

    // A read that fails leaves the switch where it was.
    state->startLoad();
    reads.answer(3, std::nullopt);
    screen->settle();
    EXPECT_TRUE(shownOn());
    EXPECT_TRUE(changes.isEmpty());
    row.reset();
    delete state;
}

TEST_F(SwitchRow, BeforeTheFirstReadItShowsOffAndCanBeFlipped) {
    auto* state = new ProfileSettingsSwitchRowState(reads.loader(), [&](bool on) { changes << on; });
    show(state);
    state->startLoad();
    EXPECT_FALSE(shownOn());
    EXPECT_FALSE(state->loaded());
    ASSERT_TRUE(screen->click(item("testRowSwitch")));
    screen->settle();
    EXPECT_TRUE(shownOn());
    EXPECT_EQ(changes, QList<bool>{true});
    // The read started before the flip is older than the flip: it changes nothing.
    reads.answer(1, false);
    screen->settle();
    EXPECT_TRUE(shownOn());
    // The owner's reload shows the stored value.
    state->startLoad();
    reads.answer(2, false);
    screen->settle();
    EXPECT_FALSE(shownOn());
    // Disabled while the owner's action runs.
    state->setBusy(true);
    screen->settle();
    EXPECT_FALSE(item("testRowSwitch")->isEnabled());
    screen->click(item("testRowSwitch"));
    screen->settle();
    EXPECT_EQ(changes, QList<bool>{true});
    row.reset();
    delete state;
}

TEST_F(SwitchRow, AReadThatFinishesAfterTheRowIsGoneChangesNothing) {
    auto* state = new ProfileSettingsSwitchRowState(reads.loader(), [&](bool on) { changes << on; });
    show(state);
    state->startLoad();
    row.reset();
    delete state;
    reads.answer(1, true);
    screen->settle();
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SwitchRow, EachReloadSignalReadsAgain) {
    ChangeCounter counter;
    auto* state = new ProfileSettingsSwitchRowState(reads.loader(), [&](bool on) { changes << on; });
    state->reloadOn(&counter, &ChangeCounter::changed);
    show(state);
    counter.raise();
    counter.raise();
    EXPECT_EQ(reads.started(), 2);
    reads.answer(2, true);
    screen->settle();
    EXPECT_TRUE(shownOn());
    row.reset();
    delete state;
    counter.raise();
    EXPECT_EQ(reads.started(), 2);
}

class DeleteConfirmation : public ProfileScreenTest {
protected:
    void open(bool chinese) {
        if (!screen) load();
        answer = {};
        account::test::keep(showDeleteAccountConfirmDialog(chinese), &answer);
        waitShown(QStringLiteral("deleteAccountConfirmDialog"));
        ASSERT_TRUE(screen->waitFor([&] { return item("deleteConfirmField")->hasActiveFocus(); }));
    }
    bool deleteEnabled() { return item("deleteConfirmDelete")->isEnabled(); }

    account::test::Outcome<std::optional<bool>> answer;
};

TEST_F(DeleteConfirmation, OnlyTheExactWordEnablesDeleteAndEnter) {
    struct Case {
        bool chinese;
        QString typed;
        bool matches;
    };
    const Case cases[] = {
        {false, QStringLiteral("delete"), false},
        {false, QStringLiteral("DELETE"), true},
        {false, QStringLiteral("  DELETE  "), true},
        {false, QStringLiteral("DELET"), false},
        {false, QStringLiteral("删除"), false},
        {true, QStringLiteral("删除"), true},
        {true, QStringLiteral(" 删除 "), true},
        {true, QStringLiteral("DELETE"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.chinese ? "zh " : "en ") + c.typed.toStdString());
        open(c.chinese);
        EXPECT_EQ(text("deleteConfirmTitle"), c.chinese ? QStringLiteral("确认永久删除") : QStringLiteral("Confirm permanent deletion"));
        EXPECT_EQ(text("deleteConfirmMessage"),
                  c.chinese ? QStringLiteral("此操作不可恢复。请输入「删除」确认删除账号。")
                            : QStringLiteral("This cannot be undone. Type \"DELETE\" to confirm deleting your account."));
        EXPECT_EQ(item("deleteConfirmField")->property("placeholderText").toString(),
                  c.chinese ? QStringLiteral("请输入 删除") : QStringLiteral("Type DELETE"));
        EXPECT_FALSE(deleteEnabled());
        typeText(c.typed);
        EXPECT_EQ(deleteEnabled(), c.matches);
        EXPECT_EQ(item("deleteConfirmDelete")->property("bold").toBool(), c.matches);
        key(Qt::Key_Return);
        screen->settle(100);
        if (c.matches) {
            ASSERT_TRUE(screen->waitFor([&] { return answer.done; }));
            EXPECT_EQ(answer.value, std::optional<bool>(true));
        } else {
            // Enter with a wrong word leaves it open; Cancel answers false.
            EXPECT_FALSE(answer.done);
            EXPECT_TRUE(visible("deleteAccountConfirmDialog"));
            click(QStringLiteral("deleteConfirmCancel"));
            ASSERT_TRUE(screen->waitFor([&] { return answer.done; }));
            EXPECT_EQ(answer.value, std::optional<bool>(false));
        }
        waitGone(QStringLiteral("deleteAccountConfirmDialog"));
    }
}

TEST_F(DeleteConfirmation, ATapOutsideDoesNotCloseItAndTheButtonAnswers) {
    open(false);
    clickOutside();
    EXPECT_FALSE(answer.done);
    EXPECT_TRUE(visible("deleteAccountConfirmDialog"));
    typeText(QStringLiteral("DELETE"));
    click(QStringLiteral("deleteConfirmDelete"));
    ASSERT_TRUE(screen->waitFor([&] { return answer.done; }));
    EXPECT_EQ(answer.value, std::optional<bool>(true));
}

}  // namespace
}  // namespace tamrivel::profile::test

#include "settings_components_test.moc"
