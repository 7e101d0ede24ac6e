#include "platform/syncdb/sync_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <string>

namespace tamrivel::syncdb::protocol {

std::uint32_t normaliseChecksum(qint64 value) {
    return static_cast<std::uint32_t>(static_cast<quint64>(value) & 0xffffffffULL);
}

namespace {

[[noreturn]] void fail(const QString& text) {
    throw ProtocolError(text.toStdString());
}

qint64 opIdValue(const QJsonValue& v, const char* field) {
    if (v.isString()) return parseOpId(v.toString(), field);
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.007199254740992e15) return qint64(d);
    }
    fail(QStringLiteral("Sync line field \"%1\" is not an op id").arg(QLatin1String(field)));
}

std::optional<qint64> optionalOpId(const QJsonObject& o, const char* field) {
    const QJsonValue v = o.value(QLatin1String(field));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return opIdValue(v, field);
}

std::uint32_t checksumValue(const QJsonValue& v, const char* field) {
    if (!v.isDouble()) fail(QStringLiteral("Sync line field \"%1\" is not a number").arg(QLatin1String(field)));
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.007199254740992e15)
        fail(QStringLiteral("Sync line field \"%1\" is not a whole number").arg(QLatin1String(field)));
    return normaliseChecksum(qint64(d));
}

QString textValue(const QJsonObject& o, const char* field) {
    const QJsonValue v = o.value(QLatin1String(field));
    if (!v.isString()) fail(QStringLiteral("Sync line field \"%1\" is not a text").arg(QLatin1String(field)));
    return v.toString();
}

QList<BucketChecksum> bucketList(const QJsonValue& v, const char* field) {
    if (!v.isArray()) fail(QStringLiteral("Sync line field \"%1\" is not a list").arg(QLatin1String(field)));
    QList<BucketChecksum> out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isObject()) fail(QStringLiteral("Sync line field \"%1\" holds a non-object").arg(QLatin1String(field)));
        const QJsonObject b = item.toObject();
        BucketChecksum c;
        c.bucket = textValue(b, "bucket");
        c.checksum = checksumValue(b.value(QLatin1String("checksum")), "checksum");
        if (b.value(QLatin1String("count")).isDouble()) c.count = qint64(b.value(QLatin1String("count")).toDouble());
        if (b.value(QLatin1String("priority")).isDouble()) c.priority = b.value(QLatin1String("priority")).toInt(3);
        out.append(std::move(c));
    }
    return out;
}

OpType opType(const QString& name) {
    if (name == QLatin1String("PUT")) return OpType::Put;
    if (name == QLatin1String("REMOVE")) return OpType::Remove;
    if (name == QLatin1String("MOVE")) return OpType::Move;
    if (name == QLatin1String("CLEAR")) return OpType::Clear;
    fail(QStringLiteral("Unknown sync op \"%1\"").arg(name.left(16)));
}

OplogEntry oplogEntry(const QJsonValue& v) {
    if (!v.isObject()) fail(QStringLiteral("Sync data line holds a non-object op"));
    const QJsonObject o = v.toObject();
    OplogEntry e;
    e.opId = opIdValue(o.value(QLatin1String("op_id")), "op_id");
    e.op = opType(textValue(o, "op"));
    e.checksum = checksumValue(o.value(QLatin1String("checksum")), "checksum");
    if (e.op == OpType::Put || e.op == OpType::Remove) {
        e.objectType = textValue(o, "object_type");
        e.objectId = textValue(o, "object_id");
        const QJsonValue subkey = o.value(QLatin1String("subkey"));
        if (subkey.isString()) e.subkey = subkey.toString();
        else if (!subkey.isUndefined() && !subkey.isNull())
            e.subkey = QString::fromUtf8(QJsonDocument(QJsonArray{subkey}).toJson(QJsonDocument::Compact));
    }
    if (e.op == OpType::Put) {
        const QJsonValue data = o.value(QLatin1String("data"));
        if (data.isString()) e.data = data.toString();
        else if (data.isObject())
            e.data = QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
        else fail(QStringLiteral("Sync PUT op without row data"));
    }
    return e;
}

}  // namespace

qint64 parseOpId(const QString& text, const char* field) {
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (!ok) fail(QStringLiteral("Sync line field \"%1\" is not a decimal op id").arg(QLatin1String(field)));
    return v;
}

