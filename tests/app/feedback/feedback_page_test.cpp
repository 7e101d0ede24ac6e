// The feedback service and page against the real stand-in server, offscreen, with the
// program's own account service (for the prefilled address) and one manual clock: what
// arrives at the endpoint, the form's checks as a person meets them, the notices, the
// read-only fields while a submission runs, a pasted text past the limit, a refused
// reply and one that comes after the time-out.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/ui_infra/screen_test.h"
#include "devserver_process.h"
#include "harness/run_task.h"
#include "harness/spin.h"
#include "harness/test_env.h"
#include "l10n/texts.h"
#include "pages/feedback/feedback_entry.h"
#include "pages/feedback/feedback_page_state.h"
#include "platform/backend/errors.h"
#include "platform/clock/manual_clock.h"
#include "platform/crypt/crypt.h"
#include "platform/desktop/app_config.h"
#include "services/app_environment.h"
#include "services/auth_service.h"
#include "services/feedback/feedback_service.h"
#include "services/user_store.h"
#include "suite_logs.h"
#include "utils/navigator.h"
#include "utils/notice_host.h"

namespace tamrivel {
namespace {

using test::DevServerProcess;
using test::runTask;

[[maybe_unused]] ::testing::Environment* const kLogs = test::registerSuiteLogs("feedback");

const QString kPath = QString::fromLatin1(FeedbackService::kEndpointPath);
const QString kPlatform = QStringLiteral("Debian GNU/Linux 12 (bookworm)");

struct Program {
    test::TempDataDir dir;
    std::unique_ptr<DevServerProcess> server;
    ManualClock clock{QDateTime::currentMSecsSinceEpoch()};
};
Program* g_program = nullptr;

class Feedback : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (g_program) return;
        g_program = new Program();  // the program's services keep what they met first
        crypt::registerCodec();
        Clock::setInstance(&g_program->clock);
        g_program->server = std::make_unique<DevServerProcess>(QStringList{"--email-interval", "0"});
        desktop::AppConfig config;
        config.backendUrl = g_program->server->baseUrl();
        config.backendPublishableKey = DevServerProcess::publishableKey();
        config.feedbackEndpoint = g_program->server->baseUrl();
        AppEnvironment::instance().configure(config, g_program->dir.root());
        runTask(AuthService::instance().initialize());
        UserStore::instance().load();
    }

