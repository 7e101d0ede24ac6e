#include "pages/feedback/feedback_page_state.h"

#include <QPointer>

#include <exception>

#include "l10n/texts.h"
#include "services/log/app_log.h"
#include "utils/detached.h"
#include "utils/error_text.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel {

namespace {

template <typename Signal>
void setWords(FeedbackPageState* state, std::optional<feedback::Words>& field, std::optional<feedback::Words> words,
              Signal changed) {
    if (field == words) return;
    field = std::move(words);
    emit(state->*changed)();
}

}  // namespace

FeedbackPageState::FeedbackPageState(const QString& email, QObject* parent)
    : QObject(parent), m_email(email.left(feedback::kEmailLimit)), m_challenge(FeedbackChallenge::generate()) {
    connect(&Texts::instance(), &Texts::languageChanged, this, [this] {
        emit descriptionErrorChanged();
        emit emailErrorChanged();
        emit answerErrorChanged();
    });
}

QString FeedbackPageState::textOf(const std::optional<Words>& words) {
    return words ? words->in(Texts::instance().isZh()) : QString();
}

QString FeedbackPageState::descriptionCounter() const {
    return QStringLiteral("%1/%2").arg(feedback::characterCount(m_description)).arg(feedback::kDescriptionLimit);
}

QString FeedbackPageState::emailCounter() const {
    return QStringLiteral("%1/%2").arg(m_email.size()).arg(feedback::kEmailLimit);
}

void FeedbackPageState::setDescription(const QString& text) {
    const QString limited = feedback::limitedTo(text, feedback::kDescriptionLimit);
    if (limited == m_description && limited == text) return;
    m_description = limited;
    // Also when only the view's text went past the limit: it takes the stored one back.
    emit descriptionChanged();
}

void FeedbackPageState::setEmail(const QString& text) {
    const QString limited = text.left(feedback::kEmailLimit);
    if (limited == m_email && limited == text) return;
    m_email = limited;
    emit emailChanged();
}

void FeedbackPageState::setAnswer(const QString& text) {
    if (text == m_answer) return;
    m_answer = text;
    emit answerChanged();
}

void FeedbackPageState::newChallenge() {
    m_challenge = FeedbackChallenge::generate();
    emit expressionChanged();
    setAnswer(QString());
}

void FeedbackPageState::refreshChallenge() {
    if (m_submitting) return;
    newChallenge();
}

void FeedbackPageState::setSubmitting(bool submitting) {
    if (submitting == m_submitting) return;
    m_submitting = submitting;
    emit submittingChanged();
}

void FeedbackPageState::submit() {
    if (m_submitting) return;
    setWords(this, m_descriptionError, feedback::descriptionError(m_description),
             &FeedbackPageState::descriptionErrorChanged);
    setWords(this, m_emailError, feedback::emailError(m_email), &FeedbackPageState::emailErrorChanged);
    setWords(this, m_answerError, feedback::answerError(m_answer, m_challenge), &FeedbackPageState::answerErrorChanged);
    if (m_descriptionError || m_emailError || m_answerError) return;
    setSubmitting(true);
    detached(send(m_description.trimmed(), m_email.trimmed()), QStringLiteral("Sending feedback"));
}

QCoro::Task<void> FeedbackPageState::send(QString description, QString email) {
    QPointer<FeedbackPageState> self(this);
    const NoticeContext notices = NoticeHost::capture();
    std::exception_ptr failure;
    try {
        auto submitting = FeedbackService::instance().submit(description, email);
        co_await std::move(submitting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) appLog(QStringLiteral("Feedback submission failed: ") + errorText(failure));
    if (!stillShown(self)) co_return;
    if (failure) {
        const Words words = feedback::failedText();
        notices.show(words.english, words.chinese);
    } else {
        m_description.clear();
        emit descriptionChanged();
        newChallenge();
        const Words words = feedback::submittedText();
        notices.show(words.english, words.chinese);
    }
    setSubmitting(false);
}

void FeedbackPageState::back() { Navigator::instance().close(this); }

}  // namespace tamrivel
