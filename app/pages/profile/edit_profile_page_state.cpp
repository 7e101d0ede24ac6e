#include "pages/profile/edit_profile_page_state.h"

#include "services/auth_service.h"
#include "utils/detached.h"

namespace tamrivel {

namespace {
// Outside the coroutine (GCC 12: see services/app_db.h).
QString pageType() { return QStringLiteral("EditProfilePage"); }
}  // namespace

EditProfilePageState::EditProfilePageState(QObject* parent) : AuthPageState(parent) {
    setName(AuthService::instance().displayName().value_or(QString()));
}

void EditProfilePageState::submit() {
    if (busy()) return;
    const NoticeContext notices = NoticeHost::capture();
    const QString trimmed = name().trimmed();
    setNameError(account::displayNameError(trimmed));
    setError(std::nullopt);
    if (trimmed.isEmpty()) return;
    // The page opens for a signed-in user only, so the backend was set up.
    markBusy();
    detached(save(notices, trimmed), QStringLiteral("Saving the display name"));
}

QCoro::Task<void> EditProfilePageState::save(NoticeContext notices, QString name) {
    // Only while the page is still shown: busy cleared, the failure in the banner.
    const bool saved = co_await completes(AuthService::instance().updateDisplayName(name));
    if (!saved) co_return;
    notices.show(QStringLiteral("Profile updated"), QStringLiteral("资料已更新"));
    closeWith(true);
}

QCoro::Task<std::optional<bool>> showEditProfilePage() {
    auto* state = new EditProfilePageState();
    const std::optional<QVariant> result = co_await Navigator::instance().push(pageType(), state);
    if (result && result->toBool()) co_return true;
    co_return std::nullopt;
}

}  // namespace tamrivel
