#pragma once

// The rules and fixed texts the sign-in, registration and password reset pages share:
// the e-mail rule, the code, password, confirmation and name checks, the notices, and
// the consent line cut into its plain and link pieces. Each text comes in both
// languages; the pages show the one of the active language.

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

#include "services/auth_service.h"

namespace tamrivel::account {

using Words = AccountErrorText;

// A backend code is this long; the pages test nothing else about it.
inline constexpr int kCodeLength = 8;
// Fewer UTF-16 code units than this is a weak new password.
inline constexpr int kMinPasswordLength = 6;

// Trimmed: empty is "Please enter your email"; an address holding an at sign and a
// full stop anywhere passes; anything else is "Please enter a valid email address".
std::optional<Words> emailError(const QString& field);
// Trimmed: empty, or not kCodeLength characters long.
std::optional<Words> codeError(const QString& field);
// As typed: only an empty password is refused (the sign-in page).
std::optional<Words> enteredPasswordError(const QString& password);
// As typed: empty, or shorter than kMinPasswordLength (registration and reset).
std::optional<Words> newPasswordError(const QString& password);
// Character for character; neither is trimmed.
std::optional<Words> confirmationError(const QString& password, const QString& confirmation);
// Trimmed: empty.
std::optional<Words> displayNameError(const QString& name);

// The backend client was never set up.
Words unavailableText();
// "Code sent to <address>. Check your inbox (and spam)."
Words codeSentText(const QString& address);
// A sign-in whose move of the device's rows to the account has to wait for the next start.
Words deferredClaimText();
Words registeredText();
Words passwordResetText();

// The consent line: "By signing up, you agree to our Terms of Use and Privacy Policy."
// and its Chinese form, cut into pieces by the first occurrence of either link name
// from the current position on (the terms name first when both start there).
struct LegalPiece {
    QString text;
    QString link;  // "terms", "privacy", or empty for plain text

    bool operator==(const LegalPiece&) const = default;
};
QList<LegalPiece> legalNoticePieces(bool chinese);
// The pieces as rich text: plain pieces escaped, links as anchors named by their kind,
// underlined, in weight 600 and `linkColour`, each kept on one line.
QString legalNoticeMarkup(bool chinese, const QColor& linkColour);
// The product site's address for a link kind: "<site>/terms" or "<site>/privacy".
QString legalLinkUrl(const QString& productSite, const QString& link);

}  // namespace tamrivel::account
