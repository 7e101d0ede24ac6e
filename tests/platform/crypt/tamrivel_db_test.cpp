// tamrivel-db, run as a program: queries, SQL from standard input, the integrity
// check, failures, and that no key ever shows in its output.

#include "crypt_test_support.h"

#include "harness/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace tamrivel::crypt::test {
namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

class TamrivelDb : public ::testing::Test {
protected:
    void SetUp() override {
        m_fixture = copyFixture("v4-delete.db", m_dir.path());
        m_passphraseFile = m_dir.filePath("passphrase.txt");
        writeFile(m_passphraseFile, QByteArray(kFixturePassphrase) + "\n");
        // A configuration whose passphrase opens the fixture, for the default key.
        m_config = m_dir.filePath("config.json");
        writeFile(m_config, QByteArray("{\"databasePassphrase\": \"") + kFixturePassphrase + "\"}");
    }

    ToolRun run(const QStringList& args, const QByteArray& input = {}, const QString& config = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!config.isEmpty()) env.insert("TAMRIVEL_CONFIG", config);
        else env.insert("TAMRIVEL_CONFIG", m_dir.filePath("no-such-config.json"));
        p.setProcessEnvironment(env);
        p.start(tamrivel::test::buildDir() + "/tamrivel-db", args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        ToolRun r{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
              p.readAllStandardError()};
        // No key, in any form, is ever printed.
        for (const QByteArray& secret : {QByteArray(kFixturePassphrase), QByteArray("2DD29CA851E7B56E"),
                                        QByteArray("2dd29ca851e7b56e")}) {
            EXPECT_FALSE(r.out.contains(secret)) << r.out.toStdString();
            EXPECT_FALSE(r.err.contains(secret)) << r.err.toStdString();
        }
        return r;
    }

    QTemporaryDir m_dir;
    QString m_fixture, m_passphraseFile, m_config;
};

const QByteArray kKvRows = "alpha\tfirst\nbeta\tzweite Zeile äöü ß\ngamma\t\n";

TEST_F(TamrivelDb, PrintsRowsTabSeparatedForEachWayOfGivingTheKey) {
    const QString rawFixture = copyFixture("v4-rawkey.db", m_dir.path());
    const QString rawHex = QString(kFixtureRawKey).mid(2, 64);
    struct Case {
        const char* name;
        QStringList keyArgs;
        QString file;
        QString config;
    };
    const Case cases[] = {
        {"passphrase file", {"--passphrase-file", m_passphraseFile}, m_fixture, {}},
        {"raw key", {"--raw-key", rawHex}, rawFixture, {}},
        {"configured passphrase", {}, m_fixture, m_config},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(QStringList{c.file} << c.keyArgs <<
                              QStringList{"SELECT k, v FROM kv ORDER BY k",
                                          "SELECT NULL, 1, 'x'; SELECT sum(sq) FROM numbers"},
                          {}, c.config);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, kKvRows + "\t1\tx\n41791750\n");
    }
}

TEST_F(TamrivelDb, ReadsSqlFromStandardInput) {
    const ToolRun r = run({m_fixture, "--passphrase-file", m_passphraseFile},
                      "SELECT k, v FROM kv ORDER BY k;\n-- a comment\nINSERT INTO kv VALUES ('delta', 'x');\n"
                      "SELECT count(*) FROM kv;\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, kKvRows + "4\n");

    const ToolRun bad = run({m_fixture, "--passphrase-file", m_passphraseFile}, "SELECT nonsense FROM;");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("syntax error")) << bad.err.toStdString();
}

TEST_F(TamrivelDb, CheckPassesOnAGoodFileAndFailsOnADamagedOne) {
    const ToolRun ok = run({m_fixture, "--passphrase-file", m_passphraseFile, "--check"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, "ok\n");

    flipByte(m_fixture, 4 * 4096 + 1000);  // inside a page of the numbers table
    const ToolRun damaged = run({m_fixture, "--passphrase-file", m_passphraseFile, "--check"});
    EXPECT_NE(damaged.exitCode, 0);
    EXPECT_NE(damaged.out + damaged.err, "ok\n");
}

TEST_F(TamrivelDb, FailsClearlyOnABadKeyOrFile) {
    const QString wrongFile = m_dir.filePath("wrong.txt");
    writeFile(wrongFile, "not the passphrase");
    const QString garbage = m_dir.filePath("garbage.db");
    writeFile(garbage, QByteArray(8192, 'g'));
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"wrong passphrase", {m_fixture, "--passphrase-file", wrongFile, "SELECT 1"}, 1,
         "file is not a database"},
        {"wrong raw key", {m_fixture, "--raw-key", QString(64, 'a'), "SELECT 1"}, 1, "file is not a database"},
        {"not a database", {garbage, "--passphrase-file", m_passphraseFile, "--check"}, 1,
         "file is not a database"},
        {"missing file", {m_dir.filePath("absent.db"), "--passphrase-file", m_passphraseFile, "SELECT 1"}, 1,
         "unable to open"},
        {"malformed raw key", {m_fixture, "--raw-key", "abc", "SELECT 1"}, 1, "64 or 96"},
        {"no database", {}, 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(m_dir.filePath("absent.db")));
}

}  // namespace
}  // namespace tamrivel::crypt::test
