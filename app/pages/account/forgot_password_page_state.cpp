#include "pages/account/forgot_password_page_state.h"

#include <QPointer>

#include "services/auth_service.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutines: GCC 12 miscompiles string literals inside coroutine bodies.
QString pageType() { return QStringLiteral("ForgotPasswordPage"); }
}  // namespace

ForgotPasswordPageState::ForgotPasswordPageState(const QString& initialEmail, QObject* parent)
    : AuthPageState(parent) {
    setEmail(initialEmail);
}

QString ForgotPasswordPageState::codeSentNotice() const {
    if (!m_codeSent || !m_codeSentTo) return {};
    return textOf(account::codeSentText(*m_codeSentTo));
}

void ForgotPasswordPageState::sendCode() {
    if (busy()) return;
    const QString address = trimmedEmail();
    setEmailError(account::emailError(address));
    setError(std::nullopt);
    if (!emailError().isEmpty()) return;
    if (!beginOperation()) return;
    detached(runSendCode(address), QStringLiteral("Sending a recovery code"));
}

QCoro::Task<void> ForgotPasswordPageState::runSendCode(QString email) {
    QPointer<ForgotPasswordPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    std::exception_ptr failure;
    try {
        co_await AuthService::instance().sendPasswordResetCode(email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillShown(self)) co_return;
    // Not busy first: the fields that appear take the keyboard.
    endOperation();
    if (failure) {
        showFailure(failure);
    } else {
        const bool wasSent = m_codeSent;
        const QString notice = codeSentNotice();
        m_codeSent = true;
        m_codeSentTo = email;
        // Every code sent makes the next reset verify again.
        m_verifiedEmail.reset();
        m_claimDeferred = false;
        setCodeError(std::nullopt);
        if (!wasSent) emit codeSentChanged();
        if (notice != codeSentNotice()) emit codeSentNoticeChanged();
        const account::Words sent = account::codeSentText(email);
        notices.show(sent.english, sent.chinese);
    }
}

void ForgotPasswordPageState::submit() {
    if (busy()) return;
    const QString address = trimmedEmail();
    const QString entered = code().trimmed();
    const QString typed = password();
    setEmailError(account::emailError(address));
    setCodeError(account::codeError(entered));
    setPasswordError(account::newPasswordError(typed));
    setConfirmationError(account::confirmationError(typed, confirmation()));
    // A banner from an earlier attempt stays while this one fails its checks.
    if (!emailError().isEmpty() || !codeError().isEmpty() || !passwordError().isEmpty() ||
        !confirmationError().isEmpty())
        return;
    setError(std::nullopt);
    if (!beginOperation()) return;
    detached(runReset(address, entered, typed), QStringLiteral("Resetting the password"));
}

QCoro::Task<void> ForgotPasswordPageState::runReset(QString email, QString code, QString password) {
    QPointer<ForgotPasswordPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    const bool verify = m_verifiedEmail != email;
    bool claimDeferred = m_claimDeferred;
    std::exception_ptr failure;
    try {
        if (verify) {
            const SignInOutcome outcome = co_await AuthService::instance().verifyRecoveryCode(email, code);
            claimDeferred = outcome.claimDeferred;
            // The sign-in stands even if the password update below fails.
            if (self) {
                self->m_verifiedEmail = email;
                self->m_claimDeferred = claimDeferred;
            }
        }
        co_await AuthService::instance().updatePassword(password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillShown(self)) co_return;
    if (failure) {
        showFailure(failure);
        endOperation();
        co_return;
    }
    const account::Words reset = account::passwordResetText();
    notices.show(reset.english, reset.chinese);
    if (claimDeferred) noticeDeferredClaim(notices);
    endOperation();
    closeWith(true);
}

QCoro::Task<std::optional<bool>> showForgotPasswordPage(QString initialEmail) {
    auto* state = new ForgotPasswordPageState(initialEmail);
    const std::optional<QVariant> result = co_await Navigator::instance().push(pageType(), state);
    if (result && result->toBool()) co_return true;
    co_return std::nullopt;
}

}  // namespace tamrivel
