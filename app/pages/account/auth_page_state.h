#pragma once

// What the sign-in, registration and password reset pages share: the inputs (each page
// shows the ones it has), their errors, the one error banner, the hidden-password flag
// and the busy flag of the page's one running operation.
//
// An operation runs by one rule on every page: nothing while busy; the inputs are
// checked in one change; then busy (every input, link and button is disabled); without
// a backend client the banner says so and nothing is sent; otherwise the account
// service is awaited and, only while the page is still shown, the page shows its
// outcome (a notice, closing with a result, or the failure's words in the banner) and
// clears busy. Notices go through the notice host captured when the operation started,
// so a notice shown just before the page closes stays on the page below.
//
// The texts follow the active language, also while they are shown.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QPointer>

#include <QCoroTask>

#include <exception>
#include <optional>

#include "services/account/account_rules.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel {

class AuthPageState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY obscurePasswordChanged)
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmation READ confirmation NOTIFY confirmationChanged)
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY passwordErrorChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY confirmationErrorChanged)
    Q_PROPERTY(QString codeError READ codeError NOTIFY codeErrorChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY nameErrorChanged)

public:
    explicit AuthPageState(QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    QString error() const { return textOf(m_error); }
    bool obscurePassword() const { return m_obscurePassword; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    QString confirmation() const { return m_confirmation; }
    QString code() const { return m_code; }
    QString name() const { return m_name; }
    QString emailError() const { return textOf(m_emailError); }
    QString passwordError() const { return textOf(m_passwordError); }
    QString confirmationError() const { return textOf(m_confirmationError); }
    QString codeError() const { return textOf(m_codeError); }
    QString nameError() const { return textOf(m_nameError); }

    // What the user typed.
    Q_INVOKABLE void setEmail(const QString& text);
    Q_INVOKABLE void setPassword(const QString& text);
    Q_INVOKABLE void setConfirmation(const QString& text);
    Q_INVOKABLE void setCode(const QString& text);
    Q_INVOKABLE void setName(const QString& text);
    // The show/hide button: one flag hides or shows the password and its confirmation.
    Q_INVOKABLE void toggleObscure();
    // The back control and Escape: the page closes without a result; an operation
    // still running finishes and finds the page gone.
    Q_INVOKABLE void back();

signals:
    void busyChanged();
    void errorChanged();
    void obscurePasswordChanged();
    void emailChanged();
    void passwordChanged();
    void confirmationChanged();
    void codeChanged();
    void nameChanged();
    void emailErrorChanged();
    void passwordErrorChanged();
    void confirmationErrorChanged();
    void codeErrorChanged();
    void nameErrorChanged();

protected:
    using Words = account::Words;

    static QString textOf(const std::optional<Words>& words);

    void setError(std::optional<Words> words);
    void setEmailError(std::optional<Words> words);
    void setPasswordError(std::optional<Words> words);
    void setConfirmationError(std::optional<Words> words);
    void setCodeError(std::optional<Words> words);
    void setNameError(std::optional<Words> words);

    // Sets busy: every input, link and the submit button is disabled.
    void markBusy();
    // Sets busy; without a backend client shows the fixed banner, clears busy again
    // and answers false (nothing is sent).
    bool beginOperation();
    // The start of sending a code: not while busy; the e-mail rule (clearing the banner);
    // then beginOperation. The trimmed address when the request may go out.
    std::optional<QString> beginCodeRequest();
    // Awaits the running operation's account call. Only while the page is still shown:
    // clears busy and, when the call failed, puts its words in the banner. The call's
    // result when it succeeded and the page is shown; none otherwise.
    template <typename T>
    QCoro::Task<std::optional<T>> completes(QCoro::Task<T> call) {
        QPointer<AuthPageState> self(this);
        std::exception_ptr failure;
        std::optional<T> result;
        try {
            result = co_await std::move(call);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!stillShown(self)) co_return std::nullopt;
        endOperation();
        if (failure) {
            showFailure(failure);
            co_return std::nullopt;
        }
        co_return result;
    }
    QCoro::Task<bool> completes(QCoro::Task<void> call);
    // The banner for a failed account call.
    void showFailure(std::exception_ptr error);
    void endOperation();
    // Closes the page with `result` (the navigator hands it to the opener).
    void closeWith(bool result);
    // The notice of a sign-in whose move of the device's rows has to wait.
    static void noticeDeferredClaim(const NoticeContext& notices);

    QString trimmedEmail() const { return m_email.trimmed(); }

    // Derived texts of a page that follow the language.
    virtual void retranslate() {}

private:
    bool m_busy = false;
    bool m_obscurePassword = true;
    QString m_email, m_password, m_confirmation, m_code, m_name;
    std::optional<Words> m_error, m_emailError, m_passwordError, m_confirmationError, m_codeError, m_nameError;
};

}  // namespace tamrivel
