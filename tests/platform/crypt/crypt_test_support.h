#pragma once

// Helpers of the codec tests: fixture copies, file surgery, and a decoder of the
// SQLCipher 4 format written from the format description with OpenSSL alone, so
// that it shares no code with the codec it checks.

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace tamrivel::crypt::test {

inline const char* const kFixturePassphrase = "correct horse battery staple";
inline const char* const kFixtureRawKey =
    "x'2DD29CA851E7B56E4697B0E1F08507293D761A05CE4D1B628663F411A8086D99'";

// Copies a read-only fixture of tests/fixtures/sqlcipher4 into `dir` (writable); returns its path.
QString copyFixture(const QString& name, const QString& dir);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
void flipByte(const QString& path, qint64 offset);
QByteArray sha256Of(const QString& path);

// A random raw key in the codec's blob form: cheap to derive.
std::string randomRawKey();

// Runs SQL and returns the rows, columns joined by '|'; on error returns the SQLite
// result code in *rc (SQLITE_OK otherwise).
std::vector<std::string> rows(sqlite3* db, const std::string& sql, int* rc = nullptr);

// Result of decoding a file page by page.
struct Decoded {
    bool ok = false;
    std::string error;
    QByteArray plain;     // the plaintext database
    QByteArray salt;      // file bytes 0..15
    int pages = 0;
};
// `keyText` is a passphrase or a raw key "x'<64 hex>'".
Decoded decodeFile(const QString& path, const std::string& keyText);

}  // namespace tamrivel::crypt::test
