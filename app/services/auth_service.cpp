#include "services/auth_service.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>

#include <stdexcept>

#include "l10n/texts.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/errors.h"
#include "platform/desktop/app_config.h"
#include "platform/desktop/preferences.h"
#include "services/analytics_service.h"
#include "services/app_environment.h"
#include "services/garden_repository.h"
#include "services/log/app_file_logger.h"
#include "services/session_keyring_store.h"
#include "services/session_preferences_store.h"
#include "services/settings/settings_keys.h"
#include "utils/error_text.h"
#include "platform/clock/clock.h"

namespace tamrivel {

namespace {

using backend::AuthClient;

constexpr qint64 kNewAccountWindowMs = 10 * 60 * 1000;

const QString kDisplayNameKey = QStringLiteral("display_name");

// RFC 3339 with 0-9 fraction digits and "Z" or an offset.
std::optional<qint64> parseTimestamp(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[Tt "
                       "](\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,9}))?(Z|z|[+-]\\d{2}:?\\d{2})?$"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QString fraction = (m.captured(3) + QStringLiteral("000")).left(3);
    QString zone = m.captured(4);
    if (zone.isEmpty() || zone.compare(QStringLiteral("z"), Qt::CaseInsensitive) == 0)
        zone = QStringLiteral("Z");
    else if (zone.size() == 5)
        zone.insert(3, QLatin1Char(':'));
    const QDateTime t = QDateTime::fromString(
        m.captured(1) + QLatin1Char('T') + m.captured(2) + QLatin1Char('.') + fraction + zone,
        Qt::ISODateWithMs);
    if (!t.isValid()) return std::nullopt;
    return t.toMSecsSinceEpoch();
}

}  // namespace

// ---- service

LocalDataSteps gardenRepositorySteps() {
    LocalDataSteps steps;
    steps.claimLocalData = [](QString fromUserId, QString toUserId) {
        return GardenRepository::instance().claimLocalData(fromUserId, toUserId);
    };
    steps.flowerDefaultsIfEmpty = [] {
        return GardenRepository::instance().flowerDefaultsIfEmpty();
    };
    return steps;
}

AuthService& AuthService::instance() {
    static AuthService* service = new AuthService(
        UserStore::instance(), AnalyticsService::instance(), gardenRepositorySteps());
    return *service;
}

AuthService::AuthService(UserStore& users, AnalyticsService& analytics, LocalDataSteps steps,
                         QObject* parent)
    : AccountSource(parent), m_users(users), m_analytics(analytics), m_steps(std::move(steps)) {
    m_users.setAccountSource(this);
}

AuthService::~AuthService() = default;

backend::ClientOptions AuthService::clientOptions(const desktop::AppConfig& config) {
    if (config.backendUrl.trimmed().isEmpty())
        throw std::runtime_error("no backend URL is configured");
    if (config.backendPublishableKey.trimmed().isEmpty())
        throw std::runtime_error("no backend publishable key is configured");
    backend::ClientOptions options;
    options.baseUrl = config.backendUrl.trimmed();
    options.apiKey = config.backendPublishableKey.trimmed();
    return options;
}

QCoro::Task<void> AuthService::initialize() {
    std::unique_ptr<SessionKeyringStore> store;
    std::optional<backend::ClientOptions> options;
    QString failure;
    try {
        options = clientOptions(AppEnvironment::instance().config());
        desktop::Preferences& preferences = AppEnvironment::instance().preferences();
        const QString key = SessionPreferencesStore::storageKey(options->baseUrl);
        const QString service = QString::fromLatin1(kProductName);
        store = co_await SessionKeyringStore::open(preferences, key, service);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Supabase initialize failed: ") + failure;
        co_return;
    }
    initializeWith(*options, std::move(store));
}

bool AuthService::initializeWith(const backend::ClientOptions& options,
                                 std::unique_ptr<backend::SessionStore> store) {
    try {
        if (!store) throw std::runtime_error("no session store");
        auto client = std::make_unique<backend::BackendClient>(options, store.get());
        connect(client->auth(), &AuthClient::authStateChanged, this, &AuthService::onAuthEvent);
        m_client.reset();
        m_store = std::move(store);
        m_client = std::move(client);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Supabase initialize failed: ") +
                                  QString::fromUtf8(e.what());
    }
    return m_client != nullptr;
}

void AuthService::onAuthEvent(AuthClient::Event event) {
    // A sign-in switches the effective id only once the device's rows are claimed
    // (activateAccount); a sign-out of any kind, a refused refresh included, at once.
    if (event == AuthClient::Event::SignedOut) emit accountChanged();
}

bool AuthService::isSignedIn() const {
    return m_client && m_client->auth()->isSignedIn();
}

std::optional<backend::User> AuthService::currentUser() const {
    if (!m_client) return std::nullopt;
    return m_client->auth()->currentUser();
}

std::optional<QString> AuthService::email() const {
    const std::optional<backend::User> user = currentUser();
    if (!user) return std::nullopt;
    return user->email;
}

std::optional<QString> AuthService::displayName() const {
    const std::optional<backend::User> user = currentUser();
    if (!user) return std::nullopt;
    const QJsonValue value = user->userMetadata.value(kDisplayNameKey);
    if (!value.isString()) return std::nullopt;
    const QString name = value.toString().trimmed();
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> AuthService::currentUserId() const {
    const std::optional<backend::User> user = currentUser();
    if (!user || user->id.isEmpty()) return std::nullopt;
    return user->id;
}

bool AuthService::isNewAccount(const QString& createdAt, qint64 nowMs) {
    const std::optional<qint64> created = parseTimestamp(createdAt);
    if (!created) return false;
    return qAbs(nowMs - *created) < kNewAccountWindowMs;
}

AuthClient& AuthService::requireAuth() const {
    if (!m_client) throw std::runtime_error("the account service is not available");
    return *m_client->auth();
}

namespace {

QString pendingClaimKey() { return QString::fromLatin1(prefs::kDeferredClaimAccount); }

void rememberDeferredClaim(const QString& accountId) {
    try {
        AppEnvironment::instance().preferences().setString(pendingClaimKey(), accountId);
    } catch (const std::exception& e) {
        appFileLogger().error(QStringLiteral("Remembering the deferred move of this device's data failed"),
                              QString::fromUtf8(e.what()));
    }
}

void forgetDeferredClaim() {
    try {
        AppEnvironment::instance().preferences().remove(pendingClaimKey());
    } catch (const std::exception& e) {
        appFileLogger().error(QStringLiteral("Forgetting the deferred move of this device's data failed"),
                              QString::fromUtf8(e.what()));
    }
}

std::optional<QString> deferredClaimAccount() {
    try {
        return AppEnvironment::instance().preferences().getString(pendingClaimKey());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

QCoro::Task<bool> AuthService::activateAccount() {
    const std::optional<QString> account = currentUserId();
    if (!account) co_return true;
    const QString deviceId = m_users.deviceId();
    const QString accountId = *account;
    std::exception_ptr failure;
    try {
        if (m_steps.claimLocalData)
            co_await m_steps.claimLocalData(deviceId, accountId);
        else
            appFileLogger().warning(
                QStringLiteral("Sign-in without the local data steps: rows stay with the device"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Signed in either way: the effective id follows the session.
    m_users.syncWithAuth();
    if (!failure) {
        try {
            if (m_steps.flowerDefaultsIfEmpty) co_await m_steps.flowerDefaultsIfEmpty();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure) co_return true;
    appFileLogger().error(QStringLiteral("Moving this device's data to the account failed"), errorText(failure));
    rememberDeferredClaim(accountId);
    co_return false;
}

QCoro::Task<void> AuthService::retryDeferredClaim() {
    const std::optional<QString> pending = deferredClaimAccount();
    if (!pending) co_return;
    const std::optional<QString> account = currentUserId();
    if (!account || *account != *pending) {
        forgetDeferredClaim();
        co_return;
    }
    const QString deviceId = m_users.deviceId();
    const QString accountId = *account;
    std::exception_ptr failure;
    int moved = 0;
    try {
        if (m_steps.claimLocalData) moved = co_await m_steps.claimLocalData(deviceId, accountId);
        if (m_steps.flowerDefaultsIfEmpty) co_await m_steps.flowerDefaultsIfEmpty();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        appFileLogger().error(QStringLiteral("Moving this device's data to the account failed again"),
                              errorText(failure));
        co_return;
    }
    forgetDeferredClaim();
    appFileLogger().info(QStringLiteral("Moved %1 rows of this device to the account").arg(moved));
}

QCoro::Task<SignInOutcome> AuthService::signIn(QString email, QString password) {
    AuthClient& auth = requireAuth();
    const QString address = email.trimmed();
    co_await auth.signInWithPassword(address, password);
    const bool moved = co_await activateAccount();
    m_analytics.logSignIn(QStringLiteral("email"));
    SignInOutcome outcome;
    outcome.claimDeferred = !moved;
    co_return outcome;
}

QCoro::Task<SignUpOutcome> AuthService::signUp(QString name, QString email, QString password) {
    AuthClient& auth = requireAuth();
    const QString address = email.trimmed();
    QJsonObject data;
    data.insert(kDisplayNameKey, name.trimmed());
    const backend::SignUpResult result = co_await auth.signUp(address, password, data);

    std::optional<backend::User> user = result.user;
    if (!user && result.session) user = result.session->user;
    const bool verified = user && user->emailConfirmedAt.has_value();
    SignUpOutcome outcome;
    outcome.signedIn = result.session.has_value();
    if (outcome.signedIn) {
        const bool moved = co_await activateAccount();
        outcome.claimDeferred = !moved;
    }
    m_analytics.logSignUp(QStringLiteral("email"), verified);
    co_return outcome;
}

QCoro::Task<void> AuthService::sendLoginCode(QString email) {
    AuthClient& auth = requireAuth();
    const QString address = email.trimmed();
    const QJsonObject noData;
    co_await auth.sendEmailCode(address, true, noData);
}

QCoro::Task<SignInOutcome> AuthService::verifyLoginCode(QString email, QString code) {
    AuthClient& auth = requireAuth();
    const QString address = email.trimmed();
    const QString token = code.trimmed();
    co_await auth.verifyEmailCode(address, token, AuthClient::OtpType::Email);
    const bool moved = co_await activateAccount();
    const std::optional<backend::User> user = currentUser();
    if (user && isNewAccount(user->createdAt, Clock::instance().nowMs()))
        m_analytics.logSignUp(QStringLiteral("email_code"), user->emailConfirmedAt.has_value());
    else
        m_analytics.logSignIn(QStringLiteral("email_code"));
    SignInOutcome outcome;
    outcome.claimDeferred = !moved;
    co_return outcome;
}

QCoro::Task<void> AuthService::sendPasswordResetCode(QString email) {
    AuthClient& auth = requireAuth();
    const QString address = email.trimmed();
    co_await auth.sendRecoveryCode(address);
}

QCoro::Task<SignInOutcome> AuthService::verifyRecoveryCode(QString email, QString code) {
    AuthClient& auth = requireAuth();
    const QString address = email.trimmed();
    const QString token = code.trimmed();
    co_await auth.verifyEmailCode(address, token, AuthClient::OtpType::Recovery);
    const bool moved = co_await activateAccount();
    m_analytics.logSignIn(QStringLiteral("recovery_code"));
    SignInOutcome outcome;
    outcome.claimDeferred = !moved;
    co_return outcome;
}

QCoro::Task<void> AuthService::updatePassword(QString password) {
    AuthClient& auth = requireAuth();
    backend::UserUpdate update;
    update.password = password;
    co_await auth.updateUser(update);
}

QCoro::Task<void> AuthService::updateDisplayName(QString name) {
    AuthClient& auth = requireAuth();
    backend::UserUpdate update;
    QJsonObject data;
    data.insert(kDisplayNameKey, name.trimmed());
    update.data = data;
    co_await auth.updateUser(update);
}

QCoro::Task<void> AuthService::signOut() {
    AuthClient& auth = requireAuth();
    try {
        // The client drops the session before it sends the request.
        co_await auth.signOut();
    } catch (const backend::BackendError&) {
        // Best effort: an unreachable backend or a session it no longer knows.
    }
    m_users.syncWithAuth();
    if (m_steps.flowerDefaultsIfEmpty) co_await m_steps.flowerDefaultsIfEmpty();
}

QCoro::Task<void> AuthService::deleteAccount() {
    AuthClient& auth = requireAuth();
    Q_UNUSED(auth);
    const QString procedure = QStringLiteral("delete_account");
    co_await m_client->rest()->rpc(procedure);
}

// ---- error texts

namespace {

struct CodeText {
    const char* code;
    const char* english;
    const char* chinese;
};

// Known codes of the authentication service.
const CodeText kAuthCodeTexts[] = {
    {"invalid_credentials", "Incorrect email or password", "邮箱或密码不正确"},
    {"email_not_confirmed", "Please confirm your email first", "请先到邮箱完成确认"},
    {"user_already_exists", "This email is already registered", "该邮箱已被注册"},
    {"email_exists", "This email is already registered", "该邮箱已被注册"},
    {"weak_password", "Password must be at least 6 characters", "密码至少需要 6 位"},
    {"email_address_invalid", "Please enter a valid email address", "请输入有效的邮箱地址"},
    {"over_email_send_rate_limit", "Too many attempts. Please try again later.",
     "尝试过于频繁，请稍后再试"},
    {"over_request_rate_limit", "Too many attempts. Please try again later.",
     "尝试过于频繁，请稍后再试"},
    {"otp_expired", "The code is incorrect or has expired", "验证码不正确或已过期"},
    {"same_password", "New password can't be the same as the current one",
     "新密码不能与当前密码相同"},
};

AccountErrorText fixed(const char* english, const char* chinese) {
    return {QString::fromUtf8(english), QString::fromUtf8(chinese)};
}

AccountErrorText authTextOf(const backend::AuthError& e) {
    const QString code = e.code();
    for (const CodeText& entry : kAuthCodeTexts)
        if (code == QLatin1String(entry.code)) return fixed(entry.english, entry.chinese);
    return {e.message(), e.message()};
}

std::optional<AccountErrorText> restDeletionText(const backend::RestError& e) {
    const QString code = e.code();
    const QString message = e.message().toLower();
    if (code == QLatin1String("PGRST202") || code == QLatin1String("PGRST203") ||
        (message.contains(QLatin1String("could not find the function")) &&
         message.contains(QLatin1String("delete_account"))))
        return fixed(
            "Account deletion isn't set up on the server yet (the delete_account function is "
            "missing).",
            "服务端还没部署删除账号接口（缺少 delete_account 函数）。");
    if (code == QLatin1String("42501") || message.contains(QLatin1String("permission denied")))
        return fixed(
            "The server refused the deletion: the delete_account function is missing its "
            "execute permission or isn't SECURITY DEFINER.",
            "服务端拒绝了删除操作：delete_account 函数缺少 EXECUTE 权限，或没写成 SECURITY "
            "DEFINER。");
    return std::nullopt;
}

// An authentication error's own text; a REST error's from `restText` when it has one;
// otherwise `fallback`.
AccountErrorText errorTextOf(std::exception_ptr error, AccountErrorText fallback,
                             std::optional<AccountErrorText> (*restText)(const backend::RestError&) = nullptr) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const backend::RestError& e) {
        if (restText)
            if (std::optional<AccountErrorText> text = restText(e)) return *text;
    } catch (const backend::AuthError& e) {
        return authTextOf(e);
    } catch (...) {
    }
    return fallback;
}

}  // namespace

AccountErrorText authErrorText(std::exception_ptr error) {
    return errorTextOf(std::move(error), fixed("Sign-in failed. Please try again.", "操作失败，请稍后重试"));
}

QString authErrorMessage(std::exception_ptr error, bool chinese) {
    return authErrorText(std::move(error)).in(chinese);
}

AccountErrorText deleteAccountErrorText(std::exception_ptr error) {
    return errorTextOf(std::move(error),
                       fixed("Couldn't delete the account. Please try again.", "删除账号失败，请稍后重试"),
                       &restDeletionText);
}

QString deleteAccountErrorMessage(std::exception_ptr error, bool chinese) {
    return deleteAccountErrorText(std::move(error)).in(chinese);
}

QString authErrorMessage(std::exception_ptr error, const Texts& texts) {
    return authErrorMessage(std::move(error), texts.isZh());
}

QString deleteAccountErrorMessage(std::exception_ptr error, const Texts& texts) {
    return deleteAccountErrorMessage(std::move(error), texts.isZh());
}

}  // namespace tamrivel
