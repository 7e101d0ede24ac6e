#include "pages/harvest/first_harvest_prompt_dialog.h"

#include <optional>

#include "pages/account/login_entry.h"
#include "platform/desktop/preferences.h"
#include "services/analytics_service.h"
#include "services/app_environment.h"
#include "services/settings/settings_keys.h"
#include "services/stats_repository.h"
#include "services/user_store.h"
#include "utils/navigator.h"

namespace tamrivel {

namespace {
// Outside the coroutines: GCC 12 miscompiles string literals inside coroutine bodies.
QString dialogType() { return QStringLiteral("FirstHarvestDialog"); }
QString shownKey() { return QString::fromLatin1(prefs::kFirstHarvestPromptShown); }
QString loginSource() { return QStringLiteral("first_harvest"); }
}  // namespace

FirstHarvestPromptDialog& FirstHarvestPromptDialog::instance() {
    static FirstHarvestPromptDialog* prompt = new FirstHarvestPromptDialog(AnalyticsService::instance());
    return *prompt;
}

FirstHarvestPromptDialog::FirstHarvestPromptDialog(AnalyticsService& analytics) : m_analytics(analytics) {}

QCoro::Task<void> FirstHarvestPromptDialog::maybeShow(QPointer<QObject> context) {
    if (UserStore::instance().hasAccount()) co_return;
    desktop::Preferences& preferences = AppEnvironment::instance().preferences();
    if (preferences.getBool(shownKey()).value_or(false)) co_return;
    const int drops = co_await StatsRepository::instance().totalHoneyDrops();
    if (drops != 1) co_return;

    // Decided before anything shows: the prompt can never come twice.
    preferences.setBool(shownKey(), true);
    if (!stillShown(context)) co_return;
    m_analytics.logFirstHarvestPromptShown();

    AnalyticsService& analytics = m_analytics;
    const std::optional<QVariant> answer = co_await Navigator::instance().showDialog(dialogType());
    if (!answer || !answer->toBool() || !stillShown(context)) co_return;
    analytics.logLoginOpen(loginSource());
    co_await showLoginPage();
}

}  // namespace tamrivel
