#include "services/feedback/feedback_rules.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace tamrivel::feedback {

std::optional<Words> descriptionError(const QString& description) {
    if (description.trimmed().isEmpty())
        return Words{QStringLiteral("Please enter your feedback"), QStringLiteral("请输入反馈内容")};
    return std::nullopt;
}

std::optional<Words> emailError(const QString& email) {
    const QString address = email.trimmed();
    if (address.isEmpty()) return Words{QStringLiteral("Please enter your email"), QStringLiteral("请输入邮箱")};
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(R"([^@\s]+@[^@\s]+\.[^@\s]+)")),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::UseUnicodePropertiesOption);
    if (address.size() <= kEmailLimit && form.match(address).hasMatch()) return std::nullopt;
    return Words{QStringLiteral("Please enter a valid email address"), QStringLiteral("请输入有效的邮箱地址")};
}

std::optional<Words> answerError(const QString& answer, const FeedbackChallenge& challenge) {
    if (challenge.accepts(answer)) return std::nullopt;
    return Words{QStringLiteral("The answer is incorrect"), QStringLiteral("计算答案不正确")};
}

int characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

QString limitedTo(const QString& text, int limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int count = 0; count < limit; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

Words submittedText() { return {QStringLiteral("Feedback submitted. Thank you!"), QStringLiteral("反馈已提交，感谢你的建议！")}; }

Words failedText() {
    return {QStringLiteral("Couldn't submit feedback. Check your connection and try again."),
            QStringLiteral("提交失败，请检查网络后重试")};
}

}  // namespace tamrivel::feedback
