#include "pages/profile/profile_page_state.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include "l10n/texts.h"
#include "pages/about/about_entry.h"
#include "pages/account/login_entry.h"
#include "pages/feedback/feedback_entry.h"
#include "pages/profile/delete_account_confirm_dialog_state.h"
#include "pages/profile/edit_profile_page_state.h"
#include "platform/backend/backend_client.h"
#include "platform/desktop/autostart.h"
#include "services/active_focus_store.h"
#include "services/analytics_service.h"
#include "services/auth_service.h"
#include "services/log/app_log.h"
#include "services/settings/setting_stores.h"
#include "services/settings/settings_keys.h"
#include "services/settings/settings_values.h"
#include "services/settings/timer_settings_store.h"
#include "services/sync_service.h"
#include "services/user_store.h"
#include "utils/detached.h"
#include "utils/error_text.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel {

namespace {

// Outside the coroutines (GCC 12: see services/app_db.h): the views, the requests and
// the texts the actions use.
QString choiceDialogType() { return QStringLiteral("ProfileChoiceDialog"); }
QString goalDialogType() { return QStringLiteral("ProfileGoalDialog"); }
QString loginSource() { return QStringLiteral("profile"); }

QString line(const char* prefix, std::exception_ptr error) { return QString::fromUtf8(prefix) + errorText(error); }

// A yes/no question in the language of `texts`: "Cancel" first, the confirming button second.
ConfirmRequest question(const NoticeContext& texts, const char* title, const char* titleZh, const char* message,
                        const char* messageZh, const char* confirm, const char* confirmZh, bool destructive = false) {
    const auto pick = [&](const char* en, const char* zh) { return texts.t(QString::fromUtf8(en), QString::fromUtf8(zh)); };
    ConfirmRequest r;
    r.title = pick(title, titleZh);
    r.message = pick(message, messageZh);
    r.cancelLabel = pick("Cancel", "取消");
    r.confirmLabel = pick(confirm, confirmZh);
    r.destructive = destructive;
    return r;
}

ConfirmRequest enableSyncRequest(const NoticeContext& texts) {
    return question(texts, "Turn on data sync?", "开启数据同步？",
                    "Your gardens, flowers and focus records for this account will be synced to the cloud so you can "
                    "continue on other devices. You can turn it off anytime; your data stays on this device.",
                    "开启后会把当前账号的花园、花朵与专注记录同步到云端，换设备登录即可继续；随时可以关闭，关闭后数据仍保留在本机。",
                    "Turn on", "开启");
}

ConfirmRequest deleteAccountRequest(const NoticeContext& texts) {
    return question(texts, "Delete account?", "删除账号？",
                    "Your account and all of its data are permanently deleted — gardens, flowers and focus records in "
                    "the cloud, and the local copy on this device. This cannot be undone. To just pause sync or switch "
                    "accounts, sign out instead — your data stays.",
                    "账号及其全部数据将被永久删除：云端的花园、花朵与专注记录，以及本机这份数据。此操作无法撤销。如果只是想暂停同步或换个账"
                    "号，退出登录即可，数据会保留。",
                    "Continue", "继续");
}

ConfirmRequest signOutRequest(const NoticeContext& texts) {
    return question(texts, "Sign out?", "退出登录？", "Your account data stays safe. This device returns to guest mode.",
                    "账号数据仍然保留，本设备将回到访客身份。", "Log Out", "退出登录", true);
}

bool inChinese(const NoticeContext& texts) { return texts.language() == Language::Zh; }

// The 4-second notice of a deletion that stopped before the account was gone.
void showDeletionError(const NoticeContext& notices, const QString& text) {
    Notice notice;
    notice.text = text;
    notice.durationMs = 4000;
    notices.show(notice);
}

QString deletionUnconfirmedText(const NoticeContext& texts) {
    return texts.t(QStringLiteral("Account deletion could not be confirmed. Sync is staying off to protect your data; "
                                  "please check again later."),
                   QStringLiteral("无法确认账号是否已删除。为保护数据，同步保持关闭，请稍后检查。"));
}

QVariantMap themeDialogProperties() {
    const auto option = [](const char* en, const char* zh, const char* value) {
        return QVariantMap{{QStringLiteral("label"), t(QString::fromUtf8(en), QString::fromUtf8(zh))},
                           {QStringLiteral("value"), QString::fromLatin1(value)}};
    };
    const QVariantList options{option("Light", "浅色", "light"), option("Dark", "深色", "dark"),
                               option("System", "自动", "system")};
    return {{QStringLiteral("title"), t(QStringLiteral("Theme Mode"), QStringLiteral("主题模式"))},
            {QStringLiteral("options"), options},
            {QStringLiteral("selected"), ThemeStore::instance().modeText()}};
}

QVariantMap languageDialogProperties() {
    const auto option = [](const QString& label, const char* value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), QString::fromLatin1(value)}};
    };
    const QVariantList options{option(t(QStringLiteral("System"), QStringLiteral("自动")), "system"),
                               option(QStringLiteral("中文"), "zh"), option(QStringLiteral("English"), "en")};
    return {{QStringLiteral("title"), t(QStringLiteral("Language"), QStringLiteral("语言"))},
            {QStringLiteral("options"), options},
            {QStringLiteral("selected"),
             ProfilePageState::localeValue(LocaleStore::instance().languageCode())}};
}

