// /auth/v1: password and one-time-code accounts with HS256 access tokens and rotating refresh
// tokens, answering in the shapes and with the error codes of the hosted service.
#include "crypto.h"
#include "json_util.h"
#include "jwt.h"
#include "server.h"

#include <algorithm>
#include <regex>

namespace tamrivel::devserver {

namespace {

constexpr std::size_t kMaxBody = 1 << 20;
constexpr int kMinPassword = 6;
constexpr int kMaxPassword = 72;
// One-time e-mail codes are 8 digits, as the hosted project sends them (the app asks for 8).
constexpr int kCodeLength = 8;

struct AuthError {
    int status;
    std::string code;
    std::string message;
    QJsonArray reasons;         // weak_password only
    std::string revokeTokensOf; // a session whose refresh tokens are revoked although the request failed
};

[[noreturn]] void fail(int status, const std::string& code, const std::string& message) {
    throw AuthError{status, code, message, {}};
}

// Requests that name API version 2024-01-01 or later get {code, message} and the header back;
// the others get the legacy {code: <status>, error_code, msg} with x-sb-error-code.
void writeAuthError(const httplib::Request& req, httplib::Response& res, const AuthError& e) {
    static const std::regex versionRe("^\\d{4}-\\d{2}-\\d{2}$");
    const std::string version = headerOr(req, "X-Supabase-Api-Version");
    const bool modern = std::regex_match(version, versionRe) && version >= "2024-01-01";
    QJsonObject body;
    if (modern) {
        body = {{"code", qs(e.code)}, {"message", qs(e.message)}};
        res.set_header("X-Supabase-Api-Version", "2024-01-01");
    } else {
        body = {{"code", e.status}, {"error_code", qs(e.code)}, {"msg", qs(e.message)}};
        res.set_header("x-sb-error-code", e.code);
    }
    if (e.code == "weak_password")
        body["weak_password"] = QJsonObject{{"message", qs(e.message)}, {"reasons", e.reasons}};
    writeJson(res, e.status, toJson(body));
}

QJsonObject requestBody(const httplib::Request& req) {
    if (req.body.size() > kMaxBody)
        fail(413, "request_entity_too_large", "Request body too large");
    std::string error;
    auto v = parseJson(req.body, &error);
    if (!v || !v->isObject())
        fail(400, "bad_json", "Could not parse request body as JSON: " + (v ? std::string("not an object") : error));
    return v->toObject();
}

std::optional<std::string> optString(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        fail(400, "bad_json", std::string("Could not parse request body as JSON: \"") + key + "\" must be a string");
    return ss(v.toString());
}

std::optional<QJsonObject> optObject(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        fail(400, "bad_json", std::string("Could not parse request body as JSON: \"") + key + "\" must be an object");
    return v.toObject();
}

std::string trimLower(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool validEmail(const std::string& email) {
    static const std::regex re(R"(^[^\s@<>(),;:"\[\]]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$)");
    return email.size() <= 255 && std::regex_match(email, re);
}

std::string checkedEmail(const std::string& raw, int status = 400,
                         const std::string& message = "Unable to validate email address: invalid format") {
    std::string email = trimLower(raw);
    if (!validEmail(email))
        fail(status, "validation_failed", message);
    return email;
}

// The hosted service also refuses well-formed addresses it cannot deliver to; here that is
// the reserved top-level domain ".invalid".
void checkDeliverable(const std::string& email) {
    static const std::string reserved = ".invalid";
    if (email.size() > reserved.size() && email.compare(email.size() - reserved.size(), reserved.size(), reserved) == 0)
        fail(400, "email_address_invalid", "Email address \"" + email + "\" is invalid");
}

void checkPasswordStrength(const std::string& password) {
    if (password.size() > std::size_t(kMaxPassword))
        fail(400, "validation_failed", "Password cannot be longer than 72 characters");
    if (password.size() < std::size_t(kMinPassword))
        throw AuthError{422, "weak_password", "Password should be at least 6 characters.", QJsonArray{"length"}};
}

// ---- users -------------------------------------------------------------------------------

struct User {
    std::string id;
    std::string email;
    std::string identityId;
    std::optional<std::string> passwordHash, confirmationHash, recoveryHash;
    std::optional<std::int64_t> emailConfirmedAt, confirmationSentAt, recoverySentAt, lastSignInAt;
    QJsonObject userMetadata, appMetadata;
    std::int64_t createdAt = 0, updatedAt = 0;
};

const char* kUserColumns =
    "id, email, identity_id, password_hash, confirmation_hash, recovery_hash, email_confirmed_at, "
    "confirmation_sent_at, recovery_sent_at, last_sign_in_at, user_metadata, app_metadata, "
    "created_at, updated_at";

QJsonObject parseObject(const std::string& text) {
    auto v = parseJson(text, nullptr);
    return v && v->isObject() ? v->toObject() : QJsonObject();
}

std::optional<User> loadUser(Store& store, const std::string& column, const std::string& value) {
    Stmt s(store.db(), std::string("SELECT ") + kUserColumns + " FROM users WHERE " + column + " = ?");
    s.bind(1, value);
    if (!s.step())
        return std::nullopt;
    User u;
    u.id = s.text(0);
    u.email = s.text(1);
    u.identityId = s.text(2);
    u.passwordHash = s.optText(3);
    u.confirmationHash = s.optText(4);
    u.recoveryHash = s.optText(5);
    u.emailConfirmedAt = s.optInteger(6);
    u.confirmationSentAt = s.optInteger(7);
    u.recoverySentAt = s.optInteger(8);
    u.lastSignInAt = s.optInteger(9);
    u.userMetadata = parseObject(s.text(10));
    u.appMetadata = parseObject(s.text(11));
    u.createdAt = s.integer(12);
    u.updatedAt = s.integer(13);
    return u;
}

void saveUser(Store& store, User& u) {
    u.updatedAt = nowMicros();
    Stmt s(store.db(), std::string("INSERT INTO users (") + kUserColumns +
                           ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON CONFLICT(id) DO UPDATE SET "
                           "email=excluded.email, password_hash=excluded.password_hash, "
                           "confirmation_hash=excluded.confirmation_hash, recovery_hash=excluded.recovery_hash, "
                           "email_confirmed_at=excluded.email_confirmed_at, "
                           "confirmation_sent_at=excluded.confirmation_sent_at, "
                           "recovery_sent_at=excluded.recovery_sent_at, last_sign_in_at=excluded.last_sign_in_at, "
                           "user_metadata=excluded.user_metadata, app_metadata=excluded.app_metadata, "
                           "updated_at=excluded.updated_at");
    s.bind(1, u.id).bind(2, u.email).bind(3, u.identityId).bindOpt(4, u.passwordHash);
    s.bindOpt(5, u.confirmationHash).bindOpt(6, u.recoveryHash).bindOpt(7, u.emailConfirmedAt);
    s.bindOpt(8, u.confirmationSentAt).bindOpt(9, u.recoverySentAt).bindOpt(10, u.lastSignInAt);
    s.bind(11, toJson(u.userMetadata)).bind(12, toJson(u.appMetadata));
    s.bind(13, u.createdAt).bind(14, u.updatedAt);
    s.run();
}

User newUser(const std::string& email, const QJsonObject& metadata) {
    User u;
    u.id = uuidV4();
    u.identityId = uuidV4();
    u.email = email;
    u.userMetadata = metadata;
    u.appMetadata = {{"provider", "email"}, {"providers", QJsonArray{"email"}}};
    u.createdAt = u.updatedAt = nowMicros();
    return u;
}

void setOpt(QJsonObject& o, const char* key, const std::optional<std::int64_t>& t) {
    if (t)
        o[key] = qs(isoTime(*t));
}

QJsonObject userJson(const User& u) {
    QJsonObject identityData = u.userMetadata;
    identityData["sub"] = qs(u.id);
    identityData["email"] = qs(u.email);
    identityData["email_verified"] = bool(u.emailConfirmedAt);
    identityData["phone_verified"] = false;
    QJsonObject identity{{"identity_id", qs(u.identityId)}, {"id", qs(u.id)}, {"user_id", qs(u.id)},
                         {"identity_data", identityData}, {"provider", "email"},
                         {"created_at", qs(isoTime(u.createdAt))}, {"updated_at", qs(isoTime(u.updatedAt))},
                         {"email", qs(u.email)}};
    setOpt(identity, "last_sign_in_at", u.lastSignInAt);
    QJsonObject o{{"id", qs(u.id)}, {"aud", "authenticated"}, {"role", "authenticated"},
                  {"email", qs(u.email)}, {"phone", ""}, {"app_metadata", u.appMetadata},
                  {"user_metadata", u.userMetadata}, {"identities", QJsonArray{identity}},
                  {"created_at", qs(isoTime(u.createdAt))}, {"updated_at", qs(isoTime(u.updatedAt))},
                  {"is_anonymous", false}};
    setOpt(o, "email_confirmed_at", u.emailConfirmedAt);
    setOpt(o, "confirmed_at", u.emailConfirmedAt);
    setOpt(o, "confirmation_sent_at", u.confirmationSentAt);
    setOpt(o, "recovery_sent_at", u.recoverySentAt);
    setOpt(o, "last_sign_in_at", u.lastSignInAt);
    return o;
}

void confirm(User& u) {
    if (!u.emailConfirmedAt)
        u.emailConfirmedAt = nowMicros();
    u.userMetadata["email_verified"] = true;
}

// ---- mail ----------------------------------------------------------------------------------

void checkInterval(const Config& cfg, const std::optional<std::int64_t>& sentAt) {
    if (!sentAt || cfg.emailInterval <= 0)
        return;
    const std::int64_t elapsed = (nowMicros() - *sentAt) / 1000000;
    if (elapsed < cfg.emailInterval)
        fail(429, "over_email_send_rate_limit",
             "For security purposes, you can only request this after " +
                 std::to_string(cfg.emailInterval - elapsed) + " seconds.");
}

// kind: "signup" (the confirmation code) or "magiclink"/"recovery" (which share one code slot).
void sendCode(DevServer& srv, User& u, const std::string& kind) {
    const bool confirmation = kind == "signup";
    checkInterval(srv.config(), confirmation ? u.confirmationSentAt : u.recoverySentAt);
    const std::string code = randomDigits(kCodeLength);
    const std::int64_t now = nowMicros();
    if (confirmation) {
        u.confirmationHash = sha224Hex(u.email + code);
        u.confirmationSentAt = now;
    } else {
        u.recoveryHash = sha224Hex(u.email + code);
        u.recoverySentAt = now;
    }
    Stmt s(srv.store().db(), "INSERT INTO outbox (email, kind, code, sent_at) VALUES (?, ?, ?, ?)");
    s.bind(1, u.email).bind(2, kind).bind(3, code).bind(4, now).run();
}

// ---- sessions ------------------------------------------------------------------------------

// A rotated token's successor, kept sealed with the rotated token itself: the server keeps
// only hashes of live tokens, yet whoever presents the rotated token again can be given the
// successor back.
std::string sealKey(const std::string& token, std::size_t length) {
    std::string key = hmacSha256(token, "refresh token successor");
    while (key.size() < length)
        key += hmacSha256(token, key);
    return key;
}

std::string sealWith(const std::string& token, const std::string& successor) {
    const std::string key = sealKey(token, successor.size());
    std::string out = successor;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ key[i]);
    return hexEncode(out);
}

std::optional<std::string> unsealWith(const std::string& token, const std::string& sealedHex) {
    if (sealedHex.size() % 2)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < sealedHex.size(); i += 2) {
        const auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10; };
        bytes.push_back(char(hex(sealedHex[i]) * 16 + hex(sealedHex[i + 1])));
    }
    const std::string key = sealKey(token, bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i]);
    return bytes;
}

