#include "pages/shell/onboarding_gate_state.h"

#include "services/shell/shell_context.h"

namespace tamrivel {

OnboardingGateState::OnboardingGateState(QObject* parent) : QObject(parent) {
    connect(&ShellContext::instance(), &ShellContext::onboardingCompletedChanged, this, [this] {
        ShellContext& context = ShellContext::instance();
        // Undone while the app runs (its local data was cleared): the first-run page comes
        // back, and the session reopened at start-up, long since shown, no longer skips it.
        if (context.onboardingCompleted && !context.onboardingCompleted()) context.restoredSession.reset();
        emit showOnboardingChanged();
    });
}

bool OnboardingGateState::showOnboarding() const {
    const ShellContext& context = ShellContext::instance();
    if (context.restoredSession) return false;
    return context.onboardingCompleted && !context.onboardingCompleted();
}

}  // namespace tamrivel