QVariantMap goalDialogProperties() {
    return {{QStringLiteral("selected"), DailySettingsStore::instance().goal()}};
}

// What the launch-at-login entry says, read and written off the UI thread.
QCoro::Task<bool> launchEntryOn() {
    QFuture<bool> reading = QtConcurrent::run([] { return desktop::LaunchAtLogin::instance().isEnabled(); });
    co_return co_await reading;
}

QCoro::Task<bool> syncSwitchOn() { co_return SyncService::instance().enabled(); }

QCoro::Task<bool> autoBreakOn() {
    const QMap<QString, QString> stored = co_await TimerSettingsStore::instance().load();
    const auto found = stored.constFind(QString::fromLatin1(settings::kAutoBreak));
    co_return settings::parseFlag(found == stored.cend() ? std::nullopt : std::optional<QString>(*found));
}

QCoro::Task<void> saveAutoBreak(bool on) {
    const SettingsEntries entry{{QString::fromLatin1(settings::kAutoBreak), on ? QStringLiteral("1") : QStringLiteral("0")}};
    co_await TimerSettingsStore::instance().saveAll(entry);
}

QCoro::Task<void> storeDailyGoal(int goal) {
    co_await DailySettingsStore::instance().setGoal(goal);
    AnalyticsService::instance().logDailyGoalSet(goal);
}

}  // namespace

ProfilePageState::ProfilePageState(QObject* parent)
    : QObject(parent),
      m_syncRow(new ProfileSettingsSwitchRowState(
          &syncSwitchOn, [this](bool on) { detached(toggleSync(on), QStringLiteral("Toggle data sync")); }, this)),
      m_autoBreakRow(new ProfileSettingsSwitchRowState(
          &autoBreakOn,
          [](bool on) { detachedWrite(saveAutoBreak(on), QStringLiteral("Save auto start break")); }, this)),
      m_launchRow(new ProfileSettingsSwitchRowState(
          &launchEntryOn, [this](bool on) { detached(setLaunchAtLogin(on), QStringLiteral("Launch at login")); },
          this)) {
    SyncService& sync = SyncService::instance();
    m_syncRow->reloadOn(&sync, &SyncService::enabledChanged);
    m_syncRow->reloadOn(sync.changeCounter(), &ChangeCounter::changed);
    m_autoBreakRow->reloadOn(&TimerSettingsStore::instance().changeCounter(), &ChangeCounter::changed);
    m_shown = current();
}

ProfilePageState::~ProfilePageState() {
    for (const auto& connection : m_connections) disconnect(connection);
}

