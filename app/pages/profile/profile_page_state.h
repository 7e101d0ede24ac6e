#pragma once

// The Profile tab: who is using the app (the signed-in user's name or e-mail, or a
// guest) and every setting of the app: editing the name, notifications, data sync,
// account deletion, the automatic break, launch at login, theme, language and the
// daily goal, with the feedback and about pages and signing out. It keeps no data of
// its own: each row reads its store or service and listens to it.
//
// Each action takes the notice host and the language when it starts and shows its
// later notices through them. Account deletion runs in a fixed order (sync stopped,
// the backend's deletion, then the local clean-up and sign-out); its outcome is
// shown through the app's notice host even though signing out replaces this page.
// The data-sync switch, the launch-at-login switch and the Delete Account row are
// disabled while their action runs, and a switch whose action failed or was
// cancelled shows the stored value again.

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "pages/profile/profile_settings_switch_row_state.h"

namespace tamrivel {

class ProfilePageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    // The profile card's title: the display name, else the e-mail, else "Not signed in".
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY displayTitleChanged)
    Q_PROPERTY(int dailyGoal READ dailyGoal NOTIFY dailyGoalChanged)
    Q_PROPERTY(bool deleteBusy READ deleteBusy NOTIFY deleteBusyChanged)
    Q_PROPERTY(tamrivel::ProfileSettingsSwitchRowState* syncRow READ syncRow CONSTANT)
    Q_PROPERTY(tamrivel::ProfileSettingsSwitchRowState* autoBreakRow READ autoBreakRow CONSTANT)
    Q_PROPERTY(tamrivel::ProfileSettingsSwitchRowState* launchRow READ launchRow CONSTANT)

public:
    explicit ProfilePageState(QObject* parent = nullptr);
    ~ProfilePageState() override;

    void classBegin() override {}
    void componentComplete() override;

    bool signedIn() const { return m_shown.signedIn; }
    QString displayTitle() const;
    int dailyGoal() const;
    bool deleteBusy() const { return m_deleteBusy; }
    ProfileSettingsSwitchRowState* syncRow() const { return m_syncRow; }
    ProfileSettingsSwitchRowState* autoBreakRow() const { return m_autoBreakRow; }
    ProfileSettingsSwitchRowState* launchRow() const { return m_launchRow; }

    // The name or the e-mail the card shows for a signed-in user; none for a guest,
    // or for a user with neither.
    static std::optional<QString> accountTitle(bool signedIn, const std::optional<QString>& displayName,
                                               const std::optional<QString>& email);
    // "zh", "en" or "system" for a language setting, and back (none: follow the system).
    static QString localeValue(const std::optional<QString>& languageCode);
    static std::optional<QString> localeFromValue(const QString& value);

    // The rows and buttons of the page.
    Q_INVOKABLE void openLogin();
    Q_INVOKABLE void editProfile();
    Q_INVOKABLE void openNotificationSettings();
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void selectTheme();
    Q_INVOKABLE void selectLanguage();
    Q_INVOKABLE void selectDailyGoal();
    Q_INVOKABLE void openFeedback();
    Q_INVOKABLE void openAbout();
    Q_INVOKABLE void signOut();

signals:
    void signedInChanged();
    void displayTitleChanged();
    void dailyGoalChanged();
    void deleteBusyChanged();

private:
    struct Shown {
        bool signedIn = false;
        std::optional<QString> title;
    };
    Shown current() const;
    // Emits the change signal of each property that differs from what was shown.
    void publish();
    void setDeleteBusy(bool busy);

    QCoro::Task<void> runOpenLogin();
    QCoro::Task<void> runEditProfile();
    QCoro::Task<void> toggleSync(bool on);
    QCoro::Task<void> runDeleteAccount();
    QCoro::Task<void> runSelectTheme();
    QCoro::Task<void> runSelectLanguage();
    QCoro::Task<void> runSelectDailyGoal();
    QCoro::Task<void> runSignOut();
    QCoro::Task<void> setLaunchAtLogin(bool on);

    ProfileSettingsSwitchRowState* m_syncRow;
    ProfileSettingsSwitchRowState* m_autoBreakRow;
    ProfileSettingsSwitchRowState* m_launchRow;
    bool m_deleteBusy = false;
    Shown m_shown;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace tamrivel
