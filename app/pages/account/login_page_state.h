#pragma once

// The sign-in page: e-mail and password, or a one-time code the backend e-mails (a
// first sign-in with a code creates the account). It reaches the registration and the
// password reset pages and closes with true once the user is signed in, through it or
// through one of them. Opened by showLoginPage (login_entry.h).

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "pages/account/auth_page_state.h"
#include "services/auth_service.h"

namespace tamrivel {

class LoginPageState : public AuthPageState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showLoginPage")
    Q_PROPERTY(bool useCode READ useCode NOTIFY useCodeChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY codeSentChanged)
    // The line under the e-mail once a code went out: it names the address the code was
    // sent to, whatever the field holds now.
    Q_PROPERTY(QString codeSentNotice READ codeSentNotice NOTIFY codeSentNoticeChanged)
    // Enter in the e-mail field sends a code (code mode before one was sent).
    Q_PROPERTY(bool emailSubmits READ emailSubmits NOTIFY emailSubmitsChanged)

public:
    explicit LoginPageState(QObject* parent = nullptr);

    bool useCode() const { return m_useCode; }
    bool codeSent() const { return m_codeSent; }
    QString codeSentNotice() const;
    bool emailSubmits() const { return m_useCode && !m_codeSent; }
    std::optional<QString> codeSentTo() const { return m_codeSentTo; }

    // The submit button: the password sign-in; in code mode the code is verified when
    // one was sent to the address now in the field, else a code is sent to it.
    Q_INVOKABLE void submit();
    // Enter in the e-mail field before a code was sent, and "Resend code".
    Q_INVOKABLE void sendCode();
    // Enter in the code field: verifies against the address now in the field.
    Q_INVOKABLE void verifyCode();
    // Enter in the password field.
    Q_INVOKABLE void submitPassword();
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void openForgotPassword();
    Q_INVOKABLE void openRegister();

signals:
    void useCodeChanged();
    void codeSentChanged();
    void codeSentNoticeChanged();
    void emailSubmitsChanged();

protected:
    void retranslate() override;

private:
    QCoro::Task<void> runSendCode(QString email);
    // A sign-in by code or password: closes the page with true once it succeeded.
    QCoro::Task<void> runSignIn(QCoro::Task<SignInOutcome> signingIn);
    // The reset or registration page opened from here; true from it closes this page too.
    QCoro::Task<void> runChildPage(QCoro::Task<std::optional<bool>> opening);
    struct Shown {
        bool useCode = false;
        bool codeSent = false;
        QString codeSentNotice;
        bool emailSubmits = false;
    };
    Shown shown() const;
    // Emits the change signal of each property that differs from what was shown.
    void publish();

    bool m_useCode = false;
    bool m_codeSent = false;
    std::optional<QString> m_codeSentTo;
    bool m_childOpen = false;  // the reset or registration page is up
    Shown m_shown;
};

}  // namespace tamrivel
