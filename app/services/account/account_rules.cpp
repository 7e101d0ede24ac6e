#include "services/account/account_rules.h"

namespace tamrivel::account {

namespace {

Words words(const char* english, const char* chinese) {
    return {QString::fromUtf8(english), QString::fromUtf8(chinese)};
}

const char* const kTermsEn = "Terms of Use";
const char* const kPrivacyEn = "Privacy Policy";
const char* const kTermsZh = "使用条款";
const char* const kPrivacyZh = "隐私政策";

}  // namespace

std::optional<Words> emailError(const QString& field) {
    const QString address = field.trimmed();
    if (address.isEmpty()) return words("Please enter your email", "请输入邮箱");
    if (address.contains(QLatin1Char('@')) && address.contains(QLatin1Char('.'))) return std::nullopt;
    return words("Please enter a valid email address", "请输入有效的邮箱地址");
}

std::optional<Words> codeError(const QString& field) {
    const QString code = field.trimmed();
    if (code.isEmpty()) return words("Please enter the code", "请输入验证码");
    if (code.size() != kCodeLength) return words("The code is 8 digits", "验证码为 8 位数字");
    return std::nullopt;
}

std::optional<Words> enteredPasswordError(const QString& password) {
    if (password.isEmpty()) return words("Please enter your password", "请输入密码");
    return std::nullopt;
}

std::optional<Words> newPasswordError(const QString& password) {
    if (password.isEmpty()) return words("Please enter your password", "请输入密码");
    if (password.size() < kMinPasswordLength)
        return words("Password must be at least 6 characters", "密码至少需要 6 位");
    return std::nullopt;
}

std::optional<Words> confirmationError(const QString& password, const QString& confirmation) {
    if (confirmation == password) return std::nullopt;
    return words("Passwords do not match", "两次输入的密码不一致");
}

std::optional<Words> displayNameError(const QString& name) {
    if (name.trimmed().isEmpty()) return words("Please enter a display name", "请输入显示名称");
    return std::nullopt;
}

Words unavailableText() {
    return words("Can't reach the sign-in service. Check your network.", "无法连接登录服务，请检查网络");
}

Words codeSentText(const QString& address) {
    return {QStringLiteral("Code sent to ") + address + QStringLiteral(". Check your inbox (and spam)."),
            QStringLiteral("验证码已发送至 ") + address + QStringLiteral("，请查收（也看看垃圾邮件）")};
}

Words deferredClaimText() {
    return words("You're signed in, but this device's data couldn't be moved to your account yet. It will be "
                 "moved the next time the app starts.",
                 "已登录，但本机数据暂未能转入账号，下次启动应用时会再次转入。");
}

Words registeredText() {
    return words("Registered. Please confirm your email, then sign in.", "注册成功，请到邮箱完成确认后登录");
}

Words passwordResetText() { return words("Password reset. You're signed in.", "密码已重置，已为你登录"); }

QList<LegalPiece> legalNoticePieces(bool chinese) {
    const QString terms = QString::fromUtf8(chinese ? kTermsZh : kTermsEn);
    const QString privacy = QString::fromUtf8(chinese ? kPrivacyZh : kPrivacyEn);
    const QString sentence = chinese ? QStringLiteral("注册即表示你已阅读并同意《") + terms +
                                           QStringLiteral("》和《") + privacy + QStringLiteral("》。")
                                     : QStringLiteral("By signing up, you agree to our ") + terms +
                                           QStringLiteral(" and ") + privacy + QStringLiteral(".");
    QList<LegalPiece> pieces;
    qsizetype at = 0;
    while (at < sentence.size()) {
        const qsizetype termsAt = sentence.indexOf(terms, at);
        const qsizetype privacyAt = sentence.indexOf(privacy, at);
        if (termsAt < 0 && privacyAt < 0) break;
        const bool takeTerms = termsAt >= 0 && (privacyAt < 0 || termsAt <= privacyAt);
        const qsizetype start = takeTerms ? termsAt : privacyAt;
        const QString& name = takeTerms ? terms : privacy;
        if (start > at) pieces.append({sentence.mid(at, start - at), QString()});
        pieces.append({name, takeTerms ? QStringLiteral("terms") : QStringLiteral("privacy")});
        at = start + name.size();
    }
    if (at < sentence.size()) pieces.append({sentence.mid(at), QString()});
    return pieces;
}

QString legalNoticeMarkup(bool chinese, const QColor& linkColour) {
    const QString colour = linkColour.name(QColor::HexRgb);
    QString markup;
    for (const LegalPiece& piece : legalNoticePieces(chinese)) {
        const QString text = piece.text.toHtmlEscaped();
        if (piece.link.isEmpty()) {
            markup += text;
            continue;
        }
        QString name = text;
        name.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        markup += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:underline\">"
                                 "<span style=\"color:%2; font-weight:600\">%3</span></a>")
                      .arg(piece.link, colour, name);
    }
    return markup;
}

QString legalLinkUrl(const QString& productSite, const QString& link) { return productSite + QLatin1Char('/') + link; }

}  // namespace tamrivel::account
