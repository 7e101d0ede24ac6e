#pragma once

// The registration page: display name, e-mail, password and its confirmation, and the
// consent line with its two links. Closes with true when the new account is signed in,
// with false when the backend waits for the address to be confirmed (a notice asks for
// it) or when the user chose to sign in instead.

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "pages/account/auth_page_state.h"

namespace tamrivel {

class RegisterPageState : public AuthPageState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showRegisterPage")

public:
    explicit RegisterPageState(QObject* parent = nullptr);

    // The consent line as rich text, its links in `linkColour`.
    Q_INVOKABLE QString legalNotice(bool chinese, const QColor& linkColour) const;

    // "Sign Up" and Enter in the confirmation field.
    Q_INVOKABLE void submit();
    // "Already have an account? Sign in".
    Q_INVOKABLE void signInInstead();
    // A link of the consent line ("terms" or "privacy"): the product site's page in the
    // browser; a browser that cannot be started shows the link service's notice.
    Q_INVOKABLE void openLegalLink(const QString& kind);

private:
    QCoro::Task<void> runSignUp(QString name, QString email, QString password);
};

// Opens the registration page; true or false as above, none when it was left with the
// back control.
QCoro::Task<std::optional<bool>> showRegisterPage();

}  // namespace tamrivel
