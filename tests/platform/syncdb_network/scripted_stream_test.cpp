// The sync loop against a stream whose lines the test writes itself, for orders of lines
// that a real service produces only by chance (several checkpoints in one read).
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

#include "platform/syncdb/syncdb_test_support.h"

namespace tamrivel::syncdb::test {
namespace {

// A loopback HTTP server with one chunked sync stream and write-checkpoint requests that
// wait until the test answers them.
class ScriptedService : public QObject {
public:
    ScriptedService() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
            }
        });
    }

    QUrl endpoint() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }

    void send(const QJsonObject& line) {
        ASSERT_TRUE(stream) << "no sync stream is open";
        const QByteArray body = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
        stream->write(QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n");
        stream->flush();
    }
    bool checkpointAsked() const { return !waitingCheckpoints.isEmpty(); }
    void answerCheckpoint(qint64 id) {
        for (QTcpSocket* s : std::exchange(waitingCheckpoints, {})) {
            const QByteArray body =
                QJsonDocument(QJsonObject{{"data", QJsonObject{{"write_checkpoint", QString::number(id)}}}})
                    .toJson(QJsonDocument::Compact);
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

private:
    void read(QTcpSocket* s) {
        QByteArray& buffer = pending[s];
        buffer += s->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> head = buffer.left(end).split('\n');
            qsizetype length = 0;
            for (const QByteArray& h : head)
                if (h.toLower().startsWith("content-length:")) length = h.mid(15).trimmed().toLongLong();
            if (buffer.size() < end + 4 + length) return;
            const QList<QByteArray> requestLine = head.value(0).trimmed().split(' ');
            buffer.remove(0, end + 4 + length);
            const QString path = QUrl(QString::fromLatin1(requestLine.value(1))).path();
            if (path.endsWith(QLatin1String("/sync/stream"))) {
                stream = s;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nTransfer-Encoding: chunked\r\n\r\n");
            } else if (path.endsWith(QLatin1String("/write-checkpoint2.json"))) {
                waitingCheckpoints.append(s);
            } else {
                s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            }
        }
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> pending;
    QPointer<QTcpSocket> stream;
    QList<QTcpSocket*> waitingCheckpoints;
};

// Uploads by completing each queued transaction, each one only once the test lets it.
class GatedConnector : public Connector {
public:
    explicit GatedConnector(QUrl endpoint) : endpoint(std::move(endpoint)) {}
    QCoro::Task<std::optional<Credentials>> fetchCredentials() override {
        co_return Credentials{endpoint, QStringLiteral("token"), QStringLiteral("u"), std::nullopt};
    }
    void invalidateCredentials() override {}
    QCoro::Task<void> uploadData(SyncDatabase& db) override {
        Gate here = gate;
        co_await here;
        auto reading = db.getNextCrudTransaction();
        const std::optional<CrudTransaction> tx = co_await std::move(reading);
        if (tx) co_await tx->complete();
    }

    QUrl endpoint;
    Gate gate;
};

QJsonObject checkpoint(qint64 lastOp, std::optional<qint64> writeCheckpoint, qint64 checksum, int count) {
    QJsonObject cp{{"last_op_id", QString::number(lastOp)},
                   {"buckets", QJsonArray{QJsonObject{{"bucket", "b"}, {"checksum", checksum}, {"count", count},
                                                      {"priority", 3}}}}};
    if (writeCheckpoint) cp.insert("write_checkpoint", QString::number(*writeCheckpoint));
    return QJsonObject{{"checkpoint", cp}};
}
QJsonObject putGarden(qint64 op, const QString& id, const QString& name, qint64 checksum) {
    const QString row = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"user_id", "u"}, {"name", name}}).toJson(QJsonDocument::Compact));
    return QJsonObject{{"data", QJsonObject{{"bucket", "b"}, {"after", QString::number(op - 1)},
                                            {"next_after", QString::number(op)},
                                            {"data", QJsonArray{QJsonObject{{"op_id", QString::number(op)},
                                                                            {"op", "PUT"},
                                                                            {"object_type", "gardens"},
                                                                            {"object_id", id},
                                                                            {"data", row},
                                                                            {"checksum", checksum}}}}}}};
}
QJsonObject complete(qint64 lastOp) {
    return QJsonObject{{"checkpoint_complete", QJsonObject{{"last_op_id", QString::number(lastOp)}}}};
}

class ScriptedStream : public tamrivel::test::DataDirTest {
protected:
    void SetUp() override {
        crypt::registerCodec();
        db = wait(SyncDatabase::open(dataDir.dataHome() + "/scripted.db", testSchema(), kPassphrase));
        connector = std::make_shared<GatedConnector>(service.endpoint());
    }
    void TearDown() override {
        connector->gate.open();
        wait(db->disconnect());
    }
    QString name(const QString& id) {
        const Rows r = wait(db->getAll(QStringLiteral("SELECT name FROM gardens WHERE id = ?"), {id}));
        return r.isEmpty() ? QStringLiteral("<none>") : r.first().value(0).toString();
    }
    qint64 bucketPosition() {
        const Rows r = wait(db->getAll(QStringLiteral("SELECT MAX(last_op) FROM _ts_buckets")));
        return r.isEmpty() ? -1 : r.first().value(0).toLongLong();
    }

    ScriptedService service;
    std::shared_ptr<SyncDatabase> db;
    std::shared_ptr<GatedConnector> connector;
};

// The completion of a checkpoint that waits for its write checkpoint and a newer,
// incomplete checkpoint reach the client in one read (they were held while an upload
// ran). The waiting one is replaced: once the write checkpoint is confirmed, nothing of
// the newer checkpoint's rows may be applied before its own completion.
TEST_F(ScriptedStream, ACompletionAndANewerCheckpointInOneReadApplyNothingUnverified) {
    wait(db->connect(connector));
    ASSERT_TRUE(spinUntil([&] { return db->currentStatus().connected; }));
    service.send(checkpoint(1, std::nullopt, 1, 1));
    service.send(putGarden(1, "y", "v1", 1));
    service.send(complete(1));
    ASSERT_TRUE(spinUntil([&] { return name("y") == "v1"; }));

    // A local write: its upload waits for the test, and the stream is not read meanwhile.
    wait(db->execute(QStringLiteral("INSERT INTO gardens (id, user_id, name) VALUES ('mine', 'u', 'local')")));
    ASSERT_TRUE(spinUntil([&] { return connector->gate.waiting(); }));
    service.send(checkpoint(1, 5, 1, 1));
    service.send(complete(1));
    service.send(checkpoint(2, std::nullopt, 3, 2));
    service.send(putGarden(2, "y", "v2", 2));
    tamrivel::test::spinMs(200);
    EXPECT_EQ(bucketPosition(), 1) << "lines were read while the upload ran";

    connector->gate.open();
    ASSERT_TRUE(spinUntil([&] { return service.checkpointAsked() && bucketPosition() == 2; }));
    service.answerCheckpoint(5);
    tamrivel::test::spinMs(400);
    EXPECT_EQ(name("y"), "v1") << "rows of a checkpoint that never completed became visible";

    service.send(complete(2));
    EXPECT_TRUE(spinUntil([&] { return name("y") == "v2"; }));
    EXPECT_EQ(name("mine"), "local");
}

}  // namespace
}  // namespace tamrivel::syncdb::test