    void SetUp() override {
        ASSERT_TRUE(g_program && g_program->server);
        server().clearFaults();
        Texts::instance().setLanguageSetting(QStringLiteral("en"));
        NoticeHost::instance().clear();
        if (AuthService::instance().isSignedIn()) runTask(AuthService::instance().signOut());
        m_seen = int(received().size());
    }
    void TearDown() override {
        screen.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    static DevServerProcess& server() { return *g_program->server; }
    static ManualClock& clock() { return g_program->clock; }

    // What the endpoint stored, oldest first.
    static QJsonArray received() { return server().devGet(QStringLiteral("/__dev/feedback")).array(); }
    // What arrived since the test began.
    QJsonArray fresh() {
        QJsonArray all = received();
        QJsonArray out;
        for (qsizetype i = m_seen; i < all.size(); ++i) out.append(all.at(i));
        return out;
    }

    // The page, opened as the profile page opens it.
    void open() {
        screen = std::make_unique<test::Screen>(
            QStringLiteral("import QtQuick\nimport Tamrivel\nNavigatorHost {\n"
                           "AppPage { objectName: 'pageBelow'; anchors.fill: parent }\n}\n"),
            QSize(800, 960));
        screen->settle();
        closed = false;
        [](bool* done) -> QCoro::Task<void> {
            co_await showFeedbackPage();
            *done = true;
        }(&closed);
        ASSERT_TRUE(screen->waitFor([&] { return item("feedbackSubmit") && item("feedbackSubmit")->isVisible(); }));
        screen->settle(50);
    }
    FeedbackPageState* state() {
        QQuickItem* page = Navigator::instance().topPage();
        return page ? qvariant_cast<FeedbackPageState*>(page->property("viewState")) : nullptr;
    }

    QQuickItem* item(const QString& name) const { return screen->find<QQuickItem>(name); }
    QQuickItem* input(const QString& field) const {
        QQuickItem* f = item(field);
        if (f && f->objectName() == QLatin1String("feedbackDescription"))
            return qvariant_cast<QQuickItem*>(f->property("textArea"));
        return f;
    }
    QString text(const QString& name) const { return item(name)->property("text").toString(); }
    QString fieldText(const QString& field) const { return input(field)->property("text").toString(); }

    void click(const QString& name) { ASSERT_TRUE(screen->click(item(name))) << name.toStdString(); }
    // Clicks into the field and types `typed` key by key over what it held.
    void fill(const QString& field, const QString& typed) {
        QQuickItem* in = input(field);
        ASSERT_TRUE(in);
        ASSERT_TRUE(screen->click(in));
        ASSERT_TRUE(screen->waitFor([&] { return in->hasActiveFocus(); })) << field.toStdString();
        QTest::keyClick(screen->window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(screen->window(), Qt::Key_Delete);
        type(typed);
    }
    void type(const QString& typed) {
        for (const QChar c : typed) QTest::keyClick(screen->window(), c.toLatin1());
        screen->settle();
    }
    // The error under a field, empty while it shows none.
    QString fieldError(const QString& field) const {
        for (const char* name : {"textFieldError", "textAreaError"}) {
            for (QQuickItem* line : item(field)->findChildren<QQuickItem*>(QString::fromLatin1(name)))
                if (line->isVisible()) return line->property("text").toString();
        }
        return {};
    }
    // The answer to the sum the page shows, worked out as a person does.
    int shownAnswer() const {
        const QStringList parts = text("feedbackExpression").split(QLatin1Char(' '));
        if (parts.size() != 3) return -1;
        return parts.at(1) == QLatin1String("+") ? parts.at(0).toInt() + parts.at(2).toInt()
                                                 : parts.at(0).toInt() - parts.at(2).toInt();
    }
    bool submitting() const { return item("feedbackSubmit")->property("busy").toBool(); }
    QString notice() const { return NoticeHost::instance().visible() ? NoticeHost::instance().text() : QString(); }

    // A form that passes, then Submit pressed.
    void fillValid(const QString& description = QStringLiteral("  The chime is too quiet.  "),
                   const QString& email = QStringLiteral(" ann@example.test ")) {
        fill("feedbackDescription", description);
        fill("feedbackEmail", email);
        fill("feedbackAnswer", QString::number(shownAnswer()));
    }

    std::unique_ptr<test::Screen> screen;
    bool closed = false;

private:
    int m_seen = 0;
};

TEST_F(Feedback, TheServicePostsTheFourKeysInOrder) {
    FeedbackService::Dependencies deps;
    deps.host = server().baseUrl();
    deps.platformText = [] { return kPlatform; };
    FeedbackService service(deps);
    runTask(service.submit(QStringLiteral("Sound \"stops\"\nat times"), QStringLiteral("ann@example.test")));
    const QJsonArray stored = fresh();
    ASSERT_EQ(stored.size(), 1);
    const QJsonObject one = stored.at(0).toObject();
    EXPECT_EQ(one.value("content_type").toString(), "application/json");
    EXPECT_EQ(one.value("raw").toString(),
              R"({"bundle_identifier":"tamrivel","description":"Sound \"stops\"\nat times",)"
              R"x("email":"ann@example.test","platform":"Debian GNU/Linux 12 (bookworm)"})x");
}

TEST_F(Feedback, TheServiceReportsARefusalATimeOutAndAnUnusableEndpoint) {
    FeedbackService::Dependencies deps;
    deps.host = server().baseUrl();
    deps.platformText = [] { return kPlatform; };
    FeedbackService service(deps);

    server().addFault({{"path", kPath}, {"status", 400}, {"body", QJsonObject{{"error", "bad"}}}});
    try {
        runTask(service.submit("x", "ann@example.test"));
        ADD_FAILURE() << "a 400 reply passed";
    } catch (const FeedbackSubmissionException& e) {
        EXPECT_EQ(e.statusCode(), 400);
        EXPECT_STREQ(e.what(), "Feedback submission failed with HTTP 400.");
    }

    // The stand-in keeps its answer back; the app's clock passes 15 seconds.
    server().addFault({{"path", kPath}, {"delay_answer_ms", 1500}});
    bool timedOut = false, done = false;
    // Named: the coroutine reads its captures through the lambda.
    const auto sendingBody = [&]() -> QCoro::Task<void> {
        try {
            co_await service.submit("late", "ann@example.test");
        } catch (const backend::TimeoutError&) {
            timedOut = true;
        }
        done = true;
    };
    auto sending = sendingBody();
    ASSERT_TRUE(test::spinFor(5000, [&] { return fresh().size() == 1; }));  // it arrived
    clock().advance(FeedbackService::kTimeoutMs - 1);
    test::spinMs(100);
    EXPECT_FALSE(done);
    clock().advance(1000);
    ASSERT_TRUE(test::spinFor(3000, [&] { return done; }));
    EXPECT_TRUE(timedOut);

    for (const QString& host : {QStringLiteral("http://feedback.example"), QString()}) {
        FeedbackService::Dependencies other = deps;
        other.host = host;
        FeedbackService refused(other);
        EXPECT_THROW(runTask(refused.submit("x", "ann@example.test")), std::runtime_error) << host.toStdString();
    }
    EXPECT_EQ(fresh().size(), 1);  // nothing more was sent
}

TEST_F(Feedback, ASignedOutUserFillsInTheAddressAndEveryErrorShowsOnSubmit) {
    open();
    EXPECT_EQ(fieldText("feedbackEmail"), "");
    EXPECT_EQ(text("pageTitle"), "Feedback");
    // Nothing is checked while typing.
    fill("feedbackEmail", "not an address");
    EXPECT_EQ(fieldError("feedbackEmail"), "");
    fill("feedbackEmail", "");
    click("feedbackSubmit");
    EXPECT_EQ(fieldError("feedbackDescription"), "Please enter your feedback");
    EXPECT_EQ(fieldError("feedbackEmail"), "Please enter your email");
    EXPECT_EQ(fieldError("feedbackAnswer"), "The answer is incorrect");

    struct Case {
        const char* description;
        const char* email;
        const char* descriptionError;
        const char* emailError;
    } cases[] = {
        {"   ", "ann lee@example.test", "Please enter your feedback", "Please enter a valid email address"},
        {"It works", "ann@@example.test", "", "Please enter a valid email address"},
        {"It works", "ann@example", "", "Please enter a valid email address"},
        {"It works", "  ann@example.test  ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        fill("feedbackDescription", QString::fromUtf8(c.description));
        fill("feedbackEmail", QString::fromUtf8(c.email));
        click("feedbackSubmit");
        EXPECT_EQ(fieldError("feedbackDescription"), c.descriptionError);
        EXPECT_EQ(fieldError("feedbackEmail"), c.emailError);
    }
    EXPECT_EQ(fresh().size(), 0);  // the answer is still missing

    Texts::instance().setLanguageSetting(QStringLiteral("zh"));
    screen->settle();
    EXPECT_EQ(fieldError("feedbackAnswer"), "计算答案不正确");
    EXPECT_EQ(text("pageTitle"), "意见与反馈");
}

TEST_F(Feedback, TheAnswerIsReadAsAPersonWritesANumber) {
    open();
    fill("feedbackEmail", "ann@example.test");
    struct Case {
        const char* what;
        std::function<QString(int)> typed;  // from the answer to the sum shown
        bool right;
    } cases[] = {
        {"empty", [](int) { return QString(); }, false},
        {"wrong", [](int a) { return QString::number(a + 1); }, false},
        {"words", [](int) { return QStringLiteral("twelve"); }, false},
        {"blanks around", [](int a) { return QStringLiteral(" %1 ").arg(a); }, true},
        {"hexadecimal", [](int a) { return QStringLiteral("0x") + QString::number(a, 16).toUpper(); }, true},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill("feedbackDescription", "It works");
        fill("feedbackAnswer", c.typed(shownAnswer()));
        click("feedbackSubmit");
        EXPECT_EQ(fieldError("feedbackAnswer"), c.right ? "" : "The answer is incorrect");
        if (!c.right) continue;
        ++sent;
        ASSERT_TRUE(screen->waitFor([&] { return !submitting(); }, 10000));
        ASSERT_TRUE(screen->waitFor([&] { return fresh().size() == sent; }));
        NoticeHost::instance().clear();
    }
}

TEST_F(Feedback, ASentFormClearsTheTextAndTheAnswerAndKeepsTheAddress) {
    open();
    QSignalSpy newSums(state(), &FeedbackPageState::expressionChanged);
    fillValid();
    click("feedbackSubmit");
    ASSERT_TRUE(screen->waitFor([&] { return !submitting(); }, 10000));
    EXPECT_EQ(notice(), "Feedback submitted. Thank you!");
    const QJsonArray stored = fresh();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).toObject().value("raw").toString(),
              QStringLiteral(R"({"bundle_identifier":"tamrivel","description":"The chime is too quiet.",)"
                             R"("email":"ann@example.test","platform":"%1"})")
                  .arg(readPlatformText()));
    EXPECT_EQ(fieldText("feedbackDescription"), "");
    EXPECT_EQ(fieldText("feedbackAnswer"), "");
    EXPECT_EQ(fieldText("feedbackEmail"), " ann@example.test ");
    EXPECT_EQ(newSums.count(), 1);
    EXPECT_FALSE(closed);  // the page stays for more