Line parseLine(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail(QStringLiteral("Sync line is not a JSON object"));
    const QJsonObject top = doc.object();
    if (top.size() != 1) fail(QStringLiteral("Sync line has %1 top-level keys, expected one").arg(top.size()));
    const QString key = top.begin().key();
    const QJsonValue value = top.begin().value();

    if (key == QLatin1String("token_expires_in")) {
        if (!value.isDouble()) fail(QStringLiteral("Sync line \"token_expires_in\" is not a number"));
        return TokenExpiresIn{qint64(value.toDouble())};
    }
    if (key != QLatin1String("checkpoint") && key != QLatin1String("checkpoint_diff") &&
        key != QLatin1String("data") && key != QLatin1String("checkpoint_complete") &&
        key != QLatin1String("partial_checkpoint_complete"))
        return UnknownLine{key};
    if (!value.isObject()) fail(QStringLiteral("Sync line \"%1\" is not an object").arg(key));
    const QJsonObject o = value.toObject();

    if (key == QLatin1String("checkpoint")) {
        Checkpoint c;
        c.lastOpId = opIdValue(o.value(QLatin1String("last_op_id")), "last_op_id");
        c.writeCheckpoint = optionalOpId(o, "write_checkpoint");
        c.buckets = bucketList(o.value(QLatin1String("buckets")), "buckets");
        return c;
    }
    if (key == QLatin1String("checkpoint_diff")) {
        CheckpointDiff c;
        c.lastOpId = opIdValue(o.value(QLatin1String("last_op_id")), "last_op_id");
        c.writeCheckpoint = optionalOpId(o, "write_checkpoint");
        c.updatedBuckets = bucketList(o.value(QLatin1String("updated_buckets")), "updated_buckets");
        const QJsonValue removed = o.value(QLatin1String("removed_buckets"));
        if (removed.isArray()) {
            for (const QJsonValue& r : removed.toArray()) {
                if (!r.isString()) fail(QStringLiteral("Sync line field \"removed_buckets\" holds a non-text"));
                c.removedBuckets.append(r.toString());
            }
        } else if (!removed.isUndefined() && !removed.isNull()) {
            fail(QStringLiteral("Sync line field \"removed_buckets\" is not a list"));
        }
        return c;
    }
    if (key == QLatin1String("data")) {
        DataLine d;
        d.bucket = textValue(o, "bucket");
        d.after = optionalOpId(o, "after");
        d.nextAfter = optionalOpId(o, "next_after");
        d.hasMore = o.value(QLatin1String("has_more")).toBool(false);
        const QJsonValue ops = o.value(QLatin1String("data"));
        if (!ops.isArray()) fail(QStringLiteral("Sync data line without an op list"));
        for (const QJsonValue& op : ops.toArray()) d.ops.append(oplogEntry(op));
        return d;
    }
    if (key == QLatin1String("checkpoint_complete")) {
        return CheckpointComplete{opIdValue(o.value(QLatin1String("last_op_id")), "last_op_id")};
    }
    PartialCheckpointComplete p;
    p.lastOpId = opIdValue(o.value(QLatin1String("last_op_id")), "last_op_id");
    p.priority = o.value(QLatin1String("priority")).toInt(0);
    return p;
}

QList<QByteArray> LineReader::feed(const QByteArray& bytes) {
    QList<QByteArray> out;
    m_buffer.append(bytes);
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = m_buffer.indexOf('\n', start);
        if (nl < 0) break;
        QByteArray line = m_buffer.mid(start, nl - start);
        if (line.endsWith('\r')) line.chop(1);
        if (!line.trimmed().isEmpty()) out.append(std::move(line));
        start = nl + 1;
    }
    m_buffer.remove(0, start);
    if (m_buffer.size() > kMaxLineBytes) {
        m_buffer.clear();
        throw ProtocolError("Sync line too long");
    }
    return out;
}

std::optional<QByteArray> LineReader::finish() {
    QByteArray rest = std::move(m_buffer);
    m_buffer.clear();
    if (rest.endsWith('\r')) rest.chop(1);
    if (rest.trimmed().isEmpty()) return std::nullopt;
    return rest;
}

QUrl serviceUrl(const QUrl& endpoint, const QString& route) {
    QUrl base = endpoint;
    if (!base.path().endsWith(QLatin1Char('/'))) base.setPath(base.path() + QLatin1Char('/'));
    base.setQuery(QString());
    base.setFragment(QString());
    return base.resolved(QUrl(route));
}

}  // namespace tamrivel::syncdb::protocol
