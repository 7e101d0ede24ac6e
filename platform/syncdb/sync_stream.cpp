#include "platform/syncdb/sync_stream.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QtDebug>

#include <deque>

#include "platform/syncdb/bucket_storage.h"
#include "platform/syncdb/connection.h"
#include "platform/syncdb/schema_sql.h"
#include "platform/syncdb/sync_database.h"

namespace tamrivel::syncdb::detail {

namespace {

// The same head entry is still queued after an upload: the connector did not
// complete it.
constexpr const char* kUploadStuck = "Delaying due to previously encountered CRUD item.";
constexpr int kStreamInactivityMs = 90000;
constexpr int kMaxMismatchDelayMs = 60000;
// A mismatch this long after the previous one starts a new run.
constexpr qint64 kMismatchRunMs = 5 * 60 * 1000;
constexpr int kRequestTimeoutMs = 30000;
constexpr std::size_t kLinesPerWrite = 64;
// What the stream's reply takes in while its lines are held; then the connection holds the rest.
constexpr qint64 kHeldStreamBytes = 16 * 1024;

SyncError makeError(const QString& text) {
    return SyncError{text, std::make_exception_ptr(std::runtime_error(text.toStdString()))};
}

// A readable text of an error answer of the sync service: its code and description,
// never the request's headers.
QString serviceErrorText(const QString& what, int status, const QByteArray& body) {
    QString detail;
    const QJsonObject error = QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toObject();
    const QString code = error.value(QLatin1String("code")).toString();
    const QString description = error.value(QLatin1String("description")).toString();
    if (!code.isEmpty()) detail = code;
    if (!description.isEmpty()) detail += (detail.isEmpty() ? QString() : QStringLiteral(" ")) + description;
    QString text = QStringLiteral("%1 (HTTP %2)").arg(what).arg(status);
    if (!detail.isEmpty()) text += QStringLiteral(": ") + detail.left(300);
    return text;
}

// Restores queue recording when the apply ends, also by an exception.
struct RecordingOff {
    explicit RecordingOff(Connection& c) : c(c) { c.writer().recording = false; }
    ~RecordingOff() { c.writer().recording = true; }
    Connection& c;
};

void setReplyDone(const std::shared_ptr<Wake>& wake) {
    wake->set();
}

}  // namespace

void Wake::set() {
    m_state->set = true;
    if (auto h = std::exchange(m_state->waiter, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
}

struct SyncLoop::Iteration {
    Credentials creds;
    QPointer<QNetworkReply> reply;
    protocol::LineReader reader;
    std::deque<QByteArray> lines;
    QByteArray errorBody;
    int httpStatus = 0;
    bool finished = false;
    bool ended = false;
    bool immediateRestart = false;
    int retryDelayMs = -1;  // the usual retry delay unless set
    bool gotFirstLine = false;
    bool prefetching = false;
    std::optional<SyncError> error;
    std::optional<protocol::Checkpoint> target;
    Wake wake;
};

SyncLoop::SyncLoop(SyncDatabase* db) : m_db(db) {}

SyncLoop::~SyncLoop() {
    m_active = false;
    if (m_iteration && m_iteration->reply) m_iteration->reply->abort();
    for (auto& sleeping : m_sleeps) sleeping.timer.cancel();
}

QNetworkAccessManager* SyncLoop::nam() {
    if (!m_nam) {
        m_nam = new QNetworkAccessManager(this);
        m_nam->setAutoDeleteReplies(false);
    }
    return m_nam;
}

void SyncLoop::setStatus(const std::function<void(SyncStatus&)>& change, quint64 generation) {
    if (!current(generation)) return;
    SyncStatus next = m_status;
    change(next);
    if (next == m_status) return;
    m_status = next;
    if (statusSink) statusSink(m_status);
}

void SyncLoop::start(std::shared_ptr<Connector> connector) {
    stop();
    m_connector = std::move(connector);
    m_active = true;
    const quint64 generation = ++m_generation;
    m_status.hasSynced = false;
    m_status.downloadError.reset();
    m_status.uploadError.reset();
    m_wantApply = false;
    m_nextCredentials.reset();
    run(generation);
}

void SyncLoop::stop() {
    if (!m_active) return;
    m_active = false;
    if (auto it = std::exchange(m_iteration, nullptr)) {
        it->ended = true;
        if (it->reply) it->reply->abort();
        it->wake.set();
    }
    if (m_request) m_request->abort();
    for (auto& sleeping : std::exchange(m_sleeps, {})) {
        sleeping.timer.cancel();
        sleeping.wake->set();
    }
    m_wantApply = false;
    m_nextCredentials.reset();
    SyncStatus last = m_status;
    last.connected = last.connecting = last.downloading = last.uploading = false;
    if (!(last == m_status)) {
        m_status = last;
        if (statusSink) statusSink(m_status);
    }
    m_status = last;
}

void SyncLoop::resetSynced() {
    m_status.hasSynced = false;
    m_status.lastSyncedAt.reset();
}

void SyncLoop::onTablesChanged(const QSet<QString>& tables) {
    if (!m_active || !m_status.connected) return;
    for (const QString& name : tables) {
        const Table* t = m_db->schema().table(name);
        if (t && !t->localOnly) {
            requestUpload(m_generation);
            return;
        }
    }
}

void SyncLoop::requestUpload(quint64 generation) {
    if (!current(generation)) return;
    if (m_uploadScheduled) return;
    m_uploadScheduled = true;
    // Requests of one turn of the event loop (a commit's change event, a line) make one round.
    std::weak_ptr<SyncLoop> weak = weak_from_this();
    QMetaObject::invokeMethod(
        this,
        [weak, generation] {
            auto self = weak.lock();
            if (!self) return;
            self->m_uploadScheduled = false;
            if (self->current(generation) && self->m_status.connected) self->uploadRounds(generation);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> SyncLoop::sleep(quint64 generation, int ms) {
    if (!current(generation)) co_return;
    auto wake = std::make_shared<Wake>();
    m_sleeps.push_back(Sleeping{wake, clock().singleShot(ms, [wake] { wake->set(); })});
    co_await *wake;
    std::erase_if(m_sleeps, [&](const Sleeping& s) { return s.wake == wake; });
}

void SyncLoop::endIteration(const std::shared_ptr<Iteration>& it, bool immediateRestart) {
    if (!it || it->ended) return;
    it->ended = true;
    it->immediateRestart = immediateRestart;
    if (it->reply) it->reply->abort();
    it->wake.set();
}

QCoro::Task<void> SyncLoop::run(quint64 generation) {
    auto self = shared_from_this();
    bool invalidatedForExpiry = false;
    while (current(generation)) {
        std::optional<Credentials> creds;
        if (m_nextCredentials) {
            creds = std::exchange(m_nextCredentials, std::nullopt);
        } else {
            std::optional<SyncError> failure;
            try {
                auto fetching = m_connector->fetchCredentials();
                creds = co_await std::move(fetching);
            } catch (const std::exception& e) {
                failure = SyncError{QString::fromUtf8(e.what()), std::current_exception()};
            } catch (...) {
                failure = makeError(QStringLiteral("Fetching the sync credentials failed"));
            }
            if (!current(generation)) co_return;
            if (failure) {
                setStatus([&](SyncStatus& s) {
                    s.connected = s.connecting = false;
                    s.downloadError = failure;
                }, generation);
                co_await sleep(generation, m_retryDelayMs);
                continue;
            }
        }
        if (!creds) {
            setStatus([](SyncStatus& s) { s.connected = s.connecting = false; }, generation);
            co_await sleep(generation, m_retryDelayMs);
            continue;
        }
        if (creds->expiresAt && creds->expiresAt->toMSecsSinceEpoch() <= clock().nowMs() && !invalidatedForExpiry) {
            // Ask for a fresh token before trying with one that has run out.
            invalidatedForExpiry = true;
            m_connector->invalidateCredentials();
            continue;
        }
        invalidatedForExpiry = false;

        setStatus([](SyncStatus& s) { s.connecting = true; }, generation);
        auto iteration = iterate(generation, *creds);
        const int wait = co_await std::move(iteration);
        if (!current(generation)) co_return;
        if (wait > 0) co_await sleep(generation, wait);
    }
}

QCoro::Task<int> SyncLoop::iterate(quint64 generation, Credentials creds) {
    auto self = shared_from_this();
    auto it = std::make_shared<Iteration>();
    it->creds = creds;
    m_iteration = it;

    const QString positionsSql = QStringLiteral("SELECT name, last_op FROM _ts_buckets ORDER BY name");
    Rows positions;
    try {
        auto reading = m_db->getAll(positionsSql);
        positions = co_await std::move(reading);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        setStatus([&](SyncStatus& s) {
            s.connected = s.connecting = s.downloading = false;
            s.downloadError = makeError(text);
        }, generation);
        if (m_iteration == it) m_iteration.reset();
        co_return m_retryDelayMs;
    }
    if (!current(generation) || it->ended) co_return m_retryDelayMs;

    QJsonArray buckets;
    for (const Row& r : positions)
        buckets.append(QJsonObject{{QStringLiteral("name"), r.value(0).toString()},
                                   {QStringLiteral("after"), QString::number(r.value(1).toLongLong())}});
    const QJsonObject body{{QStringLiteral("buckets"), buckets},
                           {QStringLiteral("include_checksum"), true},
                           {QStringLiteral("raw_data"), true},
                           {QStringLiteral("client_id"), m_db->clientId()}};

    QNetworkRequest request(protocol::serviceUrl(creds.endpoint, QStringLiteral("sync/stream")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Token " + creds.token.toUtf8());
    request.setRawHeader("Accept", "application/x-ndjson");
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(kStreamInactivityMs);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkReply* reply = nam()->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    it->reply = reply;
    std::weak_ptr<Iteration> weakIt = it;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this, weakIt, reply, generation] {
        auto it = weakIt.lock();
        if (!it || it->httpStatus != 0) return;
        it->httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (it->httpStatus == 200 && current(generation) && m_iteration == it)
            setStatus([](SyncStatus& s) {
                s.connected = true;
                s.connecting = false;
            }, generation);
    });
    // While lines are held, what arrives stays in the reply, and once that is full in the
    // connection: the stream costs nothing while uploads follow one another.
    if (m_holdLines) reply->setReadBufferSize(kHeldStreamBytes);
    QObject::connect(reply, &QNetworkReply::readyRead, this, [this, weakIt] {
        auto it = weakIt.lock();
        if (!it || it->ended || (it->httpStatus == 200 && m_holdLines)) return;
        receive(*it);
    });
    QObject::connect(reply, &QNetworkReply::finished, this, [this, weakIt, reply] {
        reply->deleteLater();
        auto it = weakIt.lock();
        if (!it) return;
        it->finished = true;
        if (!it->ended) {
            const QByteArray rest = reply->readAll();
            if (it->httpStatus == 0) it->httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (it->httpStatus == 200) {
                try {
                    for (QByteArray& line : it->reader.feed(rest)) it->lines.push_back(std::move(line));
                    if (auto last = it->reader.finish()) it->lines.push_back(std::move(*last));
                } catch (const std::exception& e) {
                    it->error = makeError(QString::fromUtf8(e.what()));
                }
                if (reply->error() != QNetworkReply::NoError && !it->error)
                    it->error = makeError(QStringLiteral("The sync stream broke off: %1").arg(reply->errorString()));
            } else if (it->httpStatus != 0) {
                it->errorBody += rest;
                if (it->httpStatus == 401) m_connector->invalidateCredentials();
                it->error = makeError(serviceErrorText(QStringLiteral("The sync service refused the connection"),
                                                       it->httpStatus, it->errorBody));
            } else {
                it->error = makeError(
                    QStringLiteral("The sync service could not be reached: %1").arg(reply->errorString()));
            }
        }
        it->wake.set();
    });

    while (current(generation)) {
        while (!it->lines.empty() && !it->ended && current(generation) && !(m_holdLines && !it->finished)) {
            const QByteArray raw = std::move(it->lines.front());
            it->lines.pop_front();
            std::optional<protocol::Line> line;
            try {
                line = protocol::parseLine(raw);
            } catch (const std::exception& e) {
                it->error = makeError(QString::fromUtf8(e.what()));
                endIteration(it, false);
                break;
            }
            try {
                if (std::holds_alternative<protocol::TokenExpiresIn>(*line)) {
                    auto handling = handleLine(generation, it, std::move(*line));
                    co_await std::move(handling);
                } else {
                    // The lines already received go to the database in one transaction: a
                    // stream that announces every uploaded change would otherwise cost two
                    // commits per change, each one ahead of the upload in the write queue.
                    std::vector<protocol::Line> batch;
                    batch.push_back(std::move(*line));
                    while (batch.size() < kLinesPerWrite && !it->lines.empty()) {
                        std::optional<protocol::Line> next;
                        try {
                            next = protocol::parseLine(it->lines.front());
                        } catch (const std::exception&) {
                            break;  // reported when the loop reaches it
                        }
                        if (std::holds_alternative<protocol::TokenExpiresIn>(*next)) break;
                        it->lines.pop_front();
                        batch.push_back(std::move(*next));
                    }
                    auto handling = handleLines(generation, it, std::move(batch));
                    co_await std::move(handling);
                }
            } catch (const std::exception& e) {
                it->error = makeError(QString::fromUtf8(e.what()));
                endIteration(it, false);
            }
        }
        if (it->ended || (it->finished && it->lines.empty())) break;
        co_await it->wake;
    }
    if (it->reply && !it->finished) {
        it->ended = true;
        it->reply->abort();
    }
    if (m_iteration == it) m_iteration.reset();
    if (!current(generation)) co_return m_retryDelayMs;
    const std::optional<SyncError> error = it->error;
    setStatus([&](SyncStatus& s) {
        s.connected = s.connecting = s.downloading = false;
        if (error) s.downloadError = error;
    }, generation);
    if (it->immediateRestart && !error) co_return 0;
    co_return it->retryDelayMs >= 0 ? it->retryDelayMs : m_retryDelayMs;
}

void SyncLoop::receive(Iteration& it) {
    if (!it.reply) return;
    const QByteArray bytes = it.reply->readAll();
    if (it.httpStatus != 200) {
        if (it.errorBody.size() < 65536) it.errorBody += bytes;
        return;
    }
    try {
        for (QByteArray& line : it.reader.feed(bytes)) it.lines.push_back(std::move(line));
    } catch (const std::exception& e) {
        it.error = makeError(QString::fromUtf8(e.what()));
        it.ended = true;
    }
    it.wake.set();
}

void SyncLoop::holdLines() {
    if (m_holdLines) return;
    m_holdLines = true;
    if (m_iteration && m_iteration->reply) m_iteration->reply->setReadBufferSize(kHeldStreamBytes);
}

void SyncLoop::releaseLines() {
    if (!m_holdLines) return;
    m_holdLines = false;
    if (!m_iteration || m_iteration->ended) return;
    if (m_iteration->reply) m_iteration->reply->setReadBufferSize(0);
    receive(*m_iteration);
}

int SyncLoop::mismatchDelay() {
    const qint64 now = clock().nowMs();
    if (m_mismatchRun == 0 || now - m_lastMismatchMs > kMismatchRunMs) m_mismatchRun = 0;
    m_lastMismatchMs = now;
    // The first one downloads again at once; then the retry delay, doubling up to a minute.
    const int run = ++m_mismatchRun;
    if (run == 1) return 0;
    qint64 delay = m_retryDelayMs;
    for (int i = 2; i < run && delay < kMaxMismatchDelayMs; ++i) delay *= 2;
    return int(std::min<qint64>(delay, kMaxMismatchDelayMs));
}

QCoro::Task<void> SyncLoop::handleLine(quint64 generation, std::shared_ptr<Iteration> it, protocol::Line line) {
    if (!it->gotFirstLine) {
        it->gotFirstLine = true;
        requestUpload(generation);
    }
    if (auto* expires = std::get_if<protocol::TokenExpiresIn>(&line)) {
        if (expires->seconds <= 0) {
            m_connector->invalidateCredentials();
            endIteration(it, true);
        } else if (expires->seconds <= 30 && !it->prefetching) {
            prefetchCredentials(generation, it);
        }
        requestUpload(generation);
    }
    co_return;
}

QCoro::Task<void> SyncLoop::handleLines(quint64 generation, std::shared_ptr<Iteration> it,
                                        std::vector<protocol::Line> lines) {
    if (!it->gotFirstLine) {
        it->gotFirstLine = true;
        requestUpload(generation);
    }
    // What the lines do to the download state, in order, and what follows each on the
    // status once it is written. The target moves with the lines alone.
    struct Step {
        enum Kind { Keep, Drop, Store, Complete } kind;
        QStringList buckets;
        protocol::DataLine data;
        protocol::Checkpoint checkpoint;
    };
    struct Event {
        bool completes;  // else a checkpoint line: downloading
        std::size_t step;
    };
    std::vector<Step> steps;
    std::vector<Event> events;
    std::exception_ptr protocolError;
    for (protocol::Line& line : lines) {
        // A newer checkpoint replaces one that waits for the apply gate: applying the waiting
        // one later would also apply the newer one's rows, which nothing has verified yet.
        // Dropped here, before the lines are written, so that no apply queued after this
        // point takes them.
        if (std::holds_alternative<protocol::Checkpoint>(line) || std::holds_alternative<protocol::CheckpointDiff>(line))
            m_wantApply = false;
        if (auto* cp = std::get_if<protocol::Checkpoint>(&line)) {
            it->target = *cp;
            Step step{Step::Keep, {}, {}, {}};
            for (const auto& b : cp->buckets) step.buckets.append(b.bucket);
            events.push_back({false, steps.size()});
            steps.push_back(std::move(step));
        } else if (auto* diff = std::get_if<protocol::CheckpointDiff>(&line)) {
            if (!it->target) {
                protocolError = std::make_exception_ptr(protocol::ProtocolError("checkpoint_diff without a checkpoint"));
                break;
            }
            protocol::Checkpoint next = *it->target;
            next.lastOpId = diff->lastOpId;
            next.writeCheckpoint = diff->writeCheckpoint;
            for (const auto& updated : diff->updatedBuckets) {
                bool replaced = false;
                for (auto& b : next.buckets) {
                    if (b.bucket == updated.bucket) {
                        b = updated;
                        replaced = true;
                    }
                }
                if (!replaced) next.buckets.append(updated);
            }
            next.buckets.removeIf(
                [&](const protocol::BucketChecksum& b) { return diff->removedBuckets.contains(b.bucket); });
            it->target = next;
            events.push_back({false, steps.size()});
            if (!diff->removedBuckets.isEmpty()) steps.push_back(Step{Step::Drop, diff->removedBuckets, {}, {}});
        } else if (auto* data = std::get_if<protocol::DataLine>(&line)) {
            steps.push_back(Step{Step::Store, {}, std::move(*data), {}});
        } else if (auto* complete = std::get_if<protocol::CheckpointComplete>(&line)) {
            if (!it->target) {
                protocolError =
                    std::make_exception_ptr(protocol::ProtocolError("checkpoint_complete without a checkpoint"));
                break;
            }
            it->target->lastOpId = std::max(it->target->lastOpId, complete->lastOpId);
            events.push_back({true, steps.size()});
            steps.push_back(Step{Step::Complete, {}, {}, *it->target});
        }
        // partial_checkpoint_complete and unknown lines: nothing to do.
    }
    if (!events.empty() && !events.front().completes)
        setStatus([](SyncStatus& s) { s.downloading = true; }, generation);

    struct Outcome {
        std::optional<std::size_t> failedAt;  // the checkpoint whose checksums did not match
        QStringList failed;
        std::vector<bool> applied;
    };
    auto outcome = std::make_shared<Outcome>();
    outcome->applied.assign(steps.size(), false);
    if (!steps.empty()) {
        const Schema schema = m_db->schema();
        auto writing = m_db->internalWrite([steps = std::move(steps), outcome, schema](Connection& c) {
            for (std::size_t i = 0; i < steps.size(); ++i) {
                const Step& step = steps[i];
                switch (step.kind) {
                case Step::Keep: storage::deleteBucketsExcept(c, step.buckets); break;
                case Step::Drop: storage::deleteBuckets(c, step.buckets); break;
                case Step::Store: storage::storeData(c, step.data); break;
                case Step::Complete:
                    outcome->failed = storage::failedBuckets(c, step.checkpoint);
                    if (!outcome->failed.isEmpty()) {
                        // Their state is wrong somewhere: download them again from the start.
                        storage::deleteBuckets(c, outcome->failed);
                        outcome->failedAt = i;
                        return;
                    }
                    storage::markCheckpointComplete(c, step.checkpoint);
                    if (storage::canApply(c)) {
                        RecordingOff off(c);
                        storage::applyRows(c, schema);
                        outcome->applied[i] = true;
                    }
                    break;
                }
            }
        });
        co_await std::move(writing);
    }
    if (!current(generation)) co_return;
    for (const Event& event : events) {
        if (!event.completes) {
            // A newer checkpoint later in the same read replaces a completion that had to
            // wait for the gate, as one in a later read does.
            m_wantApply = false;
            setStatus([](SyncStatus& s) { s.downloading = true; }, generation);
            continue;
        }
        if (outcome->failedAt == event.step) {
            const int delay = mismatchDelay();
            qWarning("Sync checksum mismatch in %d bucket(s); downloading them again in %d ms",
                     int(outcome->failed.size()), delay);
            if (delay == 0) {
                endIteration(it, true);
            } else {
                it->error = makeError(QStringLiteral("The downloaded data failed its checksum check again"));
                it->retryDelayMs = delay;
                endIteration(it, false);
            }
            co_return;
        }
        m_mismatchRun = 0;  // this checkpoint passed its checksums
        if (outcome->applied[event.step]) {
            m_wantApply = false;
            markSynced(generation);
        } else {
            m_wantApply = true;
        }
    }
    if (protocolError) std::rethrow_exception(protocolError);
}

void SyncLoop::markSynced(quint64 generation) {
    const QDateTime now = clock().now();
    setStatus([&](SyncStatus& s) {
        s.downloading = false;
        s.downloadError.reset();
        s.hasSynced = true;
        s.lastSyncedAt = now;
    }, generation);
}

QCoro::Task<bool> SyncLoop::tryApply(quint64 generation) {
    auto applied = std::make_shared<bool>(false);
    const Schema schema = m_db->schema();
    auto writing = m_db->internalWrite([applied, schema](Connection& c) {
        if (!storage::canApply(c)) return;
        RecordingOff off(c);
        storage::applyRows(c, schema);
        *applied = true;
    });
    co_await std::move(writing);
    if (!current(generation) || !*applied) co_return false;
    m_wantApply = false;
    markSynced(generation);
    co_return true;
}

QCoro::Task<void> SyncLoop::prefetchCredentials(quint64 generation, std::shared_ptr<Iteration> it) {
    auto self = shared_from_this();
    it->prefetching = true;
    std::optional<Credentials> creds;
    try {
        m_connector->invalidateCredentials();
        auto fetching = m_connector->fetchCredentials();
        creds = co_await std::move(fetching);
    } catch (...) {
        co_return;
    }
    if (!current(generation) || m_iteration != it || it->ended || !creds) co_return;
    m_nextCredentials = creds;
    endIteration(it, true);
}

QCoro::Task<void> SyncLoop::writeCheckpointStep(quint64 generation, std::shared_ptr<Iteration> it) {
    if (!it) co_return;
    // In one read: a write that landed since the round looked at the queue is uploaded first
    // instead of costing a write checkpoint that cannot confirm it.
    const QString sql = QStringLiteral(
        "SELECT (SELECT value FROM _ts_kv WHERE key = 'write_target'), "
        "(SELECT seq FROM sqlite_sequence WHERE name = '_ts_crud'), EXISTS (SELECT 1 FROM _ts_crud)");
    auto reading = m_db->getOptional(sql);
    const std::optional<Row> row = co_await std::move(reading);
    if (row && row->value(2).toLongLong() != 0) {
        requestUpload(generation);
        co_return;
    }
    if (!row || row->value(0).toLongLong() != kUnconfirmedTarget || row->value(1).isNull()) co_return;
    const qint64 sequence = row->value(1).toLongLong();
    if (!current(generation) || it->ended) co_return;

    QUrl url = protocol::serviceUrl(it->creds.endpoint, QStringLiteral("write-checkpoint2.json"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), m_db->clientId());
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Token " + it->creds.token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = nam()->get(request);
    m_request = reply;
    auto done = std::make_shared<Wake>();
    QObject::connect(reply, &QNetworkReply::finished, this, [done] { setReplyDone(done); });
    co_await *done;
    reply->deleteLater();
    if (!current(generation)) co_return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status == 401) {
        m_connector->invalidateCredentials();
        it->error = makeError(serviceErrorText(QStringLiteral("The sync service refused the write checkpoint request"),
                                               status, body));
        endIteration(it, false);
        co_return;
    }
    if (status == 0)
        throw std::runtime_error(
            QStringLiteral("The write checkpoint could not be requested: %1").arg(reply->errorString()).toStdString());
    if (status != 200)
        throw std::runtime_error(
            serviceErrorText(QStringLiteral("The write checkpoint request failed"), status, body).toStdString());
    const QJsonValue value =
        QJsonDocument::fromJson(body).object().value(QLatin1String("data")).toObject().value(QLatin1String("write_checkpoint"));
    const qint64 target = protocol::parseOpId(value.isString() ? value.toString() : QString::number(value.toDouble(-1), 'f', 0),
                                              "write_checkpoint");
    auto writing = m_db->internalWrite([sequence, target](Connection& c) {
        // A write that landed meanwhile keeps the target unconfirmed.
        if (storage::queueEmpty(c) && storage::queueSequence(c) == sequence) storage::setWriteTarget(c, target);
    });
    co_await std::move(writing);
}

QCoro::Task<void> SyncLoop::uploadRounds(quint64 generation) {
    if (m_uploadRunning) {
        m_uploadAgain = true;
        co_return;
    }
    auto self = shared_from_this();
    m_uploadRunning = true;
    struct Running {
        SyncLoop* loop;
        ~Running() {
            loop->releaseLines();
            loop->m_uploadRunning = false;
            if (loop->m_uploadAgain && loop->m_active) {
                loop->m_uploadAgain = false;
                loop->requestUpload(loop->m_generation);
            }
        }
    } running{this};

    do {
        m_uploadAgain = false;
        while (current(generation) && m_status.connected) {
            std::optional<SyncError> failure;
            bool stuck = false;
            try {
                auto reading = m_db->queueHeadId();
                const std::optional<qint64> headId = co_await std::move(reading);
                if (!current(generation)) co_return;
                if (!headId) {
                    releaseLines();  // the checkpoint that confirms the uploads comes among them
                    auto step = writeCheckpointStep(generation, m_iteration);
                    co_await std::move(step);
                    break;
                }
                setStatus([](SyncStatus& s) { s.uploading = true; }, generation);
                holdLines();
                auto uploading = m_connector->uploadData(*m_db);
                co_await std::move(uploading);
                if (!current(generation)) co_return;
                setStatus([](SyncStatus& s) { s.uploadError.reset(); }, generation);
                auto again = m_db->queueHeadId();
                const std::optional<qint64> after = co_await std::move(again);
                if (!current(generation)) co_return;
                stuck = after == headId;
            } catch (const std::exception& e) {
                failure = SyncError{QString::fromUtf8(e.what()), std::current_exception()};
            } catch (...) {
                failure = makeError(QStringLiteral("Uploading local changes failed"));
            }
            if (!current(generation)) co_return;
            if (stuck) {
                qWarning("%s", kUploadStuck);
                failure = makeError(QString::fromLatin1(kUploadStuck));
            }
            if (failure) {
                releaseLines();
                setStatus([&](SyncStatus& s) {
                    s.uploadError = failure;
                    s.uploading = false;
                }, generation);
                co_await sleep(generation, m_retryDelayMs);
                continue;
            }
        }
        setStatus([](SyncStatus& s) { s.uploading = false; }, generation);
        if (current(generation) && m_wantApply) {
            auto applying = tryApply(generation);
            co_await std::move(applying);
        }
    } while (m_uploadAgain && current(generation));
}

}  // namespace tamrivel::syncdb::detail
