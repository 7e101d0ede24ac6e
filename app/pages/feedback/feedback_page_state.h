#pragma once

// The feedback page: a description, a contact address (prefilled with the signed-in
// user's) and the answer to a small sum, checked only when the user submits. One
// submission at a time: while it runs the fields are read-only and both buttons
// disabled. A sent one clears the description and the answer and asks a new sum; a
// failed one keeps everything as it was. The page stays open after either.
//
// The texts follow the active language, also while they are shown.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

#include "services/feedback/feedback_rules.h"
#include "services/feedback/feedback_service.h"

namespace tamrivel {

class FeedbackPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showFeedbackPage() opens the page with its state")
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    Q_PROPERTY(QString answer READ answer NOTIFY answerChanged)
    Q_PROPERTY(QString expression READ expression NOTIFY expressionChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QString descriptionCounter READ descriptionCounter NOTIFY descriptionChanged)
    Q_PROPERTY(QString emailCounter READ emailCounter NOTIFY emailChanged)
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY descriptionErrorChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)
    Q_PROPERTY(QString answerError READ answerError NOTIFY answerErrorChanged)
    Q_PROPERTY(int emailLimit READ emailLimit CONSTANT)

public:
    // `email`: the signed-in user's address, or empty.
    explicit FeedbackPageState(const QString& email, QObject* parent = nullptr);

    QString description() const { return m_description; }
    QString email() const { return m_email; }
    QString answer() const { return m_answer; }
    QString expression() const { return m_challenge.expression(); }
    bool submitting() const { return m_submitting; }
    // "123/2000", "17/254".
    QString descriptionCounter() const;
    QString emailCounter() const;
    QString descriptionError() const { return textOf(m_descriptionError); }
    QString emailError() const { return textOf(m_emailError); }
    QString answerError() const { return textOf(m_answerError); }
    int emailLimit() const { return feedback::kEmailLimit; }
    const FeedbackChallenge& challenge() const { return m_challenge; }

    // What the user typed; a description beyond the limit is cut to it (the view then
    // shows the stored text).
    Q_INVOKABLE void setDescription(const QString& text);
    Q_INVOKABLE void setEmail(const QString& text);
    Q_INVOKABLE void setAnswer(const QString& text);
    // A new sum, and the answer cleared; not while a submission runs.
    Q_INVOKABLE void refreshChallenge();
    Q_INVOKABLE void submit();
    // The back control and Escape: the page closes; a running submission finishes
    // and shows nothing for a success.
    Q_INVOKABLE void back();

signals:
    void descriptionChanged();
    void emailChanged();
    void answerChanged();
    void expressionChanged();
    void submittingChanged();
    void descriptionErrorChanged();
    void emailErrorChanged();
    void answerErrorChanged();

private:
    using Words = feedback::Words;
    static QString textOf(const std::optional<Words>& words);
    QCoro::Task<void> send(QString description, QString email);
    void setSubmitting(bool submitting);
    void newChallenge();

    QString m_description;
    QString m_email;
    QString m_answer;
    FeedbackChallenge m_challenge;
    bool m_submitting = false;
    std::optional<Words> m_descriptionError, m_emailError, m_answerError;
};

}  // namespace tamrivel