    // The refresh button: a new sum and an empty answer.
    fill("feedbackAnswer", "12");
    click("feedbackRefresh");
    EXPECT_EQ(newSums.count(), 2);
    EXPECT_EQ(fieldText("feedbackAnswer"), "");
}

TEST_F(Feedback, ASignedInUsersAddressIsFilledInOnce) {
    const QString email = QStringLiteral("feedback%1@example.test").arg(QCoreApplication::applicationPid());
    const QString password = QStringLiteral("Pw-%1-feedback").arg(QCoreApplication::applicationPid());
    test::SuiteLogs::addSecret(password);
    const QJsonObject body{{"email", email}, {"password", password}};
    ASSERT_EQ(server().request("POST", "/auth/v1/signup", QJsonDocument(body).toJson(),
                               {{"Content-Type", "application/json"}}).status, 200);
    runTask(AuthService::instance().signIn(email, password));
    open();
    EXPECT_EQ(fieldText("feedbackEmail"), email);
    runTask(AuthService::instance().signOut());
    screen->settle();
    EXPECT_EQ(fieldText("feedbackEmail"), email);  // signing out changes nothing here
}

TEST_F(Feedback, FieldsAreReadOnlyWhileASubmissionRuns) {
    server().addFault({{"path", kPath}, {"delay_answer_ms", 1500}});
    open();
    fillValid();
    click("feedbackSubmit");
    ASSERT_TRUE(submitting());
    EXPECT_FALSE(item("feedbackRefresh")->isEnabled());
    EXPECT_FALSE(item("feedbackSubmit")->isEnabled());
    const QString before = fieldText("feedbackDescription");
    ASSERT_TRUE(screen->click(input("feedbackDescription")));
    type("typed meanwhile");
    ASSERT_TRUE(screen->click(input("feedbackEmail")));
    type("x");
    EXPECT_EQ(fieldText("feedbackDescription"), before);
    EXPECT_EQ(fieldText("feedbackEmail"), " ann@example.test ");
    // Enter in the answer field and the button: still one submission.
    ASSERT_TRUE(screen->click(input("feedbackAnswer")));
    QTest::keyClick(screen->window(), Qt::Key_Return);
    ASSERT_TRUE(screen->waitFor([&] { return !submitting(); }, 10000));
    EXPECT_EQ(fresh().size(), 1);
    EXPECT_EQ(notice(), "Feedback submitted. Thank you!");
    EXPECT_TRUE(item("feedbackRefresh")->isEnabled());
}

