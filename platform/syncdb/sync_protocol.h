#pragma once

// The sync service's streaming protocol: newline-delimited JSON lines, each with one
// top-level key. Op ids and positions are decimal texts of 64-bit integers; checksums
// are 32-bit wrapping sums that may arrive signed or unsigned.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <variant>

namespace tamrivel::syncdb::protocol {

// --- checksums ---

// A checksum as a JSON number (signed or unsigned 32-bit, or anything wider) taken mod 2^32.
std::uint32_t normaliseChecksum(qint64 value);
inline std::uint32_t addChecksums(std::uint32_t a, std::uint32_t b) {
    return a + b;  // unsigned arithmetic wraps mod 2^32
}
inline std::uint32_t subtractChecksums(std::uint32_t a, std::uint32_t b) {
    return a - b;
}

// --- lines ---

struct BucketChecksum {
    QString bucket;
    std::uint32_t checksum = 0;
    std::optional<qint64> count;
    int priority = 3;
};

struct Checkpoint {
    qint64 lastOpId = 0;
    std::optional<qint64> writeCheckpoint;
    QList<BucketChecksum> buckets;
};

struct CheckpointDiff {
    qint64 lastOpId = 0;
    std::optional<qint64> writeCheckpoint;
    QList<BucketChecksum> updatedBuckets;
    QStringList removedBuckets;
};

enum class OpType { Put, Remove, Move, Clear };

struct OplogEntry {
    qint64 opId = 0;
    OpType op = OpType::Put;
    QString objectType;  // PUT and REMOVE
    QString objectId;
    std::optional<QString> subkey;
    std::optional<QString> data;  // PUT: the row as JSON object text
    std::uint32_t checksum = 0;
};

struct DataLine {
    QString bucket;
    std::optional<qint64> after;
    std::optional<qint64> nextAfter;
    bool hasMore = false;
    QList<OplogEntry> ops;
};

struct CheckpointComplete {
    qint64 lastOpId = 0;
};

struct PartialCheckpointComplete {
    qint64 lastOpId = 0;
    int priority = 0;
};

struct TokenExpiresIn {
    qint64 seconds = 0;
};

// A line with a key this client does not know.
struct UnknownLine {
    QString key;
};

using Line = std::variant<Checkpoint, CheckpointDiff, DataLine, CheckpointComplete, PartialCheckpointComplete,
                          TokenExpiresIn, UnknownLine>;

// Throws ProtocolError for a line that is not one JSON object with exactly one key, or
// whose known key has a malformed value. The message names the key, never the data.
Line parseLine(const QByteArray& line);

class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits a byte stream into lines: a line may be split across reads, several may come
// in one read, and the last one may lack its newline (finish()). Blank lines are
// skipped; a trailing "\r" is dropped.
class LineReader {
public:
    // Appends `bytes`; returns the lines completed by them.
    QList<QByteArray> feed(const QByteArray& bytes);
    // The stream ended: what is left, as a last line (none when blank).
    std::optional<QByteArray> finish();

    // A line longer than this is an error (a stream that never ends a line).
    static constexpr qsizetype kMaxLineBytes = 64 * 1024 * 1024;

private:
    QByteArray m_buffer;
};

// A route of the service ("sync/stream") under the endpoint, whose path may or may not end
// with a slash: "https://h/svc" and "https://h/svc/" both give "https://h/svc/sync/stream".
QUrl serviceUrl(const QUrl& endpoint, const QString& route);

// Parses a decimal op id text ("123"); also accepts a JSON number. Throws ProtocolError.
qint64 parseOpId(const QString& text, const char* field);

}  // namespace tamrivel::syncdb::protocol
