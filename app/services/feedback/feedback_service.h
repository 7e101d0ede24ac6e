#pragma once

// Feedback: the small sum the feedback page asks before it sends, and the request that
// carries the message and a contact address to the product's feedback endpoint.

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace tamrivel {

class Clock;

// An addition of two numbers in 1..50, or a subtraction whose answer is never negative
// (left in 1..100, right in 0..left), with even odds, from the system's secure source.
struct FeedbackChallenge {
    int left = 0;
    int right = 0;
    bool isAddition = true;

    static FeedbackChallenge generate();
    // "37 + 8", "64 - 64".
    QString expression() const;
    int result() const { return isAddition ? left + right : left - right; }
    // The answer field's text, trimmed, read as an integer (an optional sign, then
    // decimal digits or hexadecimal ones after "0x"), equals the result. Anything that
    // is no such number counts as no answer.
    bool accepts(const QString& answer) const;

    bool operator==(const FeedbackChallenge&) const = default;
};

// The endpoint refused the feedback.
class FeedbackSubmissionException : public std::runtime_error {
public:
    explicit FeedbackSubmissionException(int statusCode);
    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode;
};

// The system's name and version from an os-release file: PRETTY_NAME, else NAME, a
// blank and VERSION; trimmed; empty when it names neither.
QString platformTextFromOsRelease(const QByteArray& content);
// The same read from /etc/os-release, or /usr/lib/os-release where that is missing;
// empty when neither can be read.
QString readPlatformText();

class FeedbackService {
public:
    static constexpr const char* kEndpointPath = "/api/v1/feedback";
    static constexpr int kTimeoutMs = 15000;

    struct Dependencies {
        // The feedback web host (configuration "feedbackEndpoint").
        QString host;
        std::function<QString()> platformText;
        // Null: Clock::instance() at each use.
        Clock* clock = nullptr;
    };

    static FeedbackService& instance();
    explicit FeedbackService(Dependencies deps);
    ~FeedbackService();

    // The JSON body: "bundle_identifier", "description", "email", "platform", in this
    // order, every value a text.
    static QByteArray requestBody(const QString& description, const QString& email, const QString& platform);

    // POSTs the feedback (the page has trimmed both texts) and completes once the
    // endpoint answered 2xx. Throws FeedbackSubmissionException for any other status,
    // backend::TimeoutError after 15 seconds without a whole answer, backend::NetworkError
    // without one, and std::runtime_error when no usable endpoint is configured.
    QCoro::Task<void> submit(QString description, QString email);

private:
    Clock& clock() const;

    Dependencies m_deps;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

}  // namespace tamrivel
