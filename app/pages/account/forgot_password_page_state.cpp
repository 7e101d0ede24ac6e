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
    const std::optional<QString> address = beginCodeRequest();
    if (address) detached(runSendCode(*address), QStringLiteral("Sending a recovery code"));
}

QCoro::Task<void> ForgotPasswordPageState::runSendCode(QString email) {
    QPointer<ForgotPasswordPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    // Not busy by then: the fields that appear take the keyboard.
    const bool sent = co_await completes(AuthService::instance().sendPasswordResetCode(email));
    if (!sent || !stillShown(self)) co_return;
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
    const account::Words words = account::codeSentText(email);
    notices.show(words.english, words.chinese);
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

namespace {

// Verifies the code when asked to (remembering it on the page while it is shown, since
// the sign-in stands even if the update fails), then sets the password. Whether the
// verified sign-in could not move the device's rows yet.
QCoro::Task<bool> verifyThenUpdate(QPointer<ForgotPasswordPageState> page, bool verify, QString email, QString code,
                                   QString password, bool claimDeferred) {
    if (verify) {
        const SignInOutcome outcome = co_await AuthService::instance().verifyRecoveryCode(email, code);
        claimDeferred = outcome.claimDeferred;
        if (page) page->rememberVerified(email, claimDeferred);
    }
    co_await AuthService::instance().updatePassword(password);
    co_return claimDeferred;
}

}  // namespace

void ForgotPasswordPageState::rememberVerified(const QString& email, bool claimDeferred) {
    m_verifiedEmail = email;
    m_claimDeferred = claimDeferred;
}

QCoro::Task<void> ForgotPasswordPageState::runReset(QString email, QString code, QString password) {
    QPointer<ForgotPasswordPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    const bool verify = m_verifiedEmail != email;
    const std::optional<bool> claimDeferred =
        co_await completes(verifyThenUpdate(self, verify, email, code, password, m_claimDeferred));
    if (!claimDeferred || !stillShown(self)) co_return;
    const account::Words reset = account::passwordResetText();
    notices.show(reset.english, reset.chinese);
    if (*claimDeferred) noticeDeferredClaim(notices);
    closeWith(true);
}

QCoro::Task<std::optional<bool>> showForgotPasswordPage(QString initialEmail) {
    auto* state = new ForgotPasswordPageState(initialEmail);
    const std::optional<QVariant> result = co_await Navigator::instance().push(pageType(), state);
    if (result && result->toBool()) co_return true;
    co_return std::nullopt;
}

}  // namespace tamrivel
