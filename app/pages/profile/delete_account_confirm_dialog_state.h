#pragma once

// The second confirmation of an account deletion: the user types the confirmation
// word ("DELETE", or "删除" in Chinese, decided by the opener's texts), and only the
// exact word, blanks around it aside, enables "Delete Account" and Enter. It answers
// true (delete) or false (cancel) through the navigator; a tap outside it does not
// close it.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

namespace tamrivel {

class DeleteAccountConfirmDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showDeleteAccountConfirmDialog")
    Q_PROPERTY(bool chinese READ chinese CONSTANT)
    Q_PROPERTY(QString word READ word CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool matches READ matches NOTIFY textChanged)

public:
    explicit DeleteAccountConfirmDialogState(bool chinese, QObject* parent = nullptr);

    bool chinese() const { return m_chinese; }
    QString word() const;
    QString title() const;
    QString message() const;
    QString hint() const;
    QString cancelLabel() const;
    QString deleteLabel() const;
    QString text() const { return m_text; }
    // The text without the blanks around it is the word, letter case included.
    bool matches() const { return m_text.trimmed() == word(); }

    Q_INVOKABLE void setText(const QString& text);
    Q_INVOKABLE void cancel();
    // The delete button and Enter: closes with true while the word matches.
    Q_INVOKABLE void confirm();

signals:
    void textChanged();

private:
    QString pick(const char* english, const char* chinese) const;

    const bool m_chinese;
    QString m_text;
};

// Shows the dialog in the language of `chinese`; true to delete, false to cancel,
// none when it was closed any other way.
QCoro::Task<std::optional<bool>> showDeleteAccountConfirmDialog(bool chinese);

}  // namespace tamrivel