// A new refresh token of the session, the successor of `parent` when given.
std::string grantRefreshToken(DevServer& srv, const std::string& sessionId, const std::string& parent = {}) {
    const std::string refresh = randomToken(32);
    Stmt s(srv.store().db(),
           "INSERT INTO refresh_tokens (token_hash, session_id, created_at, parent_hash) VALUES (?, ?, ?, ?)");
    s.bind(1, sha256Hex(refresh)).bind(2, sessionId).bind(3, nowMicros());
    if (parent.empty())
        s.bindNull(4);
    else
        s.bind(4, sha256Hex(parent));
    s.run();
    if (!parent.empty()) {
        Stmt r(srv.store().db(),
               "UPDATE refresh_tokens SET revoked = 1, revoked_at = ?, child_sealed = ? WHERE token_hash = ?");
        r.bind(1, nowMicros()).bind(2, sealWith(parent, refresh)).bind(3, sha256Hex(parent)).run();
    }
    return refresh;
}

QJsonObject issueTokens(DevServer& srv, const User& u, const std::string& sessionId, const QJsonArray& amr,
                        std::string refresh = {}) {
    if (refresh.empty())
        refresh = grantRefreshToken(srv, sessionId);

    const std::int64_t iat = nowSeconds();
    const std::int64_t exp = iat + srv.config().accessTokenTtl;
    const QJsonObject claims{{"iss", qs(srv.issuer())}, {"sub", qs(u.id)}, {"aud", "authenticated"},
                             {"exp", qint64(exp)}, {"iat", qint64(iat)}, {"email", qs(u.email)},
                             {"phone", ""}, {"app_metadata", u.appMetadata},
                             {"user_metadata", u.userMetadata}, {"role", "authenticated"},
                             {"aal", "aal1"}, {"amr", amr}, {"session_id", qs(sessionId)},
                             {"is_anonymous", false}};
    return QJsonObject{{"access_token", qs(signJwt(claims, srv.jwtSecret()))}, {"token_type", "bearer"},
                       {"expires_in", qint64(exp - iat)}, {"expires_at", qint64(exp)},
                       {"refresh_token", qs(refresh)}, {"user", userJson(u)}};
}

