#pragma once

// The first-run page: the idea of the app in one sentence and a starting focus length
// of 15 or 25 minutes. "Start foraging" stores the length, plants a starter flower that
// invites a first session (only for a user with no flower at all), sends
// "onboarding_complete" and marks onboarding completed, upon which the onboarding gate
// shows the app shell; the page never closes itself. Should a step fail, the later ones
// do not run, the failure is logged and shown as a notice, and the page stays, so the
// user can press again (the steps already done stay done).

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

namespace tamrivel {

class OnboardingPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int minutes READ minutes NOTIFY minutesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantList options READ options CONSTANT)

public:
    static constexpr int kDefaultMinutes = 25;

    explicit OnboardingPageState(QObject* parent = nullptr);

    int minutes() const { return m_minutes; }
    bool busy() const { return m_busy; }
    // The lengths offered, in minutes: 15, 25.
    QVariantList options() const;

    // A length tile: also while "Start foraging" runs (the running one keeps its length).
    Q_INVOKABLE void choose(int minutes);
    // "Start foraging"; nothing while it runs.
    Q_INVOKABLE void start();

signals:
    void minutesChanged();
    void busyChanged();

private:
    QCoro::Task<void> run(int minutes);
    void setBusy(bool busy);

    int m_minutes = kDefaultMinutes;
    bool m_busy = false;
};

}  // namespace tamrivel
