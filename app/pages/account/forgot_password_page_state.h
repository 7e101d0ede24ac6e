#pragma once

// The password reset page in two stages: first the e-mail, to which a recovery code is
// sent; then the code, the new password and its confirmation. A reset verifies the
// code (which signs the user in), sets the new password and closes with true. A code
// that verified for an address is remembered, so retrying after a failed password
// update only sets the password; editing the address or sending a new code verifies
// again.

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "pages/account/auth_page_state.h"

namespace tamrivel {

class ForgotPasswordPageState : public AuthPageState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showForgotPasswordPage")
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY codeSentChanged)
    // Names the address the last code was sent to.
    Q_PROPERTY(QString codeSentNotice READ codeSentNotice NOTIFY codeSentNoticeChanged)

public:
    // `initialEmail` is put into the e-mail field.
    explicit ForgotPasswordPageState(const QString& initialEmail, QObject* parent = nullptr);

    bool codeSent() const { return m_codeSent; }
    QString codeSentNotice() const;
    std::optional<QString> verifiedEmail() const { return m_verifiedEmail; }

    // Stage one's button and Enter in the e-mail field, and "Resend code".
    Q_INVOKABLE void sendCode();
    // Stage two's button and Enter in the confirmation field.
    Q_INVOKABLE void submit();

    // A recovery code verified for `email` (the next reset only sets the password).
    void rememberVerified(const QString& email, bool claimDeferred);

signals:
    void codeSentChanged();
    void codeSentNoticeChanged();

protected:
    void retranslate() override { emit codeSentNoticeChanged(); }

private:
    QCoro::Task<void> runSendCode(QString email);
    QCoro::Task<void> runReset(QString email, QString code, QString password);

    bool m_codeSent = false;
    std::optional<QString> m_codeSentTo;
    std::optional<QString> m_verifiedEmail;
    // The verified code's sign-in could not move the device's rows: the reset tells so
    // when it completes.
    bool m_claimDeferred = false;
};

// Opens the reset page with `initialEmail` in its e-mail field; true once the
// password was reset and the user is signed in, none when it was left with the back
// control.
QCoro::Task<std::optional<bool>> showForgotPasswordPage(QString initialEmail);

}  // namespace tamrivel
