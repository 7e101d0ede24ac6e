#pragma once

// The one reader and writer of the synced tables "gardens", "flowers" and
// "focus_sessions". Every operation works on the effective user's rows (read from
// the user store when it runs), keeps the gardens' and flowers' counters in step
// with the recorded sessions, and raises changeCounter() after each committed write.
// Errors are not caught here; they reach the caller, and a failed write raises
// nothing. "Now" (today's range, the stamps of new rows) is the app's Clock.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

#include "models/flower.h"
#include "models/focus_session.h"
#include "models/garden.h"
#include "services/change_counter.h"

namespace tamrivel {

class GardenRepository {
public:
    static GardenRepository& instance();

    ChangeCounter& changeCounter() { return m_changeCounter; }

    // Reads.
    QCoro::Task<QList<Garden>> getAllGardens();
    QCoro::Task<QList<Flower>> getAllFlowers();
    // The titles of all the user's flowers by id: what naming a harvest's flower needs,
    // without making 2,000 records of five years of flowers.
    QCoro::Task<QHash<QString, QString>> getFlowerTitles();
    QCoro::Task<std::optional<Garden>> getGarden(QString id);
    QCoro::Task<QList<Flower>> getFlowers(QString gardenId);
    // Open flowers with any scheduled day, past days included.
    QCoro::Task<QList<Flower>> getScheduledFlowers();
    // Open flowers scheduled within today's local day.
    QCoro::Task<QList<Flower>> getTodayFlowers();
    // Newest completion first, then id descending.
    QCoro::Task<QList<FocusSession>> getSessions(QString gardenId, bool completed, int limit,
                                                 std::optional<int> offset = std::nullopt);
    // The next page after `last` in the same order (older completion, or the same one
    // and a smaller id): rows recorded or downloaded meanwhile move no page boundary.
    QCoro::Task<QList<FocusSession>> getSessionsAfter(QString gardenId, bool completed, int limit,
                                                      FocusSession last);

    // Gardens.
    QCoro::Task<Garden> insertGarden(Garden garden);
    QCoro::Task<> updateGarden(Garden garden);
    // Removes the garden and its flowers together; its sessions stay and the
    // default-garden repair credits them to the default garden. The default garden
    // is never deleted.
    QCoro::Task<> deleteGarden(QString id);
    QCoro::Task<> reorderGardens(QList<Garden> gardens);

    // Flowers.
    QCoro::Task<Flower> insertFlower(Flower flower);
    QCoro::Task<> updateFlower(Flower flower);
    QCoro::Task<> setFlowerCompleted(QString id, bool completed);
    QCoro::Task<> deleteFlower(QString id);
    QCoro::Task<> reorderFlowers(QList<Flower> flowers);

    // Sessions.
    QCoro::Task<> recordSession(QDateTime completedAt, int durationMinutes,
                                std::optional<QString> flowerId, std::optional<QString> gardenId,
                                QDateTime startedAt);
    QCoro::Task<> recordAbortedSession(std::optional<QString> flowerId,
                                       std::optional<QString> gardenId,
                                       std::optional<QDateTime> startedAt);
    // Links a recorded session to another garden and flower; a completed session's
    // credit moves with it.
    QCoro::Task<> assignSession(std::optional<QString> flowerId, std::optional<QString> gardenId,
                                QString sessionId);
    // Whether the user already has a session row that started at `startedAt`
    // (millisecond precision): how a saved running session is known to be recorded.
    QCoro::Task<bool> hasSessionStartedAt(QDateTime startedAt);

    // Plants a first flower in the default garden when the user has none at all.
    QCoro::Task<bool> seedStarterFlower(QString title);
    // The default-garden repair: one default garden per user, orphans repointed.
    QCoro::Task<> flowerDefaultsIfEmpty();
    // Hands every row of `fromUserId` to `toUserId`; the number of rows moved.
    QCoro::Task<int> claimLocalData(QString fromUserId, QString toUserId);
    // Rewrites every synced row unchanged so that it is queued for upload again.
    QCoro::Task<> requeueAllForUpload();

private:
    GardenRepository() = default;

    ChangeCounter m_changeCounter;
};

}  // namespace tamrivel
