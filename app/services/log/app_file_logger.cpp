#include "services/log/app_file_logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

#include "platform/desktop/standard_folders.h"
#include "services/app_environment.h"
#include "utils/warnings.h"

namespace tamrivel {

namespace {

const QString kCurrentFileName = QStringLiteral("latest.log");

// The layers below the services (utils, theme) report their warnings to this logger.
void logWarning(const QString& message, const std::optional<QString>& error) {
    appFileLogger().warning(message, error);
}
[[maybe_unused]] const bool kTakesLowerLayersWarnings = (setWarningSink(&logWarning), true);

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

QDateTime localTime(qint64 timeUs) {
    return QDateTime::fromMSecsSinceEpoch(floorDiv(timeUs, 1000), Qt::LocalTime);
}

QString pad(int value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

}  // namespace

QString logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Trace:
            return QStringLiteral("TRACE");
        case LogLevel::Debug:
            return QStringLiteral("DEBUG");
        case LogLevel::Info:
            return QStringLiteral("INFO");
        case LogLevel::Warning:
            return QStringLiteral("WARNING");
        case LogLevel::Error:
            return QStringLiteral("ERROR");
        case LogLevel::Fatal:
            return QStringLiteral("FATAL");
    }
    return QStringLiteral("INFO");
}

QString formatLogEntry(const LogEntry& entry) {
    const QDateTime t = localTime(entry.timeUs);
    const qint64 micros = entry.timeUs - floorDiv(entry.timeUs, 1000000) * 1000000;
    QString text = t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.') +
                   pad(static_cast<int>(micros), 6) + QStringLiteral(" [") +
                   logLevelName(entry.level) + QStringLiteral("] ") + entry.message;
    if (entry.error) text += QStringLiteral("\n  error: ") + *entry.error;
    if (entry.stackTrace && !entry.stackTrace->isEmpty())
        text += QLatin1Char('\n') + *entry.stackTrace;
    return text;
}

QString rotatedLogFileName(qint64 timeUs) {
    const QDateTime t = localTime(timeUs);
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::number(d.year()) + QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') +
           pad(d.day(), 2) + QLatin1Char('-') + pad(h.hour(), 2) + QLatin1Char('-') +
           pad(h.minute(), 2) + QLatin1Char('-') + pad(h.second(), 2) + QLatin1Char('-') +
           pad(h.msec(), 3) + QStringLiteral(".log");
}

// ---- FileLogOutput ----

FileLogOutput::FileLogOutput(FileLogOptions options) : m_options(std::move(options)) {
    m_file.setFileName(QDir(m_options.folder).filePath(kCurrentFileName));
}

Clock& FileLogOutput::clock() const {
    return m_options.clock ? *m_options.clock : Clock::instance();
}

FileLogOutput::~FileLogOutput() {
    m_writeTimer.cancel();
    m_sizeTimer.cancel();
    std::lock_guard lock(m_mutex);
    writeBufferLocked();
    if (m_toConsole) {
        for (const QString& text : m_buffer) m_options.console(text);
        m_buffer.clear();
    }
}

QString FileLogOutput::currentFilePath() const {
    return m_file.fileName();
}

bool FileLogOutput::isFileOpen() const {
    std::lock_guard lock(m_mutex);
    return m_file.isOpen();
}

int FileLogOutput::bufferedCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_buffer.size());
}

void FileLogOutput::start() {
    std::lock_guard lock(m_mutex);
    if (m_started) return;
    m_started = true;
    if (m_options.startTimers) {
        m_writeTimer = clock().periodic(kWriteIntervalMs, [this] { writeBuffer(); });
        m_sizeTimer = clock().periodic(kSizeCheckIntervalMs, [this] { checkSize(); });
    }
    openLocked();
    checkSizeLocked();
}

void FileLogOutput::openLocked() {
    if (m_file.isOpen()) return;
    try {
        desktop::ensureFolder(m_options.folder);
    } catch (const std::exception&) {
        // Reported by the open below, which fails for the same reason.
    }
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_toConsole = false;
        writeBufferLocked();
        return;
    }
    if (!m_openFailureShown) {
        m_openFailureShown = true;
        m_options.console(QStringLiteral("Cannot open the log file ") + m_file.fileName() +
                          QStringLiteral(": ") + m_file.errorString() +
                          QStringLiteral("; log entries go to the console"));
    }
    m_toConsole = true;
    for (const QString& text : m_buffer) m_options.console(text);
    m_buffer.clear();
}

void FileLogOutput::add(const QString& text, bool urgent) {
    std::lock_guard lock(m_mutex);
    if (m_toConsole) {
        m_options.console(text);
        return;
    }
    const bool full = m_buffer.size() >= static_cast<size_t>(kBufferLimit);
    m_buffer.push_back(text);
    if (full || urgent) writeBufferLocked();
}

void FileLogOutput::writeBuffer() {
    std::lock_guard lock(m_mutex);
    writeBufferLocked();
}

