#include <gtest/gtest.h>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <thread>
#include <vector>

#include "models/uuid.h"

namespace {

qint64 timeField(const QString& id) {
    return QString(id).remove(QLatin1Char('-')).left(12).toLongLong(nullptr, 16);
}

TEST(NewUuid, TextFormatVersionAndVariant) {
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (int i = 0; i < 200; ++i) {
        const QString id = tamrivel::newUuid();
        ASSERT_EQ(id.size(), 36);
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        const QByteArray bytes = QUuid(id).toRfc4122();
        ASSERT_EQ(bytes.size(), 16);
        EXPECT_EQ((static_cast<unsigned char>(bytes[6]) >> 4), 7) << "version";
        EXPECT_EQ((static_cast<unsigned char>(bytes[8]) >> 6), 2) << "variant 10";
    }
}

TEST(NewUuid, TimeFieldIsNow) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString id = tamrivel::newUuid();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // The counter may borrow a millisecond or two when many ids were made just before.
    EXPECT_GE(timeField(id), before);
    EXPECT_LE(timeField(id), after + 2);
}

TEST(NewUuid, StrictlyIncreasingWithinOneMillisecond) {
    std::vector<QString> ids;
    ids.reserve(10000);
    for (int i = 0; i < 10000; ++i) ids.push_back(tamrivel::newUuid());
    int sameMillisecond = 0;
    for (size_t i = 1; i < ids.size(); ++i) {
        ASSERT_LT(ids[i - 1], ids[i]) << "at " << i;
        if (timeField(ids[i - 1]) == timeField(ids[i])) ++sameMillisecond;
    }
    EXPECT_GT(sameMillisecond, 0) << "the loop never made two ids in one millisecond";
}

TEST(NewUuid, UniqueAndOrderedPerThreadUnderContention) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    std::vector<std::vector<QString>> perThread(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&perThread, t] {
            for (int i = 0; i < kPerThread; ++i) perThread[t].push_back(tamrivel::newUuid());
        });
    }
    for (auto& th : threads) th.join();
    QSet<QString> all;
    for (const auto& ids : perThread) {
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i > 0) {
                EXPECT_LT(ids[i - 1], ids[i]);
            }
            all.insert(ids[i]);
        }
    }
    EXPECT_EQ(all.size(), kThreads * kPerThread);
}

}  // namespace