void ProfilePageState::componentComplete() {
    UserStore& users = UserStore::instance();
    AuthService& auth = AuthService::instance();
    m_connections << connect(&users, &UserStore::userIdChanged, this, &ProfilePageState::publish)
                  << connect(&users, &UserStore::hasAccountChanged, this, &ProfilePageState::publish)
                  << connect(&auth, &AccountSource::accountChanged, this, &ProfilePageState::publish)
                  << connect(&Texts::instance(), &Texts::languageChanged, this,
                             &ProfilePageState::displayTitleChanged)
                  << connect(&DailySettingsStore::instance(), &DailySettingsStore::goalChanged, this,
                             &ProfilePageState::dailyGoalChanged);
    // The card follows the account's name wherever it was changed.
    if (backend::BackendClient* client = auth.client())
        m_connections << connect(client->auth(), &backend::AuthClient::authStateChanged, this,
                                 &ProfilePageState::publish);
    publish();
    m_syncRow->startLoad();
    m_autoBreakRow->startLoad();
    m_launchRow->startLoad();
}

std::optional<QString> ProfilePageState::accountTitle(bool signedIn, const std::optional<QString>& displayName,
                                                      const std::optional<QString>& email) {
    if (!signedIn) return std::nullopt;
    if (displayName && !displayName->isEmpty()) return displayName;
    if (email && !email->isEmpty()) return email;
    return std::nullopt;
}

QString ProfilePageState::localeValue(const std::optional<QString>& languageCode) {
    return settings::localeText(languageCode);
}

std::optional<QString> ProfilePageState::localeFromValue(const QString& value) { return settings::parseLocale(value); }

ProfilePageState::Shown ProfilePageState::current() const {
    const bool signedIn = UserStore::instance().hasAccount();
    const AuthService& auth = AuthService::instance();
    return {signedIn, accountTitle(signedIn, auth.displayName(), auth.email())};
}

QString ProfilePageState::displayTitle() const {
    return m_shown.title.value_or(t(QStringLiteral("Not signed in"), QStringLiteral("未登录")));
}

int ProfilePageState::dailyGoal() const { return DailySettingsStore::instance().goal(); }

void ProfilePageState::publish() {
    const Shown before = m_shown;
    m_shown = current();
    if (m_shown.signedIn != before.signedIn) emit signedInChanged();
    if (m_shown.title != before.title) emit displayTitleChanged();
}

void ProfilePageState::setDeleteBusy(bool busy) {
    if (busy == m_deleteBusy) return;
    m_deleteBusy = busy;
    emit deleteBusyChanged();
}

// ---- the rows

void ProfilePageState::openLogin() { detached(runOpenLogin(), QStringLiteral("Opening the sign-in page")); }

QCoro::Task<void> ProfilePageState::runOpenLogin() {
    AnalyticsService::instance().logLoginOpen(loginSource());
    co_await showLoginPage();
}

void ProfilePageState::editProfile() { detached(runEditProfile(), QStringLiteral("Editing the profile")); }

QCoro::Task<void> ProfilePageState::runEditProfile() {
    if (!UserStore::instance().hasAccount()) {
        co_await runOpenLogin();
        co_return;
    }
    QPointer<ProfilePageState> self(this);
    const std::optional<bool> saved = co_await showEditProfilePage();
    if (saved == true && stillShown(self)) publish();
}

void ProfilePageState::openNotificationSettings() {
    const NoticeContext notices = NoticeHost::capture();
    const bool permitted = NotificationService::hasPermission();
    AnalyticsService::instance().logNotificationPermission(
        permitted ? QStringLiteral("granted") : QStringLiteral("denied"), QStringLiteral("profile"));
    if (permitted) {
        notices.show(QStringLiteral("Notifications are on"), QStringLiteral("通知已开启"));
        return;
    }
    Notice notice;
    notice.text = notices.t(QStringLiteral("Notifications are off. Turn them on in system settings."),
                            QStringLiteral("通知未开启，请在系统设置里打开。"));
    notice.actionLabel = notices.t(QStringLiteral("Settings"), QStringLiteral("去设置"));
    notice.onAction = [] { NotificationService::openSystemSettings(); };
    notices.show(notice);
}