TEST_F(Feedback, APastedTextPastTheLimitKeepsItsFirst2000Characters) {
    open();
    const QString pasted = QString(2000, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
    QGuiApplication::clipboard()->setText(pasted);
    QQuickItem* area = input("feedbackDescription");
    ASSERT_TRUE(screen->click(area));
    ASSERT_TRUE(screen->waitFor([&] { return area->hasActiveFocus(); }));
    QTest::keyClick(screen->window(), Qt::Key_V, Qt::ControlModifier);
    screen->settle();
    EXPECT_EQ(fieldText("feedbackDescription"), QString(2000, QLatin1Char('a')));
    QQuickItem* counter = item("feedbackDescription")->findChild<QQuickItem*>("textAreaCounter");
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->property("text").toString(), "2000/2000");
    // Typing at the end adds nothing more.
    QTest::keyClick(screen->window(), Qt::Key_End, Qt::ControlModifier);
    type("zz");
    EXPECT_EQ(fieldText("feedbackDescription").size(), 2000);
    // The area grew to its seven lines and scrolls the rest.
    EXPECT_GT(item("feedbackDescription")->height(), 100);
    EXPECT_LT(item("feedbackDescription")->height(), 400);
}

TEST_F(Feedback, ARefusedOrLateReplyKeepsTheFormForAnotherTry) {
    open();
    fillValid();
    const QString sum = text("feedbackExpression");
    const QString answer = fieldText("feedbackAnswer");

    server().addFault({{"path", kPath}, {"status", 400}, {"body", QJsonObject{{"error", "bad"}}}});
    click("feedbackSubmit");
    ASSERT_TRUE(screen->waitFor([&] { return !submitting(); }, 10000));
    EXPECT_EQ(notice(), "Couldn't submit feedback. Check your connection and try again.");
    NoticeHost::instance().clear();
    EXPECT_EQ(fieldText("feedbackDescription"), "  The chime is too quiet.  ");
    EXPECT_EQ(text("feedbackExpression"), sum);
    EXPECT_EQ(fieldText("feedbackAnswer"), answer);

    // After 16 seconds: the app gave up at 15. (The refusal above stored nothing.)
    EXPECT_EQ(fresh().size(), 0);
    server().addFault({{"path", kPath}, {"delay_answer_ms", 1500}});
    click("feedbackSubmit");
    ASSERT_TRUE(test::spinFor(5000, [&] { return fresh().size() == 1; }));
    clock().advance(16000);
    ASSERT_TRUE(screen->waitFor([&] { return !submitting(); }, 5000));
    EXPECT_EQ(notice(), "Couldn't submit feedback. Check your connection and try again.");
    EXPECT_EQ(fieldText("feedbackDescription"), "  The chime is too quiet.  ");
    EXPECT_EQ(fieldText("feedbackAnswer"), answer);
    test::spinMs(1600);  // the late answer changes nothing
    EXPECT_EQ(fieldText("feedbackAnswer"), answer);

    Texts::instance().setLanguageSetting(QStringLiteral("zh"));
    NoticeHost::instance().clear();
    server().addFault({{"path", kPath}, {"status", 503}});
    click("feedbackSubmit");
    ASSERT_TRUE(screen->waitFor([&] { return !submitting(); }, 10000));
    EXPECT_EQ(notice(), "提交失败，请检查网络后重试");
}

TEST_F(Feedback, ClosingThePageDuringASubmissionShowsNoNotice) {
    server().addFault({{"path", kPath}, {"delay_answer_ms", 800}});
    open();
    fillValid();
    click("feedbackSubmit");
    ASSERT_TRUE(submitting());
    click("pageBack");
    ASSERT_TRUE(screen->waitFor([&] { return closed; }));
    ASSERT_TRUE(test::spinFor(5000, [&] { return fresh().size() == 1; }));
    test::spinMs(1200);
    EXPECT_EQ(notice(), "");
}

}  // namespace
}  // namespace tamrivel
