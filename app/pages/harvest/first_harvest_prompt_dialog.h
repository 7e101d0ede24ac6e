#pragma once

// The invitation to create an account after the first drop of honey: shown once, to a
// signed-out user, when the session that was just recorded is the only completed one.
// The decision is stored before anything shows, so it can never come twice; "Sign in to
// keep it" opens the sign-in page. The focus session calls it without waiting.
// Installed by the start sequence in place of the interface's default.

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include "services/focus/first_harvest_prompt.h"

namespace tamrivel {

class AnalyticsService;

class FirstHarvestPromptDialog final : public focus::FirstHarvestPrompt {
public:
    // Over AnalyticsService::instance().
    static FirstHarvestPromptDialog& instance();
    // `analytics` must outlive the prompt.
    explicit FirstHarvestPromptDialog(AnalyticsService& analytics);

    // Failures (the preferences, the count) reach the caller.
    QCoro::Task<void> maybeShow(QPointer<QObject> context) override;

private:
    AnalyticsService& m_analytics;
};

}  // namespace tamrivel
