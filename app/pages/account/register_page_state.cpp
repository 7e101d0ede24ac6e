#include "pages/account/register_page_state.h"

#include <QPointer>

#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/device/link_opener.h"
#include "utils/detached.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutines: GCC 12 miscompiles string literals inside coroutine bodies.
QString pageType() { return QStringLiteral("RegisterPage"); }
}  // namespace

RegisterPageState::RegisterPageState(QObject* parent) : AuthPageState(parent) {}

QString RegisterPageState::legalNotice(bool chinese, const QColor& linkColour) const {
    return account::legalNoticeMarkup(chinese, linkColour);
}

void RegisterPageState::submit() {
    if (busy()) return;
    const QString typedName = name();
    const QString address = trimmedEmail();
    const QString typed = password();
    setNameError(account::displayNameError(typedName));
    setEmailError(account::emailError(address));
    setPasswordError(account::newPasswordError(typed));
    setConfirmationError(account::confirmationError(typed, confirmation()));
    // A banner from an earlier attempt stays while this one fails its checks.
    if (!nameError().isEmpty() || !emailError().isEmpty() || !passwordError().isEmpty() ||
        !confirmationError().isEmpty())
        return;
    setError(std::nullopt);
    if (!beginOperation()) return;
    detached(runSignUp(typedName, email(), typed), QStringLiteral("Registering"));
}

QCoro::Task<void> RegisterPageState::runSignUp(QString name, QString email, QString password) {
    QPointer<RegisterPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    const std::optional<SignUpOutcome> outcome =
        co_await completes(AuthService::instance().signUp(name, email, password));
    if (!outcome || !stillShown(self)) co_return;
    if (outcome->signedIn) {
        if (outcome->claimDeferred) noticeDeferredClaim(notices);
        closeWith(true);
        co_return;
    }
    const account::Words registered = account::registeredText();
    notices.show(registered.english, registered.chinese);
    closeWith(false);
}

void RegisterPageState::signInInstead() {
    if (busy()) return;
    closeWith(false);
}

void RegisterPageState::openLegalLink(const QString& kind) {
    if (busy()) return;
    openExternalUrl(NoticeHost::capture(), account::legalLinkUrl(AppEnvironment::instance().config().productSite, kind));
}

QCoro::Task<std::optional<bool>> showRegisterPage() {
    auto* state = new RegisterPageState();
    const std::optional<QVariant> result = co_await Navigator::instance().push(pageType(), state);
    if (!result) co_return std::nullopt;
    co_return result->toBool();
}

}  // namespace tamrivel