void FileLogOutput::writeBufferLocked() {
    if (!m_file.isOpen() || m_buffer.empty()) return;
    QByteArray bytes;
    for (const QString& text : m_buffer) {
        bytes += text.toUtf8();
        bytes += '\n';
    }
    const qint64 written = m_file.write(bytes);
    const bool flushed = m_file.flush();
    if (written != bytes.size() || !flushed) {
        // Never lose entries silently: what could not be written goes to the console.
        m_options.console(QStringLiteral("Failed to write the log file: ") + m_file.errorString());
        for (const QString& text : m_buffer) m_options.console(text);
    }
    m_buffer.clear();
}

void FileLogOutput::checkSize() {
    std::lock_guard lock(m_mutex);
    checkSizeLocked();
}

void FileLogOutput::checkSizeLocked() {
    if (!m_started) return;
    if (!m_file.isOpen()) {
        openLocked();
        return;
    }
    const QFileInfo info(m_file.fileName());
    if (!info.exists()) {
        // Deleted while open: what we write would vanish with the unlinked file.
        reopenLocked();
        return;
    }
    if (info.size() > kRotateAboveBytes) rotateLocked();
}

void FileLogOutput::reopenLocked() {
    m_file.close();
    openLocked();
}

void FileLogOutput::rotateLocked() {
    m_file.close();
    const QString target = QDir(m_options.folder).filePath(rotatedLogFileName(clock().nowUs()));
    if (!QFile::rename(m_file.fileName(), target)) {
        m_options.console(QStringLiteral("Failed to rotate the log file ") + m_file.fileName() +
                          QStringLiteral(" to ") + target + QStringLiteral(": ") +
                          m_file.errorString());
        openLocked();
        return;
    }
    deleteSurplusLocked();
    openLocked();
}

void FileLogOutput::deleteSurplusLocked() {
    const QDir dir(m_options.folder);
    QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QFileInfo& f) { return f.fileName() == kCurrentFileName; }),
                files.end());
    if (files.size() <= kKeptRotatedFiles) return;
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ma = a.lastModified();
        const QDateTime mb = b.lastModified();
        if (ma != mb) return ma < mb;
        return a.fileName() < b.fileName();
    });
    const qsizetype surplus = files.size() - kKeptRotatedFiles;
    for (qsizetype i = 0; i < surplus; ++i) {
        QFile f(files.at(i).filePath());
        if (!f.remove())
            m_options.console(QStringLiteral("Failed to delete file: ") + f.fileName() +
                              QStringLiteral(": ") + f.errorString());
    }
}

// ---- AppFileLogger ----

AppFileLogger::AppFileLogger(Clock* clock, ConsoleWriter console)
    : m_clock(clock), m_console(std::move(console)) {}

AppFileLogger::~AppFileLogger() = default;

void AppFileLogger::log(LogLevel level, const QString& message, const std::optional<QString>& error,
                        const std::optional<QString>& stackTrace) {
    try {
        const qint64 timeUs = (m_clock ? *m_clock : Clock::instance()).nowUs();
        const QString text = formatLogEntry({level, message, error, stackTrace, timeUs});
        std::shared_ptr<FileLogOutput> output = fileOutput();
        if (output)
            output->add(text, level >= LogLevel::Warning);
        else
            m_console(text);
    } catch (const std::exception& e) {
        writeConsoleLine(QStringLiteral("Logging failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        writeConsoleLine(QStringLiteral("Logging failed"));
    }
}

void AppFileLogger::setFileOutput(std::shared_ptr<FileLogOutput> output) {
    std::lock_guard lock(m_mutex);
    m_output = std::move(output);
}

std::shared_ptr<FileLogOutput> AppFileLogger::fileOutput() const {
    std::lock_guard lock(m_mutex);
    return m_output;
}

AppFileLogger& appFileLogger() {
    static AppFileLogger* logger = new AppFileLogger;  // lives until the process ends
    return *logger;
}

std::shared_ptr<FileLogOutput> createAppFileLogOutput() {
    FileLogOptions options;
    options.folder = QDir(AppEnvironment::instance().dataFolder()).filePath(QStringLiteral("logs"));
    return std::make_shared<FileLogOutput>(std::move(options));
}

void initAppFileLog() {
    try {
        std::shared_ptr<FileLogOutput> output = createAppFileLogOutput();
        appFileLogger().setFileOutput(output);
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
            output->start();
            return;
        }
        std::weak_ptr<FileLogOutput> weak = output;
        QMetaObject::invokeMethod(
            app,
            [weak] {
                if (auto o = weak.lock()) o->start();
            },
            Qt::QueuedConnection);
        // What arrived in the last two seconds is written at a normal quit too.
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [weak] {
            if (auto o = weak.lock()) o->writeBuffer();
        });
    } catch (const std::exception& e) {
        writeConsoleLine(QStringLiteral("初始化日志文件失败：") + QString::fromUtf8(e.what()));
    }
}

}  // namespace tamrivel
