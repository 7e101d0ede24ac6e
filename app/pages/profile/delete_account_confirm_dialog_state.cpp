#include "pages/profile/delete_account_confirm_dialog_state.h"

#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutine (GCC 12: see services/app_db.h).
QString dialogType() { return QStringLiteral("DeleteAccountConfirmDialog"); }
}  // namespace

DeleteAccountConfirmDialogState::DeleteAccountConfirmDialogState(bool chinese, QObject* parent)
    : QObject(parent), m_chinese(chinese) {}

QString DeleteAccountConfirmDialogState::pick(const char* english, const char* chinese) const {
    return QString::fromUtf8(m_chinese ? chinese : english);
}

QString DeleteAccountConfirmDialogState::word() const { return pick("DELETE", "删除"); }

QString DeleteAccountConfirmDialogState::title() const { return pick("Confirm permanent deletion", "确认永久删除"); }

QString DeleteAccountConfirmDialogState::message() const {
    return m_chinese ? QStringLiteral("此操作不可恢复。请输入「") + word() + QStringLiteral("」确认删除账号。")
                     : QStringLiteral("This cannot be undone. Type \"") + word() +
                           QStringLiteral("\" to confirm deleting your account.");
}

QString DeleteAccountConfirmDialogState::hint() const { return pick("Type ", "请输入 ") + word(); }

QString DeleteAccountConfirmDialogState::cancelLabel() const { return pick("Cancel", "取消"); }

QString DeleteAccountConfirmDialogState::deleteLabel() const { return pick("Delete Account", "删除账号"); }

void DeleteAccountConfirmDialogState::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    emit textChanged();
}

void DeleteAccountConfirmDialogState::cancel() { Navigator::instance().close(this, QVariant(false)); }

void DeleteAccountConfirmDialogState::confirm() {
    if (!matches()) return;
    Navigator::instance().close(this, QVariant(true));
}

QCoro::Task<std::optional<bool>> showDeleteAccountConfirmDialog(bool chinese) {
    auto* state = new DeleteAccountConfirmDialogState(chinese);
    const std::optional<QVariant> answer = co_await Navigator::instance().showDialog(dialogType(), state);
    if (!answer || answer->typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return answer->toBool();
}

}  // namespace tamrivel
