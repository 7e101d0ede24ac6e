// What the app receives from the program: the command-line arguments after the program
// path, byte for byte as UTF-8 (an invalid one as an empty text in its place), and the
// program's real folder even when it is started through a symlink.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "runner_e2e_support.h"

using namespace tamrivel::test::runner;

namespace {

struct Recorded {
    std::optional<QJsonObject> start;
    std::optional<int> exitCode;
    QString standardError;
};

Recorded runRecorder(const QString& program, const std::vector<std::string>& arguments) {
    QTemporaryDir dir;
    const QString log = dir.filePath("events.jsonl");
    const QString quitFile = dir.filePath("quit");
    RunnerProcess runner;
    Recorded result;
    if (!runner.start(program, arguments,
                      {{"TAMRIVEL_FIXTURE_LOG", log.toStdString()},
                       {"TAMRIVEL_FIXTURE_QUIT_FILE", quitFile.toStdString()}}))
        return result;
    result.start = waitForEvent(log, "start");
    QFile(quitFile).open(QIODevice::WriteOnly);
    result.exitCode = runner.waitForExit();
    result.standardError = runner.standardError();
    return result;
}

TEST(RunnerArguments, ArriveUnchangedAsUtf8) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        QStringList expected;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"an option and a text with a blank", {"--a", "with blank"}, {"--a", "with blank"}},
        {"non-ASCII, empty and invalid",
         {"Grüße 日本 \xF0\x9F\x8D\xAF", "\xFF\xFE", "", "caf\xE9", "last"},
         {QString::fromUtf8("Grüße 日本 \xF0\x9F\x8D\xAF"), "", "", "", "last"}},
        {"Qt's own options belong to the app", {"-platform", "offscreen", "-reverse"}, {"-platform", "offscreen", "-reverse"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Recorded recorded = runRecorder(layoutProgram("recorder"), c.arguments);
        ASSERT_TRUE(recorded.start) << recorded.standardError.toStdString();
        QStringList received;
        for (const QJsonValue& value : recorded.start->value("arguments").toArray()) received.append(value.toString());
        EXPECT_EQ(received, c.expected);
        EXPECT_EQ(recorded.exitCode, 0) << recorded.standardError.toStdString();
    }
}

TEST(RunnerArguments, PathsComeFromTheProgramsRealFolder) {
    const QString program = QFileInfo(layoutProgram("recorder")).canonicalFilePath();
    ASSERT_FALSE(program.isEmpty());
    const QString programDir = QFileInfo(program).absolutePath();

    QTemporaryDir elsewhere;
    const QString linkDir = elsewhere.filePath("start here/with blanks");
    ASSERT_TRUE(QDir().mkpath(linkDir));
    const QString link = linkDir + "/tamrivel link";
    ASSERT_TRUE(QFile::link(program, link));

    for (const QString& start : {program, link}) {
        SCOPED_TRACE(start.toStdString());
        const Recorded recorded = runRecorder(start, {});
        ASSERT_TRUE(recorded.start) << "the layout's app.so was found: " << recorded.standardError.toStdString();
        EXPECT_EQ(recorded.start->value("programPath").toString(), program);
        EXPECT_EQ(recorded.start->value("programDir").toString(), programDir);
        EXPECT_EQ(recorded.start->value("assetDir").toString(), programDir + "/data/app_assets");
        EXPECT_EQ(recorded.start->value("layers").toArray(), QJsonArray());
        EXPECT_EQ(recorded.exitCode, 0);
    }
}

}  // namespace
