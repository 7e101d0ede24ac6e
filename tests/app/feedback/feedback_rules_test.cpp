// The feedback form's rules: the sum and its answer, the e-mail and description checks,
// the description's limit in user-perceived characters, and the platform text read from
// an os-release file.
#include <gtest/gtest.h>

#include <QSet>

#include "harness/run_task.h"
#include "services/feedback/feedback_rules.h"
#include "services/feedback/feedback_service.h"

namespace tamrivel::feedback {
namespace {

QString error(const std::optional<Words>& words) { return words ? words->english : QString(); }

TEST(FeedbackRules, TheAnswerIsAnIntegerInTheUsualSyntax) {
    const FeedbackChallenge sum{40, 2, true};  // 42
    const std::pair<const char*, bool> cases[] = {
        {"42", true},    {" 42 ", true}, {"\t42\n", true}, {"+42", true},  {"042", true},
        {"0x2A", true},  {"0X2a", true}, {"+0x2a", true},  {"-42", false}, {"-0x2A", false},
        {"41", false},   {"43", false},  {"", false},      {"   ", false}, {"forty-two", false},
        {"42.0", false}, {"4 2", false}, {"0x", false},    {"2A", false},  {"４２", false},
        {"99999999999999999999999", false},
    };
    for (const auto& [answer, right] : cases) {
        EXPECT_EQ(sum.accepts(QString::fromUtf8(answer)), right) << '"' << answer << '"';
        EXPECT_EQ(error(answerError(QString::fromUtf8(answer), sum)), right ? "" : "The answer is incorrect") << answer;
    }
    const FeedbackChallenge difference{64, 64, false};  // 0, never negative
    EXPECT_EQ(difference.expression(), "64 - 64");
    EXPECT_EQ(sum.expression(), "40 + 2");
    for (const char* answer : {"0", "-0", "+0", "0x0", "00"}) EXPECT_TRUE(difference.accepts(answer)) << answer;
    EXPECT_FALSE(answerError("0", difference));
    EXPECT_EQ(answerError("1", difference)->chinese, "计算答案不正确");
}

TEST(FeedbackRules, GeneratedSumsStayInTheirRanges) {
    QSet<bool> kinds;
    for (int i = 0; i < 5000; ++i) {
        const FeedbackChallenge c = FeedbackChallenge::generate();
        kinds.insert(c.isAddition);
        if (c.isAddition) {
            ASSERT_GE(c.left, 1);
            ASSERT_LE(c.left, 50);
            ASSERT_GE(c.right, 1);
            ASSERT_LE(c.right, 50);
        } else {
            ASSERT_GE(c.left, 1);
            ASSERT_LE(c.left, 100);
            ASSERT_GE(c.right, 0);
            ASSERT_LE(c.right, c.left);
            ASSERT_GE(c.result(), 0);
        }
        ASSERT_TRUE(c.accepts(QString::number(c.result())));
    }
    EXPECT_EQ(kinds.size(), 2);
}

TEST(FeedbackRules, TheContactAddress) {
    const QString valid;
    const QString invalid = QStringLiteral("Please enter a valid email address");
    const std::pair<QString, QString> cases[] = {
        {"ann@example.test", valid},
        {"  ann@example.test  ", valid},
        {"Ann.Lee+feedback@mail.Example.CO.uk", valid},
        {"a@b.c", valid},
        {"", "Please enter your email"},
        {"   ", "Please enter your email"},
        {"ann lee@example.test", invalid},   // a blank inside
        {"ann@@example.test", invalid},
        {"ann@exa@mple.test", invalid},
        {"ann@example", invalid},            // no full stop after the at sign
        {"ann.lee@example", invalid},
        {"ann@.test", invalid},
        {"ann@example.", invalid},
        {"@example.test", invalid},
        {"ann@exam\u00a0ple.test", invalid},  // a no-break space is white space too
        {QString(QStringLiteral("a@b.") + QString(251, QLatin1Char('c'))), invalid},  // 255 code units
        {QString(QStringLiteral("a@b.") + QString(250, QLatin1Char('c'))), valid},    // 254
    };
    for (const auto& [address, expected] : cases) EXPECT_EQ(error(emailError(address)), expected) << address.toStdString();
    EXPECT_EQ(emailError("")->chinese, "请输入邮箱");
    EXPECT_EQ(emailError("x")->chinese, "请输入有效的邮箱地址");
}

TEST(FeedbackRules, TheDescription) {
    EXPECT_EQ(error(descriptionError("")), "Please enter your feedback");
    EXPECT_EQ(error(descriptionError(" \n\t ")), "Please enter your feedback");
    EXPECT_EQ(descriptionError(" ")->chinese, "请输入反馈内容");
    EXPECT_FALSE(descriptionError("  The timer stops. "));
}

TEST(FeedbackRules, TheDescriptionLimitCountsWhatAPersonSeesAsOneCharacter) {
    const QString family = QStringLiteral("👨‍👩‍👧");  // one character of five code points
    const QString accented = QStringLiteral("e\u0301");  // é as e and a combining accent
    EXPECT_EQ(characterCount(family), 1);
    EXPECT_EQ(characterCount(accented + QStringLiteral("ab")), 3);
    EXPECT_EQ(characterCount(QString()), 0);
    EXPECT_EQ(limitedTo(QString(2100, QLatin1Char('x')), kDescriptionLimit).size(), 2000);
    EXPECT_EQ(limitedTo(QStringLiteral("abc"), 2), "ab");
    EXPECT_EQ(limitedTo(QStringLiteral("ab") + family + family, 3), QStringLiteral("ab") + family);
    EXPECT_EQ(limitedTo(accented + accented, 1), accented);
    EXPECT_EQ(limitedTo(QStringLiteral("abc"), 3), "abc");
    EXPECT_EQ(limitedTo(QStringLiteral("abc"), 5), "abc");
}

TEST(FeedbackRules, ThePlatformTextFromOsRelease) {
    const std::pair<const char*, const char*> cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION=\"39 (Workstation Edition)\"\n", "Fedora 39 (Workstation Edition)"},
        {"NAME='Arch Linux'\n", "Arch Linux"},
        {"# a comment\n\nPRETTY_NAME=\"  Say \\\"hi\\\" OS  \"\n", "Say \"hi\" OS"},
        {"PRETTY_NAME=\"\"\nNAME=Alpine\nVERSION=3.19\n", "Alpine 3.19"},
        {"VERSION=\"12\"\n", "12"},
        {"ID=debian\n", ""},
        {"", ""},
    };
    for (const auto& [content, expected] : cases)
        EXPECT_EQ(platformTextFromOsRelease(QByteArray(content)), QString::fromUtf8(expected)) << content;
}

TEST(FeedbackRules, TheBodyHoldsItsFourKeysInOrder) {
    EXPECT_EQ(FeedbackService::requestBody(QStringLiteral("It \"stops\"\nsometimes"), QStringLiteral("ann@example.test"),
                                           QStringLiteral("Debian GNU/Linux 12 (bookworm)")),
              QByteArray(R"({"bundle_identifier":"tamrivel","description":"It \"stops\"\nsometimes",)"
                         R"x("email":"ann@example.test","platform":"Debian GNU/Linux 12 (bookworm)"})x"));
}

}  // namespace
}  // namespace tamrivel::feedback
