#pragma once

// The process-wide file logger. Until initAppFileLog() has run it prints each entry
// to the console; afterwards entries go to "logs/latest.log" in the per-user data
// folder, which is rotated once it grows past 512 KB, keeping five old files. Entry
// times and the output's timers come from the app's Clock (or the one given).

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock/clock.h"
#include "services/log/console.h"

namespace tamrivel {

enum class LogLevel { Trace, Debug, Info, Warning, Error, Fatal };

// "TRACE" ... "FATAL".
QString logLevelName(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    QString message;
    std::optional<QString> error;
    std::optional<QString> stackTrace;  // an empty trace counts as none
    qint64 timeUs = 0;
};

// One entry as text: local time "yyyy-MM-ddTHH:mm:ss.ffffff", " [LEVEL] ", the message,
// then "\n  error: <error>" and "\n<stack trace>" when present. No final line feed.
QString formatLogEntry(const LogEntry& entry);

// The local time of a rotation as a file name, e.g. "2026-03-05-09-07-03-042.log".
QString rotatedLogFileName(qint64 timeUs);

struct FileLogOptions {
    QString folder;  // the "logs" folder
    // The 2-second write, the 60-second size check and the rotated files' names run on
    // this clock; null: Clock::instance() when they start.
    Clock* clock = nullptr;
    ConsoleWriter console = writeConsoleLine;
    // Without the timers, writes and size checks happen only when called.
    bool startTimers = true;
};

// Buffered output to "latest.log" in one folder. Thread-safe.
class FileLogOutput {
public:
    static constexpr qint64 kRotateAboveBytes = 524288;
    static constexpr int kKeptRotatedFiles = 5;
    static constexpr int kBufferLimit = 2000;
    static constexpr int kWriteIntervalMs = 2000;
    static constexpr int kSizeCheckIntervalMs = 60000;

    explicit FileLogOutput(FileLogOptions options);
    ~FileLogOutput();  // writes what is still buffered
    FileLogOutput(const FileLogOutput&) = delete;
    FileLogOutput& operator=(const FileLogOutput&) = delete;

    // Creates the folder, starts the timers, opens the file and checks its size.
    // When the file cannot be opened this is printed once on the console and
    // entries go to the console until a later size check manages to open it.
    void start();

    // Buffers one entry's text; `urgent` (warning and above) or a full buffer
    // writes the buffer at once.
    void add(const QString& text, bool urgent);
    void writeBuffer();
    // Rotates an over-long file; reopens a file that was deleted or could not be
    // opened before.
    void checkSize();

    QString currentFilePath() const;
    bool isFileOpen() const;
    int bufferedCount() const;

private:
    void openLocked();
    void writeBufferLocked();
    void checkSizeLocked();
    void rotateLocked();
    void deleteSurplusLocked();
    void reopenLocked();
    Clock& clock() const;

    FileLogOptions m_options;
    mutable std::mutex m_mutex;
    QFile m_file;
    std::vector<QString> m_buffer;
    bool m_started = false;
    bool m_toConsole = false;  // the file could not be opened
    bool m_openFailureShown = false;
    TimerHandle m_writeTimer;
    TimerHandle m_sizeTimer;
};

class AppFileLogger {
public:
    // `clock` null: Clock::instance() at each entry.
    explicit AppFileLogger(Clock* clock = nullptr, ConsoleWriter console = writeConsoleLine);
    ~AppFileLogger();

    void log(LogLevel level, const QString& message, const std::optional<QString>& error = {},
             const std::optional<QString>& stackTrace = {});
    void debug(const QString& message) { log(LogLevel::Debug, message); }
    void info(const QString& message) { log(LogLevel::Info, message); }
    void warning(const QString& message, const std::optional<QString>& error = {},
                 const std::optional<QString>& stackTrace = {}) {
        log(LogLevel::Warning, message, error, stackTrace);
    }
    void error(const QString& message, const std::optional<QString>& error = {},
               const std::optional<QString>& stackTrace = {}) {
        log(LogLevel::Error, message, error, stackTrace);
    }

    // From now on entries go only to `output` (null: back to the console).
    void setFileOutput(std::shared_ptr<FileLogOutput> output);
    std::shared_ptr<FileLogOutput> fileOutput() const;

private:
    Clock* m_clock;
    ConsoleWriter m_console;
    mutable std::mutex m_mutex;
    std::shared_ptr<FileLogOutput> m_output;
};

AppFileLogger& appFileLogger();

// The output for "logs" in the per-user data folder; the file is opened by start().
std::shared_ptr<FileLogOutput> createAppFileLogOutput();

// Switches appFileLogger() to the file. Returns without waiting for the file to be
// opened (that happens on the next turn of the event loop). Never throws: when the
// data folder cannot be worked out it prints why and the console logger stays.
void initAppFileLog();

}  // namespace tamrivel
