#include "pages/account/login_page_state.h"

#include <QPointer>

#include "l10n/texts.h"
#include "pages/account/forgot_password_page_state.h"
#include "pages/account/login_entry.h"
#include "pages/account/register_page_state.h"
#include "services/auth_service.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutines: GCC 12 miscompiles string literals inside coroutine bodies.
QString pageType() { return QStringLiteral("LoginPage"); }
}  // namespace

LoginPageState::LoginPageState(QObject* parent) : AuthPageState(parent) { m_shown = shown(); }

QString LoginPageState::codeSentNotice() const {
    if (!m_codeSent || !m_codeSentTo) return {};
    return textOf(account::codeSentText(*m_codeSentTo));
}

LoginPageState::Shown LoginPageState::shown() const {
    return {m_useCode, m_codeSent, codeSentNotice(), emailSubmits()};
}

void LoginPageState::publish() {
    const Shown now = shown();
    if (now.useCode != m_shown.useCode) emit useCodeChanged();
    if (now.codeSent != m_shown.codeSent) emit codeSentChanged();
    if (now.codeSentNotice != m_shown.codeSentNotice) emit codeSentNoticeChanged();
    if (now.emailSubmits != m_shown.emailSubmits) emit emailSubmitsChanged();
    m_shown = now;
}

void LoginPageState::retranslate() {
    m_shown.codeSentNotice.clear();
    publish();
}

void LoginPageState::submit() {
    if (!m_useCode) {
        submitPassword();
    } else if (m_codeSent && m_codeSentTo == trimmedEmail()) {
        verifyCode();
    } else {
        sendCode();
    }
}

void LoginPageState::sendCode() {
    const std::optional<QString> address = beginCodeRequest();
    if (address) detached(runSendCode(*address), QStringLiteral("Sending a sign-in code"));
}

QCoro::Task<void> LoginPageState::runSendCode(QString email) {
    QPointer<LoginPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    // Not busy by then: the code field that appears takes the keyboard.
    const bool sent = co_await completes(AuthService::instance().sendLoginCode(email));
    if (!sent || !stillShown(self)) co_return;
    m_codeSent = true;
    m_codeSentTo = email;
    publish();
    setCodeError(std::nullopt);
    const account::Words words = account::codeSentText(email);
    notices.show(words.english, words.chinese);
}

void LoginPageState::verifyCode() {
    if (busy()) return;
    const QString address = trimmedEmail();
    const QString entered = code().trimmed();
    setEmailError(account::emailError(address));
    setCodeError(account::codeError(entered));
    setError(std::nullopt);
    if (!emailError().isEmpty() || !codeError().isEmpty()) return;
    if (!beginOperation()) return;
    detached(runSignIn(AuthService::instance().verifyLoginCode(address, entered)),
             QStringLiteral("Signing in with a code"));
}

QCoro::Task<void> LoginPageState::runSignIn(QCoro::Task<SignInOutcome> signingIn) {
    QPointer<LoginPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    const std::optional<SignInOutcome> outcome = co_await completes(std::move(signingIn));
    if (!outcome || !stillShown(self)) co_return;
    if (outcome->claimDeferred) noticeDeferredClaim(notices);
    closeWith(true);
}

void LoginPageState::submitPassword() {
    if (busy()) return;
    const QString address = trimmedEmail();
    const QString typed = password();
    setEmailError(account::emailError(address));
    setPasswordError(account::enteredPasswordError(typed));
    setError(std::nullopt);
    if (!emailError().isEmpty() || !passwordError().isEmpty()) return;
    if (!beginOperation()) return;
    detached(runSignIn(AuthService::instance().signIn(address, typed)), QStringLiteral("Signing in"));
}

void LoginPageState::toggleMode() {
    if (busy()) return;
    m_useCode = !m_useCode;
    m_codeSent = false;
    m_codeSentTo.reset();
    publish();
    setError(std::nullopt);
    setEmailError(std::nullopt);
    setPasswordError(std::nullopt);
    setCodeError(std::nullopt);
}

void LoginPageState::openForgotPassword() {
    if (busy() || m_childOpen) return;
    m_childOpen = true;
    detached(runChildPage(showForgotPasswordPage(trimmedEmail())), QStringLiteral("The password reset page"));
}

void LoginPageState::openRegister() {
    if (busy() || m_childOpen) return;
    m_childOpen = true;
    detached(runChildPage(showRegisterPage()), QStringLiteral("The registration page"));
}

QCoro::Task<void> LoginPageState::runChildPage(QCoro::Task<std::optional<bool>> opening) {
    QPointer<LoginPageState> self(this);
    std::optional<bool> signedIn;
    try {
        signedIn = co_await std::move(opening);
    } catch (...) {
        if (self) self->m_childOpen = false;
        throw;
    }
    if (!stillShown(self)) co_return;
    m_childOpen = false;
    // Signed in through it: the result goes on to whoever opened this page.
    if (signedIn == true) closeWith(true);
}

QCoro::Task<std::optional<bool>> showLoginPage() {
    auto* state = new LoginPageState();
    const std::optional<QVariant> result = co_await Navigator::instance().push(pageType(), state);
    if (result && result->toBool()) co_return true;
    co_return std::nullopt;
}

}  // namespace tamrivel
