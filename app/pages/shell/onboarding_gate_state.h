#pragma once

// The onboarding gate: the first-run page while onboarding is not completed and no
// session was reopened; the app shell otherwise. It follows the flag at once, also when
// clearing the local data takes it back.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class OnboardingGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showOnboarding READ showOnboarding NOTIFY showOnboardingChanged)

public:
    explicit OnboardingGateState(QObject* parent = nullptr);

    bool showOnboarding() const;

signals:
    void showOnboardingChanged();
};

}  // namespace tamrivel
