// The log: entry text, the buffered file output with its rotation, the console
// fallbacks, and detached tasks that fail. Runs with TZ=Europe/Berlin.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <csignal>
#include <stdexcept>
#include <unistd.h>

#include "harness/test_env.h"
#include "platform/clock/manual_clock.h"
#include "services/app_environment.h"
#include "services/log/app_file_logger.h"
#include "services/log/app_log.h"
#include "utils/detached.h"

namespace {

using namespace tamrivel;

// 2026-03-05 09:07:03.123456 local time, in microseconds since the epoch.
qint64 at(int h, int m, int s, int ms, int us) {
    const QDateTime t(QDate(2026, 3, 5), QTime(h, m, s, ms), Qt::LocalTime);
    return t.toMSecsSinceEpoch() * 1000 + us;
}
const qint64 kT0 = at(9, 7, 3, 123, 456);

TEST(LogEntryText, ExactForms) {
    struct Case {
        const char* label;
        LogEntry entry;
        QString text;
    } cases[] = {
        {"info",
         {LogLevel::Info, "Tray ready", std::nullopt, std::nullopt, kT0},
         "2026-03-05T09:07:03.123456 [INFO] Tray ready"},
        {"warning",
         {LogLevel::Warning, "托盘初始化失败", std::nullopt, std::nullopt, kT0},
         "2026-03-05T09:07:03.123456 [WARNING] 托盘初始化失败"},
        {"error with error text, no stack",
         {LogLevel::Error, "数据同步失败", QString("connection refused"), std::nullopt, kT0},
         "2026-03-05T09:07:03.123456 [ERROR] 数据同步失败\n  error: connection refused"},
        {"error with error text and stack",
         {LogLevel::Error, "数据同步失败", QString("timeout"), QString("#0 a\n#1 b"), kT0},
         "2026-03-05T09:07:03.123456 [ERROR] 数据同步失败\n  error: timeout\n#0 a\n#1 b"},
        {"empty stack counts as none",
         {LogLevel::Error, "m", QString("e"), QString(""), kT0},
         "2026-03-05T09:07:03.123456 [ERROR] m\n  error: e"},
        {"whole second, small fractions padded",
         {LogLevel::Debug, "x", std::nullopt, std::nullopt, at(23, 59, 59, 0, 7)},
         "2026-03-05T23:59:59.000007 [DEBUG] x"},
        {"fatal and trace names",
         {LogLevel::Fatal, "f", std::nullopt, std::nullopt, at(0, 0, 0, 5, 0)},
         "2026-03-05T00:00:00.005000 [FATAL] f"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatLogEntry(c.entry), c.text) << c.label;
    EXPECT_EQ(logLevelName(LogLevel::Trace), "TRACE");
}

TEST(LogEntryText, RotatedFileName) {
    EXPECT_EQ(rotatedLogFileName(at(9, 7, 3, 42, 999)), "2026-03-05-09-07-03-042.log");
    EXPECT_EQ(rotatedLogFileName(at(23, 5, 0, 0, 0)), "2026-03-05-23-05-00-000.log");
}

class FileLogTest : public test::DataDirTest {
protected:
    QString folder() const { return dataDir.root() + "/appdata/logs"; }
    QString latest() const { return folder() + "/latest.log"; }

    // The 2-second write and the 60-second size check run on `clock`; the tests move
    // it on or call the output themselves.
    std::shared_ptr<FileLogOutput> makeOutput(const QString& dir = {}) {
        FileLogOptions o;
        o.folder = dir.isEmpty() ? folder() : dir;
        o.clock = &clock;
        o.console = [this](const QString& line) { console << line; };
        return std::make_shared<FileLogOutput>(o);
    }
    std::unique_ptr<AppFileLogger> makeLogger(std::shared_ptr<FileLogOutput> out) {
        auto logger = std::make_unique<AppFileLogger>(&clock, [this](const QString& l) { console << l; });
        logger->setFileOutput(std::move(out));
        return logger;
    }
    static QByteArray read(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeFile(const QString& p, qint64 size, const QDateTime& mtime = {}) {
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(size, 'x'));
        f.flush();  // a later flush would move the modification time again
        if (mtime.isValid()) {
            ASSERT_TRUE(f.setFileTime(mtime, QFileDevice::FileModificationTime));
        }
    }
    QStringList rotatedFiles() const {
        QStringList files = QDir(folder()).entryList(QDir::Files, QDir::Name);
        files.removeAll("latest.log");
        return files;
    }

    // Wall time only: no timer fires.
    void setNow(qint64 timeUs) { clock.jumpWall(timeUs / 1000 - clock.nowMs()); }

    ManualClock clock{kT0 / 1000};  // the entries' times are whole milliseconds
    QStringList console;
};

TEST_F(FileLogTest, EntriesBeforeTheFileOpensReachItInOrder) {
    auto out = makeOutput();
    auto log = makeLogger(out);
    log->info("first");
    log->warning("second, urgent but the file is not open yet");
    EXPECT_EQ(out->bufferedCount(), 2);
    EXPECT_FALSE(QFile::exists(latest()));
    out->start();
    log->error("third", QString("boom"));
    EXPECT_EQ(read(latest()),
              "2026-03-05T09:07:03.123000 [INFO] first\n"
              "2026-03-05T09:07:03.123000 [WARNING] second, urgent but the file is not open yet\n"
              "2026-03-05T09:07:03.123000 [ERROR] third\n  error: boom\n");
    EXPECT_TRUE(console.isEmpty()) << "after the file opened nothing goes to the console";
}

TEST_F(FileLogTest, BufferingRules) {
    auto out = makeOutput();
    auto log = makeLogger(out);
    out->start();
    for (int i = 0; i < FileLogOutput::kBufferLimit; ++i) log->info(QString::number(i));
    EXPECT_EQ(read(latest()), "") << "info entries wait for the periodic write";
    log->info("one more");  // arrives with 2000 waiting: the whole buffer goes out
    EXPECT_EQ(read(latest()).count('\n'), FileLogOutput::kBufferLimit + 1);
    log->info("waits");
    EXPECT_EQ(out->bufferedCount(), 1);
    clock.advance(FileLogOutput::kWriteIntervalMs - 1);
    EXPECT_EQ(out->bufferedCount(), 1);
    clock.advance(1);  // the 2-second write
    EXPECT_EQ(out->bufferedCount(), 0);
    EXPECT_TRUE(read(latest()).endsWith("[INFO] waits\n"));
}

TEST_F(FileLogTest, ConsoleUntilAFileOutputIsSet) {
    auto log = makeLogger(nullptr);
    log->error("no file yet", QString("e"));
    EXPECT_EQ(console, QStringList({"2026-03-05T09:07:03.123000 [ERROR] no file yet\n  error: e"}));
}

TEST_F(FileLogTest, AppendsToTheFileOfAnEarlierRun) {
    writeFile(latest(), 0);
    {
        QFile f(latest());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier run\n");
    }
    auto out = makeOutput();
    auto log = makeLogger(out);
    out->start();
    log->warning("this run");
    EXPECT_EQ(read(latest()), "earlier run\n2026-03-05T09:07:03.123000 [WARNING] this run\n");
}

TEST_F(FileLogTest, RotatesOnlyAboveTheLimit) {
    struct Case {
        qint64 size;
        bool rotated;
    } cases[] = {{524288, false}, {524289, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        QDir(folder()).removeRecursively();
        writeFile(latest(), c.size);
        auto out = makeOutput();
        auto log = makeLogger(out);
        setNow(at(9, 7, 3, 42, 0));
        out->start();  // checks the size once after opening
        log->warning("after");
        const QString rotated = folder() + "/2026-03-05-09-07-03-042.log";
        EXPECT_EQ(QFile::exists(rotated), c.rotated);
        if (c.rotated) {
            EXPECT_EQ(QFileInfo(rotated).size(), c.size);
            EXPECT_EQ(read(latest()), "2026-03-05T09:07:03.042000 [WARNING] after\n");
        } else {
            EXPECT_EQ(QFileInfo(latest()).size(), c.size + 43);
        }
    }
}

TEST_F(FileLogTest, PeriodicCheckRotatesAndKeepsTheFiveNewest) {
    const QDateTime base(QDate(2026, 3, 1), QTime(12, 0), Qt::LocalTime);
    // Six files besides latest.log, the names deliberately out of age order;
    // anything in the folder counts as a rotated file.
    const QStringList olderFirst = {"2026-02-01-00-00-00-000.log", "notes.txt",
                                    "2026-01-01-00-00-00-000.log", "2026-02-03-00-00-00-000.log",
                                    "2026-02-04-00-00-00-000.log", "2026-02-05-00-00-00-000.log"};
    for (int i = 0; i < olderFirst.size(); ++i)
        writeFile(folder() + "/" + olderFirst[i], 10, base.addSecs(i * 60));
    auto out = makeOutput();
    auto log = makeLogger(out);
    out->start();
    EXPECT_EQ(rotatedFiles().size(), 6) << "nothing is deleted without a rotation";

    for (int i = 0; i < 600; ++i) log->info(QString(1000, QLatin1Char('y')));
    out->writeBuffer();
    ASSERT_GT(QFileInfo(latest()).size(), FileLogOutput::kRotateAboveBytes);
    setNow(at(10, 0, 0, 1, 0) - FileLogOutput::kSizeCheckIntervalMs * 1000);
    clock.advance(FileLogOutput::kSizeCheckIntervalMs);  // the 60-second check

    // The two oldest by modification time go, whatever their names say.
    EXPECT_EQ(rotatedFiles(),
              QStringList({"2026-01-01-00-00-00-000.log", "2026-02-03-00-00-00-000.log",
                           "2026-02-04-00-00-00-000.log", "2026-02-05-00-00-00-000.log",
                           "2026-03-05-10-00-00-001.log"}));
    EXPECT_EQ(QFileInfo(latest()).size(), 0);
    log->warning("fresh");
    EXPECT_EQ(read(latest()), "2026-03-05T10:00:00.001000 [WARNING] fresh\n");
    EXPECT_TRUE(console.isEmpty()) << console.join("\n").toStdString();
}

TEST_F(FileLogTest, UnwritableFolderFallsBackToTheConsoleOnce) {
    // A file where the "logs" folder should be: it can be neither created nor
    // written, for root as for anyone.
    writeFile(dataDir.root() + "/appdata/logs", 3);
    auto out = makeOutput();
    auto log = makeLogger(out);
    log->info("before start");
    out->start();
    ASSERT_EQ(console.size(), 2);
    EXPECT_TRUE(console[0].startsWith("Cannot open the log file")) << console[0].toStdString();
    EXPECT_EQ(console[1], "2026-03-05T09:07:03.123000 [INFO] before start");
    log->info("later");
    out->checkSize();  // tries again, silently
    log->error("still failing", QString("e"));
    EXPECT_EQ(console.size(), 4);
    EXPECT_EQ(console[2], "2026-03-05T09:07:03.123000 [INFO] later");
    EXPECT_EQ(console[3], "2026-03-05T09:07:03.123000 [ERROR] still failing\n  error: e");
    EXPECT_EQ(out->bufferedCount(), 0) << "nothing piles up in memory";

    // Once the folder is usable again, a size check moves back to the file.
    QFile::remove(dataDir.root() + "/appdata/logs");
    out->checkSize();
    log->warning("back in the file");
    EXPECT_EQ(read(latest()), "2026-03-05T09:07:03.123000 [WARNING] back in the file\n");
    EXPECT_EQ(console.size(), 4);
}

TEST_F(FileLogTest, LogFileThatCannotBeOpened) {
    // A folder where the file should be: it cannot be opened for writing, for root as
    // for anyone.
    QDir().mkpath(latest());
    auto out = makeOutput();
    auto log = makeLogger(out);
    out->start();
    log->warning("w");
    ASSERT_EQ(console.size(), 2);
    EXPECT_TRUE(console[0].startsWith("Cannot open the log file"));
    EXPECT_EQ(console[1], "2026-03-05T09:07:03.123000 [WARNING] w");
}

// Lowers the process's file-size limit (which binds root too) while it lives; a
// write past it fails with EFBIG instead of stopping the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

TEST_F(FileLogTest, EntriesThatCannotBeWrittenGoToTheConsole) {
    auto out = makeOutput();
    auto log = makeLogger(out);
    out->start();
    log->warning("fits");
    const qint64 size = QFileInfo(latest()).size();
    {
        FileSizeLimit limit(static_cast<rlim_t>(size) + 10);
        ASSERT_TRUE(limit.set());
        log->error("does not fit", QString("e"));
    }
    EXPECT_EQ(read(latest()).left(size), "2026-03-05T09:07:03.123000 [WARNING] fits\n");
    ASSERT_EQ(console.size(), 2) << console.join("|").toStdString();
    EXPECT_TRUE(console[0].startsWith("Failed to write the log file")) << console[0].toStdString();
    EXPECT_EQ(console[1], "2026-03-05T09:07:03.123000 [ERROR] does not fit\n  error: e");
    EXPECT_EQ(out->bufferedCount(), 0);
}

TEST_F(FileLogTest, ReopensALogFileDeletedWhileOpen) {
    auto out = makeOutput();
    auto log = makeLogger(out);
    out->start();
    log->warning("one");
    ASSERT_TRUE(QFile::remove(latest()));
    out->checkSize();
    log->warning("two");
    EXPECT_EQ(read(latest()), "2026-03-05T09:07:03.123000 [WARNING] two\n");
    EXPECT_TRUE(console.isEmpty());
}

// ---- console lines and detached tasks (through the process-wide logger) ----

// Captures what the process writes to standard error.
class StderrCapture {
public:
    StderrCapture() {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(2);
        ::dup2(m_file.handle(), 2);
    }
    QString finish() {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

TEST(AppLog, PrefixedConsoleLine) {
    StderrCapture capture;
    appLog("应用版本检查失败: timeout");
    EXPECT_EQ(capture.finish(), "[tamrivel] 应用版本检查失败: timeout\n");
}

QCoro::Task<int> failsAfterAWait(bool* ran) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    *ran = true;
    throw std::runtime_error("network down");
}

QCoro::Task<> failsAtOnce() {
    throw std::runtime_error("bad row");
    co_return;
}

QCoro::Task<> succeeds(bool* ran) {
    *ran = true;
    co_return;
}

TEST(Detached, AFailureIsLoggedWithWhatFailed) {
    ASSERT_EQ(appFileLogger().fileOutput(), nullptr) << "the console logger is in effect";
    bool failedRan = false;
    bool okRan = false;
    StderrCapture capture;
    detached(failsAfterAWait(&failedRan), "Ensure default garden");
    detached(succeeds(&okRan), "Nothing to report");
    detached(failsAtOnce(), "Load gardens");
    // The failing task is still waiting: nothing is logged yet, and it runs to its
    // end although nobody holds it.
    for (int i = 0; i < 50 && !failedRan; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    const QString out = capture.finish();
    EXPECT_TRUE(failedRan);
    EXPECT_TRUE(okRan);
    EXPECT_TRUE(out.contains("[WARNING] Ensure default garden failed\n  error: network down\n"))
        << out.toStdString();
    EXPECT_TRUE(out.contains("[WARNING] Load gardens failed\n  error: bad row\n"))
        << out.toStdString();
    EXPECT_FALSE(out.contains("Nothing to report"));
}

class InitAppFileLogTest : public test::DataDirTest {
protected:
    void TearDown() override {
        appFileLogger().setFileOutput(nullptr);
        AppEnvironment::instance().configure(desktop::AppConfig{}, QString());
    }
};

TEST_F(InitAppFileLogTest, WritesIntoTheLogsFolderOfTheDataFolderOnceOpened) {
    desktop::AppConfig config;
    config.companyName = "co";
    AppEnvironment::instance().configure(config, QString());
    initAppFileLog();
    appFileLogger().warning("before the file opened");
    const QString file = dataDir.dataHome() + "/co/tamrivel/logs/latest.log";
    EXPECT_FALSE(QFile::exists(file)) << "opening waits for the event loop";
    QCoreApplication::processEvents();
    appFileLogger().error("after", QString("e"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    ASSERT_EQ(lines.size(), 4) << lines.join("|").toStdString();
    EXPECT_TRUE(lines[0].endsWith(" [WARNING] before the file opened"));
    EXPECT_TRUE(lines[1].endsWith(" [ERROR] after"));
    EXPECT_EQ(lines[2], "  error: e");
    EXPECT_EQ(lines[3], "");
}

}  // namespace
