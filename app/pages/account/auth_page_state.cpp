#include "pages/account/auth_page_state.h"

#include "l10n/texts.h"
#include "services/auth_service.h"

namespace tamrivel {

namespace {

bool differs(const std::optional<account::Words>& a, const std::optional<account::Words>& b) {
    if (a.has_value() != b.has_value()) return true;
    return a && (a->english != b->english || a->chinese != b->chinese);
}

}  // namespace

AuthPageState::AuthPageState(QObject* parent) : QObject(parent) {
    connect(&Texts::instance(), &Texts::languageChanged, this, [this] {
        emit errorChanged();
        emit emailErrorChanged();
        emit passwordErrorChanged();
        emit confirmationErrorChanged();
        emit codeErrorChanged();
        emit nameErrorChanged();
        retranslate();
    });
}

QString AuthPageState::textOf(const std::optional<Words>& words) {
    return words ? words->in(Texts::instance().isZh()) : QString();
}

void AuthPageState::setEmail(const QString& text) {
    if (text == m_email) return;
    m_email = text;
    emit emailChanged();
}

void AuthPageState::setPassword(const QString& text) {
    if (text == m_password) return;
    m_password = text;
    emit passwordChanged();
}

void AuthPageState::setConfirmation(const QString& text) {
    if (text == m_confirmation) return;
    m_confirmation = text;
    emit confirmationChanged();
}

void AuthPageState::setCode(const QString& text) {
    if (text == m_code) return;
    m_code = text;
    emit codeChanged();
}

void AuthPageState::setName(const QString& text) {
    if (text == m_name) return;
    m_name = text;
    emit nameChanged();
}

void AuthPageState::toggleObscure() {
    m_obscurePassword = !m_obscurePassword;
    emit obscurePasswordChanged();
}

void AuthPageState::back() { Navigator::instance().close(this); }

void AuthPageState::setError(std::optional<Words> words) {
    if (!differs(words, m_error)) return;
    m_error = std::move(words);
    emit errorChanged();
}

void AuthPageState::setEmailError(std::optional<Words> words) {
    if (!differs(words, m_emailError)) return;
    m_emailError = std::move(words);
    emit emailErrorChanged();
}

void AuthPageState::setPasswordError(std::optional<Words> words) {
    if (!differs(words, m_passwordError)) return;
    m_passwordError = std::move(words);
    emit passwordErrorChanged();
}

void AuthPageState::setConfirmationError(std::optional<Words> words) {
    if (!differs(words, m_confirmationError)) return;
    m_confirmationError = std::move(words);
    emit confirmationErrorChanged();
}

void AuthPageState::setCodeError(std::optional<Words> words) {
    if (!differs(words, m_codeError)) return;
    m_codeError = std::move(words);
    emit codeErrorChanged();
}

void AuthPageState::setNameError(std::optional<Words> words) {
    if (!differs(words, m_nameError)) return;
    m_nameError = std::move(words);
    emit nameErrorChanged();
}

void AuthPageState::markBusy() {
    if (m_busy) return;
    m_busy = true;
    emit busyChanged();
}

bool AuthPageState::beginOperation() {
    markBusy();
    if (AuthService::instance().isAvailable()) return true;
    setError(account::unavailableText());
    endOperation();
    return false;
}

std::optional<QString> AuthPageState::beginCodeRequest() {
    if (m_busy) return std::nullopt;
    const QString address = trimmedEmail();
    setEmailError(account::emailError(address));
    setError(std::nullopt);
    if (m_emailError || !beginOperation()) return std::nullopt;
    return address;
}

QCoro::Task<bool> AuthPageState::completes(QCoro::Task<void> call) {
    QPointer<AuthPageState> self(this);
    std::exception_ptr failure;
    try {
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillShown(self)) co_return false;
    endOperation();
    if (failure) {
        showFailure(failure);
        co_return false;
    }
    co_return true;
}

void AuthPageState::showFailure(std::exception_ptr error) { setError(authErrorText(std::move(error))); }

void AuthPageState::endOperation() {
    if (!m_busy) return;
    m_busy = false;
    emit busyChanged();
}

void AuthPageState::closeWith(bool result) { Navigator::instance().close(this, QVariant(result)); }

void AuthPageState::noticeDeferredClaim(const NoticeContext& notices) {
    const Words words = account::deferredClaimText();
    // Two sentences: twice the usual time on screen.
    Notice notice;
    notice.text = notices.t(words.english, words.chinese);
    notice.durationMs = 2 * NoticeHost::kDefaultDurationMs;
    notices.show(notice);
}

}  // namespace tamrivel
