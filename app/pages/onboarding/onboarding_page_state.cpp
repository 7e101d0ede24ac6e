#include "pages/onboarding/onboarding_page_state.h"

#include <QPointer>

#include <exception>

#include "l10n/texts.h"
#include "services/analytics_service.h"
#include "services/garden_repository.h"
#include "services/log/app_file_logger.h"
#include "services/settings/setting_stores.h"
#include "services/settings/settings_keys.h"
#include "services/settings/timer_settings_store.h"
#include "utils/detached.h"
#include "utils/error_text.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel {

OnboardingPageState::OnboardingPageState(QObject* parent) : QObject(parent) {}

QVariantList OnboardingPageState::options() const { return {15, 25}; }

void OnboardingPageState::choose(int minutes) {
    if (!options().contains(minutes) || minutes == m_minutes) return;
    m_minutes = minutes;
    emit minutesChanged();
}

void OnboardingPageState::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    emit busyChanged();
}

void OnboardingPageState::start() {
    if (m_busy) return;
    setBusy(true);
    detachedWrite(run(m_minutes), QStringLiteral("Starting to forage"));
}

QCoro::Task<void> OnboardingPageState::run(int minutes) {
    QPointer<OnboardingPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    std::exception_ptr failure;
    try {
        const SettingsEntries length{{QString::fromLatin1(settings::kWorkMinutes), QString::number(minutes)}};
        co_await TimerSettingsStore::instance().saveAll(length);
        // In the language active now, after the wait.
        const QString title = t(QStringLiteral("Try it: focus %1 min"), QStringLiteral("试试看：专注 %1 分钟")).arg(minutes);
        co_await GardenRepository::instance().seedStarterFlower(title);
        AnalyticsService::instance().logOnboardingComplete(minutes);
        co_await OnboardingStore::instance().markCompleted();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        appFileLogger().error(QStringLiteral("Onboarding could not be completed"), errorText(failure));
        // The app's notice host, which outlives this page.
        notices.show(QStringLiteral("Couldn't get your hive ready. Please try again."),
                     QStringLiteral("蜂巢还没准备好，请再试一次"));
    }
    if (stillShown(self)) setBusy(false);
}

}  // namespace tamrivel