QCoro::Task<void> ProfilePageState::toggleSync(bool on) {
    const NoticeContext notices = NoticeHost::capture();
    SyncService& sync = SyncService::instance();
    QPointer<ProfileSettingsSwitchRowState> row(m_syncRow);
    row->setBusy(true);
    try {
        if (on) {
            const ConfirmRequest request = enableSyncRequest(notices);
            const std::optional<bool> answer = co_await Navigator::instance().confirm(request);
            if (answer != true) {
                // The row reads the switch again and shows off.
                sync.changeCounter()->raise();
                if (row) row->setBusy(false);
                co_return;
            }
        }
        co_await sync.setEnabled(on);
    } catch (...) {
        appLog(line("Toggle data sync failed: ", std::current_exception()));
        notices.show(QStringLiteral("Couldn't update sync settings. Please try again."),
                     QStringLiteral("同步设置失败，请稍后再试"));
        sync.changeCounter()->raise();
    }
    if (row) row->setBusy(false);
}

QCoro::Task<void> ProfilePageState::setLaunchAtLogin(bool on) {
    QPointer<ProfileSettingsSwitchRowState> row(m_launchRow);
    row->setBusy(true);
    // The reason it failed; empty when the entry was written or removed.
    QFuture<QString> writing = QtConcurrent::run([on] {
        try {
            desktop::LaunchAtLogin& entry = desktop::LaunchAtLogin::instance();
            if (on)
                entry.enable();
            else
                entry.disable();
            return QString();
        } catch (...) {
            return errorText(std::current_exception());
        }
    });
    const QString failure = co_await writing;
    // Not shown; the switch shows what the entry says again.
    if (!failure.isEmpty()) appLog(QStringLiteral("Launch at login failed: ") + failure);
    if (!row) co_return;
    row->setBusy(false);
    if (!failure.isEmpty()) co_await row->load();
}

void ProfilePageState::deleteAccount() {
    if (m_deleteBusy) return;
    detached(runDeleteAccount(), QStringLiteral("Deleting the account"));
}

QCoro::Task<void> ProfilePageState::runDeleteAccount() {
    QPointer<ProfilePageState> self(this);
    // The outcome is shown through the app's host: signing out replaces this page.
    const NoticeContext notices = NoticeHost::capture();
    const bool chinese = inChinese(notices);
    setDeleteBusy(true);

    const ConfirmRequest warning = deleteAccountRequest(notices);
    const std::optional<bool> goOn = co_await Navigator::instance().confirm(warning);
    std::optional<bool> confirmed;
    if (goOn == true && stillShown(self)) confirmed = co_await showDeleteAccountConfirmDialog(chinese);
    if (confirmed != true || !stillShown(self)) {
        if (self) setDeleteBusy(false);
        co_return;
    }

    SyncService& sync = SyncService::instance();
    AuthService& auth = AuthService::instance();
    const bool syncWasOn = sync.enabled();
    std::exception_ptr failure;
    try {
        co_await sync.stopForAccountDeletion();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        appLog(line("Stop sync before account deletion failed: ", failure));
        if (syncWasOn) {
            try {
                co_await sync.setEnabled(true);
            } catch (...) {
                appLog(line("Restore sync after stopping it for deletion failed: ", std::current_exception()));
            }
        }
        if (stillShown(self)) {
            showDeletionError(notices, deleteAccountErrorMessage(failure, chinese));
            setDeleteBusy(false);
        }
        co_return;
    }

    try {
        co_await auth.deleteAccount();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Sync stays off: whether the account is gone is unknown.
        appLog(line("Delete account failed: ", failure));
        if (stillShown(self)) {
            showDeletionError(notices, deleteAccountErrorMessage(failure, chinese) + QLatin1Char(' ') +
                                           deletionUnconfirmedText(notices));
            setDeleteBusy(false);
        }
        co_return;
    }

    // Every step runs, whatever became of the one before.
    bool incomplete = false;
    try {
        co_await sync.clearLocalData();
    } catch (...) {
        appLog(line("Clear local data after account deletion failed: ", std::current_exception()));
        incomplete = true;
    }
    try {
        ActiveFocusStore::instance().clear();
    } catch (...) {
        appLog(line("Clear active focus after account deletion failed: ", std::current_exception()));
        incomplete = true;
    }
    try {
        co_await auth.signOut();
    } catch (...) {
        appLog(line("Sign out after account deletion failed: ", std::current_exception()));
        incomplete = true;
    }
    if (incomplete)
        notices.show(QStringLiteral("The account was deleted from the cloud, but local cleanup was incomplete. Please "
                                    "check this device's data."),
                     QStringLiteral("账号已从云端删除，但本机清理未完成。请检查本机数据。"));
    else
        notices.show(QStringLiteral("Account deleted"), QStringLiteral("账号已删除"));
    if (self) setDeleteBusy(false);
}