QJsonObject signIn(DevServer& srv, User& u, const std::string& method) {
    u.lastSignInAt = nowMicros();
    saveUser(srv.store(), u);
    const std::string sessionId = uuidV4();
    const QJsonArray amr{QJsonObject{{"method", qs(method)}, {"timestamp", qint64(nowSeconds())}}};
    Stmt s(srv.store().db(), "INSERT INTO sessions (id, user_id, amr, created_at) VALUES (?, ?, ?, ?)");
    s.bind(1, sessionId).bind(2, u.id).bind(3, toJson(amr)).bind(4, nowMicros()).run();
    return issueTokens(srv, u, sessionId, amr);
}

struct Caller {
    User user;
    std::string sessionId;
};

Caller requireUser(DevServer& srv, const httplib::Request& req) {
    static const std::regex bearer("^bearer (\\S+)$", std::regex::icase);
    std::smatch m;
    const std::string header = headerOr(req, "Authorization");
    if (!std::regex_match(header, m, bearer))
        fail(401, "no_authorization", "This endpoint requires a valid Bearer token");
    const JwtCheck check = verifyJwt(m[1].str(), srv.jwtSecret(), nowSeconds());
    switch (check.status) {
    case JwtCheck::Ok: break;
    case JwtCheck::Expired:
        fail(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired");
    case JwtCheck::BadSignature:
        fail(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, token signature is invalid");
    case JwtCheck::Malformed:
        fail(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, token is malformed");
    }
    const std::string sub = ss(check.claims.value("sub").toString());
    if (!looksLikeUuid(sub))
        fail(400, "bad_jwt", "invalid claim: sub claim must be a UUID");
    auto user = loadUser(srv.store(), "id", sub);
    if (!user)
        fail(403, "user_not_found", "User from sub claim in JWT does not exist");
    const std::string sessionId = ss(check.claims.value("session_id").toString());
    Stmt s(srv.store().db(), "SELECT 1 FROM sessions WHERE id = ? AND user_id = ?");
    s.bind(1, sessionId).bind(2, sub);
    if (!s.step())
        fail(403, "session_not_found", "Session from session_id claim in JWT does not exist");
    return {*user, sessionId};
}

// ---- operations ----------------------------------------------------------------------------

void signup(DevServer& srv, const httplib::Request& req, httplib::Response& res) {
    const QJsonObject body = requestBody(req);
    const auto rawEmail = optString(body, "email");
    const auto phone = optString(body, "phone");
    const auto password = optString(body, "password");
    const QJsonObject data = optObject(body, "data").value_or(QJsonObject());
    if ((!rawEmail || rawEmail->empty()) && (!phone || phone->empty()))
        fail(422, "anonymous_provider_disabled", "Anonymous sign-ins are disabled");
    if (!rawEmail || rawEmail->empty())
        fail(422, "phone_provider_disabled", "Phone signups are disabled");
    if (!password || password->empty())
        fail(400, "validation_failed", "Signup requires a valid password");
    checkPasswordStrength(*password);
    const std::string email = checkedEmail(*rawEmail);
    checkDeliverable(email);
    const bool autoconfirm = !srv.config().confirmEmail;

    if (auto existing = loadUser(srv.store(), "email", email)) {
        if (autoconfirm)
            fail(422, "user_already_exists", "User already registered");
        if (existing->emailConfirmedAt) {
            // Registering a confirmed address again discloses nothing: a made-up user, no mail.
            User fake = newUser(email, data);
            fake.confirmationSentAt = nowMicros();
            QJsonObject o = userJson(fake);
            o["identities"] = QJsonArray();
            writeJson(res, 200, toJson(o));
            return;
        }
        // Unconfirmed: the confirmation mail goes out again; the account is left as it was.
        sendCode(srv, *existing, "signup");
        saveUser(srv.store(), *existing);
        writeJson(res, 200, toJson(userJson(*existing)));
        return;
    }
    User u = newUser(email, data);
    u.passwordHash = hashPassword(*password);
    if (autoconfirm) {
        confirm(u);
        saveUser(srv.store(), u);
        writeJson(res, 200, toJson(signIn(srv, u, "password")));
        return;
    }
    sendCode(srv, u, "signup");
    saveUser(srv.store(), u);
    writeJson(res, 200, toJson(userJson(u)));
}

void passwordGrant(DevServer& srv, const QJsonObject& body, httplib::Response& res) {
    const auto rawEmail = optString(body, "email");
    const auto phone = optString(body, "phone");
    const std::string password = optString(body, "password").value_or("");
    if ((!rawEmail || rawEmail->empty()) && (!phone || phone->empty()))
        fail(400, "validation_failed", "missing email or phone");
    auto user = rawEmail ? loadUser(srv.store(), "email", trimLower(*rawEmail)) : std::nullopt;
    if (!user || !user->passwordHash || !verifyPassword(password, *user->passwordHash))
        fail(400, "invalid_credentials", "Invalid login credentials");
    if (!user->emailConfirmedAt)
        fail(400, "email_not_confirmed", "Email not confirmed");
    QJsonObject session = signIn(srv, *user, "password");
    if (password.size() < std::size_t(kMinPassword))
        session["weak_password"] = QJsonObject{{"message", "Password should be at least 6 characters."},
                                               {"reasons", QJsonArray{"length"}}};
    writeJson(res, 200, toJson(session));
}

void refreshGrant(DevServer& srv, const QJsonObject& body, httplib::Response& res) {
    const std::string token = optString(body, "refresh_token").value_or("");
    if (token.size() < 12)
        fail(400, "validation_failed", "Refresh token is not valid");
    Store& store = srv.store();
    const std::string hash = sha256Hex(token);
    std::string sessionId;
    bool revoked = false;
    std::int64_t revokedAt = 0;
    std::optional<std::string> childSealed;
    {
        Stmt s(store.db(), "SELECT session_id, revoked, revoked_at, child_sealed FROM refresh_tokens WHERE token_hash = ?");
        s.bind(1, hash);
        if (!s.step())
            fail(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
        sessionId = s.text(0);
        revoked = s.integer(1) != 0;
        revokedAt = s.optInteger(2).value_or(0);
        childSealed = s.optText(3);
    }
    std::string userId, amrText;
    {
        Stmt s(store.db(), "SELECT user_id, amr FROM sessions WHERE id = ?");
        s.bind(1, sessionId);
        if (!s.step())
            fail(400, "session_not_found", "Invalid Refresh Token: No Valid Session Found");
        userId = s.text(0);
        amrText = s.text(1);
    }
    auto user = loadUser(store, "id", userId);
    if (!user)
        fail(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");

    // The hosted service's rules for a token presented again: the parent of the session's
    // current token (a client that lost the answer) gets the current token back; an older
    // one is swapped again within the reuse interval; past it the session's tokens are all
    // revoked.
    std::string issued;
    if (revoked) {
        Stmt active(store.db(), "SELECT token_hash, parent_hash FROM refresh_tokens WHERE session_id = ? AND revoked = 0 "
                                "ORDER BY created_at DESC, rowid DESC LIMIT 1");
        active.bind(1, sessionId);
        if (active.step() && active.optText(1) == hash && childSealed) {
            const std::optional<std::string> current = unsealWith(token, *childSealed);
            if (current && sha256Hex(*current) == active.text(0))
                issued = *current;
        }
        if (issued.empty() && nowMicros() > revokedAt + srv.config().refreshTokenReuseInterval * 1000000)
            throw AuthError{400, "refresh_token_already_used", "Invalid Refresh Token: Already Used", {}, sessionId};
    }
    if (issued.empty())
        issued = grantRefreshToken(srv, sessionId, token);
    Stmt u(store.db(), "UPDATE sessions SET refreshed_at = ? WHERE id = ?");
    u.bind(1, nowMicros()).bind(2, sessionId).run();
    auto amr = parseJson(amrText, nullptr);
    writeJson(res, 200, toJson(issueTokens(srv, *user, sessionId, amr ? amr->toArray() : QJsonArray(), issued)));
}

void token(DevServer& srv, const httplib::Request& req, httplib::Response& res) {
    const std::string grant = req.has_param("grant_type") ? req.get_param_value("grant_type") : "";
    if (grant != "password" && grant != "refresh_token")
        fail(400, "invalid_credentials", "unsupported_grant_type");
    const QJsonObject body = requestBody(req);
    if (grant == "password")
        passwordGrant(srv, body, res);
    else
        refreshGrant(srv, body, res);
}

void otp(DevServer& srv, const httplib::Request& req, httplib::Response& res) {
    const QJsonObject body = requestBody(req);
    const auto rawEmail = optString(body, "email");
    const auto phone = optString(body, "phone");
    const QJsonObject data = optObject(body, "data").value_or(QJsonObject());
    const QJsonValue createUser = body.value("create_user");
    if (!createUser.isUndefined() && !createUser.isNull() && !createUser.isBool())
        fail(400, "bad_json", "Could not parse request body as JSON: \"create_user\" must be a boolean");
    if ((!rawEmail || rawEmail->empty()) && (!phone || phone->empty()))
        fail(400, "validation_failed", "One of email or phone must be set");
    if (!rawEmail || rawEmail->empty())
        fail(422, "phone_provider_disabled", "Unsupported phone provider");
    const std::string email = checkedEmail(*rawEmail);
    checkDeliverable(email);
    const bool autoconfirm = !srv.config().confirmEmail;

    auto user = loadUser(srv.store(), "email", email);
    if (!user) {
        if (!createUser.toBool(true))
            fail(422, "otp_disabled", "Signups not allowed for otp");
        user = newUser(email, data);  // no password: only codes sign this account in
    }
    if (!user->emailConfirmedAt && !autoconfirm) {
        sendCode(srv, *user, "signup");
    } else {
        confirm(*user);
        sendCode(srv, *user, "magiclink");
    }
    saveUser(srv.store(), *user);
    writeJson(res, 200, "{}");
}

void verify(DevServer& srv, const httplib::Request& req, httplib::Response& res) {
    static const std::vector<std::string> kTypes = {"signup", "invite", "recovery", "magiclink",
                                                    "email_change", "email", "sms", "phone_change"};
    const QJsonObject body = requestBody(req);
    const std::string type = optString(body, "type").value_or("");
    const std::string code = optString(body, "token").value_or("");
    const std::string tokenHash = optString(body, "token_hash").value_or("");
    const auto rawEmail = optString(body, "email");
    const auto phone = optString(body, "phone");
    if (type.empty())
        fail(400, "validation_failed", "Verify requires a verification type");
    if (code.empty() && tokenHash.empty())
        fail(400, "validation_failed", "Verify requires either a token or a token hash");
    if (rawEmail && !rawEmail->empty() && phone && !phone->empty())
        fail(400, "validation_failed", "Only an email address or phone number should be provided on verify");
    if (std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end())
        fail(400, "validation_failed", "Unsupported verification type");

    std::optional<User> user;
    std::string hash = tokenHash;
    std::string invalid = "Token has expired or is invalid";
    if (!code.empty()) {
        if (!rawEmail || rawEmail->empty())
            fail(400, "validation_failed", "Verify requires an email address or a phone number");
        const std::string email = checkedEmail(*rawEmail, 422, "Invalid email format");
        user = loadUser(srv.store(), "email", email);
        hash = sha224Hex(email + code);
    } else {
        invalid = "Email link is invalid or has expired";
        user = loadUser(srv.store(), "confirmation_hash", hash);
        if (!user)
            user = loadUser(srv.store(), "recovery_hash", hash);
    }
    if (!user)
        fail(403, "otp_expired", invalid);

    const auto fresh = [&](const std::optional<std::int64_t>& sentAt) {
        return sentAt && nowMicros() - *sentAt <= srv.config().otpTtl * 1000000;
    };
    const bool confirmationMatch = (type == "signup" || type == "email") && user->confirmationHash &&
                                   constantTimeEquals(*user->confirmationHash, hash) &&
                                   fresh(user->confirmationSentAt);
    const bool recoveryMatch = (type == "recovery" || type == "magiclink" || type == "email") &&
                               user->recoveryHash && constantTimeEquals(*user->recoveryHash, hash) &&
                               fresh(user->recoverySentAt);
    if (!confirmationMatch && !recoveryMatch)
        fail(403, "otp_expired", invalid);

    // Codes work once.
    if (confirmationMatch)
        user->confirmationHash.reset();
    else
        user->recoveryHash.reset();
    confirm(*user);
    const std::string method = type == "recovery" ? "recovery" : "otp";
    writeJson(res, 200, toJson(signIn(srv, *user, method)));
}

void recover(DevServer& srv, const httplib::Request& req, httplib::Response& res) {
    const QJsonObject body = requestBody(req);
    const auto rawEmail = optString(body, "email");
    if (!rawEmail || rawEmail->empty())
        fail(400, "validation_failed", "Password recovery requires an email");
    const std::string email = checkedEmail(*rawEmail);
    if (auto user = loadUser(srv.store(), "email", email)) {
        sendCode(srv, *user, "recovery");
        saveUser(srv.store(), *user);
    }
    writeJson(res, 200, "{}");
}

void getUser(DevServer& srv, const httplib::Request& req, httplib::Response& res) {
    writeJson(res, 200, toJson(userJson(requireUser(srv, req).user)));
}

void updateUser(DevServer& srv, const httplib::Request& req, httplib::Response& res) {
    Caller caller = requireUser(srv, req);
    User& u = caller.user;
    const QJsonObject body = requestBody(req);
    if (body.contains("app_metadata"))
        fail(403, "not_admin", "User not allowed");
    const auto password = optString(body, "password");
    const auto data = optObject(body, "data");
    const auto email = optString(body, "email");
    const auto phone = optString(body, "phone");
    if (email && trimLower(*email) != u.email)
        fail(400, "validation_failed", "Changing the e-mail address is not supported by this server");
    if (phone && !phone->empty())
        fail(400, "validation_failed", "Changing the phone number is not supported by this server");
    if (password) {
        checkPasswordStrength(*password);
        if (u.passwordHash && verifyPassword(*password, *u.passwordHash))
            fail(422, "same_password", "New password should be different from the old password.");
        u.passwordHash = hashPassword(*password);
    }
    if (data) {
        // Merged key by key; a null removes the key.
        for (auto it = data->begin(); it != data->end(); ++it) {
            if (it.value().isNull())
                u.userMetadata.remove(it.key());
            else
                u.userMetadata[it.key()] = it.value();
        }
    }
    saveUser(srv.store(), u);
    writeJson(res, 200, toJson(userJson(u)));
}

void logout(DevServer& srv, const httplib::Request& req, httplib::Response& res) {
    Caller caller = requireUser(srv, req);
    const std::string scope = req.has_param("scope") ? req.get_param_value("scope") : "global";
    std::string sql;
    if (scope == "global")
        sql = "DELETE FROM sessions WHERE user_id = ?1";
    else if (scope == "local")
        sql = "DELETE FROM sessions WHERE user_id = ?1 AND id = ?2";
    else if (scope == "others")
        sql = "DELETE FROM sessions WHERE user_id = ?1 AND id <> ?2";
    else
        fail(400, "validation_failed", "Unsupported logout scope");
    Stmt s(srv.store().db(), sql);
    s.bind(1, caller.user.id);
    if (scope != "global")
        s.bind(2, caller.sessionId);
    s.run();
    res.status = 204;
}

}  // namespace

void DevServer::registerAuth() {
    using Op = void (*)(DevServer&, const httplib::Request&, httplib::Response&);
    // The gateway lets /verify through without a key.
    const auto route = [this](Op op, bool needsKey) {
        return [this, op, needsKey](const httplib::Request& req, httplib::Response& res) {
            if (needsKey && !checkApiKey(req, res))
                return;
            auto lock = store().lock();
            try {
                Txn txn(store());
                op(*this, req, res);
                txn.commit();
            } catch (const AuthError& e) {
                if (!e.revokeTokensOf.empty()) {
                    Stmt d(store().db(), "UPDATE refresh_tokens SET revoked = 1, revoked_at = ? "
                                         "WHERE session_id = ? AND revoked = 0");
                    d.bind(1, nowMicros()).bind(2, e.revokeTokensOf).run();
                }
                writeAuthError(req, res, e);
            }
        };
    };
    m_routes.Post("/auth/v1/signup", route(signup, true));
    m_routes.Post("/auth/v1/token", route(token, true));
    m_routes.Post("/auth/v1/otp", route(otp, true));
    m_routes.Post("/auth/v1/verify", route(verify, false));
    m_routes.Post("/auth/v1/recover", route(recover, true));
    m_routes.Get("/auth/v1/user", route(getUser, true));
    m_routes.Put("/auth/v1/user", route(updateUser, true));
    m_routes.Post("/auth/v1/logout", route(logout, true));
}

}  // namespace tamrivel::devserver
