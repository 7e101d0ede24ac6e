#pragma once

// The feedback form's checks and limits. Each check takes the field's text as typed,
// trims it, and gives the error in both languages, or none when the text passes.

#include <QString>

#include <optional>

#include "services/auth_service.h"
#include "services/feedback/feedback_service.h"

namespace tamrivel::feedback {

using Words = AccountErrorText;

// The description counts user-perceived characters; the contact address UTF-16 code units.
inline constexpr int kDescriptionLimit = 2000;
inline constexpr int kEmailLimit = 254;

// Nothing but white space: "Please enter your feedback".
std::optional<Words> descriptionError(const QString& description);
// Empty: "Please enter your email". It passes with at most kEmailLimit code units and
// the form name@domain.tld: no at sign or white space in any part, one at sign, and a
// full stop after it with something on each side. Else "Please enter a valid email
// address". Stricter than the account pages' rule.
std::optional<Words> emailError(const QString& email);
// Not the question's result (or no number at all): "The answer is incorrect".
std::optional<Words> answerError(const QString& answer, const FeedbackChallenge& challenge);

// User-perceived characters (grapheme clusters) of a text.
int characterCount(const QString& text);
// The text cut to its first `limit` user-perceived characters.
QString limitedTo(const QString& text, int limit);

// The notices of a submission.
Words submittedText();
Words failedText();

}  // namespace tamrivel::feedback
