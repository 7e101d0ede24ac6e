#pragma once

// For test programs whose logs the log scan checks: sends the app's file log and
// every Qt message of the program to <build>/test-logs/<suite>/, and writes the
// secrets the suite handled (tokens, passwords) to secrets.txt beside them. The scan
// (run after the suites) fails when a log holds any of them or an Authorization value.

#include <QString>

namespace testing {
class Environment;
}

namespace tamrivel::test {

class SuiteLogs {
public:
    // Empties the suite's folder and starts logging into it.
    explicit SuiteLogs(const QString& suite);
    ~SuiteLogs();
    SuiteLogs(const SuiteLogs&) = delete;
    SuiteLogs& operator=(const SuiteLogs&) = delete;

    QString folder() const { return m_folder; }
    // Writes what the log still buffers.
    void flush();

    // The running suite's logs, if any.
    static SuiteLogs* current();
    // Records a secret for the scan (ignored when there are no suite logs or it is blank).
    static void addSecret(const QString& secret);

private:
    QString m_folder;
};

// Keeps the suite's logs for the whole test program; call once at namespace scope:
// `const auto* const kLogs = registerSuiteLogs("account");`
::testing::Environment* registerSuiteLogs(const QString& suite);

}  // namespace tamrivel::test