void ProfilePageState::selectTheme() { detached(runSelectTheme(), QStringLiteral("Choosing the theme")); }

QCoro::Task<void> ProfilePageState::runSelectTheme() {
    const QVariantMap properties = themeDialogProperties();
    const std::optional<QVariant> chosen = co_await Navigator::instance().showDialog(choiceDialogType(), properties);
    if (!chosen) co_return;
    detachedWrite(ThemeStore::instance().setMode(settings::parseThemeMode(chosen->toString())),
                  QStringLiteral("Storing the theme"));
}

void ProfilePageState::selectLanguage() { detached(runSelectLanguage(), QStringLiteral("Choosing the language")); }

QCoro::Task<void> ProfilePageState::runSelectLanguage() {
    const QVariantMap properties = languageDialogProperties();
    const std::optional<QVariant> chosen = co_await Navigator::instance().showDialog(choiceDialogType(), properties);
    if (!chosen) co_return;
    detachedWrite(LocaleStore::instance().setLocale(localeFromValue(chosen->toString())),
                  QStringLiteral("Storing the language"));
}

void ProfilePageState::selectDailyGoal() { detached(runSelectDailyGoal(), QStringLiteral("Choosing the daily goal")); }

QCoro::Task<void> ProfilePageState::runSelectDailyGoal() {
    const QVariantMap properties = goalDialogProperties();
    const std::optional<QVariant> chosen = co_await Navigator::instance().showDialog(goalDialogType(), properties);
    bool isNumber = false;
    const int goal = chosen ? chosen->toInt(&isNumber) : 0;
    if (!isNumber) co_return;
    // A failed store skips the event (and is logged).
    detachedWrite(storeDailyGoal(goal), QStringLiteral("Storing the daily goal"));
}

void ProfilePageState::openFeedback() { detached(showFeedbackPage(), QStringLiteral("Opening the feedback page")); }

void ProfilePageState::openAbout() { detached(showAboutPage(), QStringLiteral("Opening the about page")); }

void ProfilePageState::signOut() { detached(runSignOut(), QStringLiteral("Signing out")); }

QCoro::Task<void> ProfilePageState::runSignOut() {
    const NoticeContext notices = NoticeHost::capture();
    const ConfirmRequest request = signOutRequest(notices);
    const std::optional<bool> answer = co_await Navigator::instance().confirm(request);
    if (answer != true) co_return;
    try {
        co_await AuthService::instance().signOut();
    } catch (...) {
        // Shown whether or not the page is still there.
        appLog(line("Sign out failed: ", std::current_exception()));
        notices.show(QStringLiteral("Sign-out failed. Please try again."), QStringLiteral("操作失败，请稍后重试"));
    }
}

}  // namespace tamrivel
