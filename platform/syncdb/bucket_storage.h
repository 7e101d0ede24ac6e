#pragma once

// Download state in the file: buckets with their positions and checksums, the op log
// of live PUTs, the rows touched since the last apply, and the write-checkpoint
// bookkeeping. Every function runs on the write connection inside a transaction that
// the caller began.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "platform/syncdb/sync_protocol.h"
#include "platform/syncdb/types.h"

namespace tamrivel::syncdb::detail {

class Connection;

namespace storage {

struct BucketState {
    QString name;
    qint64 lastOp = 0;
    std::uint32_t addChecksum = 0;
    std::uint32_t opChecksum = 0;
};

QList<BucketState> buckets(Connection& c);
std::optional<BucketState> bucket(Connection& c, const QString& name);

// Drops buckets with their ops; the rows they held become candidates for removal.
void deleteBuckets(Connection& c, const QStringList& names);
// Deletes every local bucket that `keep` does not name.
void deleteBucketsExcept(Connection& c, const QStringList& keep);

// Stores the ops of one data line (nothing becomes visible) and moves the bucket's
// position to the line's last op.
void storeData(Connection& c, const protocol::DataLine& line);

// The buckets of `checkpoint` whose local checksum (add + op, mod 2^32) differs from
// the checkpoint's; an unknown bucket counts as 0.
QStringList failedBuckets(Connection& c, const protocol::Checkpoint& checkpoint);

// After a valid checkpoint: every listed bucket is at its last op id, and the
// checkpoint's write checkpoint (if any) is the last one seen.
void markCheckpointComplete(Connection& c, const protocol::Checkpoint& checkpoint);

// Downloads may be applied: the upload queue is empty and the write target is not
// ahead of the last write checkpoint seen.
bool canApply(Connection& c);

// Writes every row touched since the previous apply into its table: the data of its
// newest PUT across buckets, or a delete when none is left. The caller turns off
// queue recording. Returns the number of rows written or deleted.
qint64 applyRows(Connection& c, const Schema& schema);

// Write target and the queue's sequence, for the write-checkpoint step.
qint64 writeTarget(Connection& c);
std::optional<qint64> queueSequence(Connection& c);
bool queueEmpty(Connection& c);
void setWriteTarget(Connection& c, qint64 target);

// Converts a downloaded JSON value to a column's kind: integers take integers
// (numeric text parsed, reals truncated, booleans 0/1), text takes text.
QVariant convertValue(const class QJsonValue& value, ColumnType type);

}  // namespace storage
}  // namespace tamrivel::syncdb::detail
