#pragma once

// Rows of the local database as the records read and write them. A row read back is
// a map from column name to value; a row to write keeps its columns in order, since
// the executor binds values in that order.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace tamrivel {

using RowValues = QList<QPair<QString, QVariant>>;

QVariantMap toVariantMap(const RowValues& values);

// A row that cannot become a record: a required column is missing or NULL, or a
// value has the wrong kind. The message names the table and the column.
class RowFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace row {

// Whether the column is absent or SQL NULL.
bool isNull(const QVariantMap& row, const QString& column);

// Integers arrive as integers, reals (truncated toward zero) or texts holding a
// number; anything else is a RowFormatError. Absent and NULL give none.
std::optional<qint64> optionalInt(const QVariantMap& row, const QString& column, const char* table);
qint64 requiredInt(const QVariantMap& row, const QString& column, const char* table);
// An optional int column that must fit in an int.
int intOr(const QVariantMap& row, const QString& column, int fallback, const char* table);

// Texts: a number is written as text; absent and NULL give none.
std::optional<QString> optionalText(const QVariantMap& row, const QString& column);
QString requiredText(const QVariantMap& row, const QString& column, const char* table);

// A stored boolean: true exactly when the value is the number 1.
bool flag(const QVariantMap& row, const QString& column);

// 32-bit ARGB colour stored as an integer (signed or unsigned form alike).
quint32 colorOr(const QVariantMap& row, const QString& column, quint32 fallback, const char* table);

std::optional<QDateTime> optionalTime(const QVariantMap& row, const QString& column,
                                      const char* table);
QDateTime requiredTime(const QVariantMap& row, const QString& column, const char* table);

// Milliseconds since the epoch as a local date-time (never UTC), and back
// (sub-millisecond parts floored).
QDateTime localFromMs(qint64 ms);

// While one lives on this thread, localFromMs converts each distinct value once: the
// rows of one read often share a time (the flowers scheduled for a day share its
// midnight), and each conversion asks the system for its time zone. Only for work that
// does not wait, so the zone cannot change under it.
class LocalTimeBatch {
public:
    LocalTimeBatch();
    ~LocalTimeBatch();
    LocalTimeBatch(const LocalTimeBatch&) = delete;
    LocalTimeBatch& operator=(const LocalTimeBatch&) = delete;

private:
    friend QDateTime localFromMs(qint64 ms);
    LocalTimeBatch* m_outer;
    QHash<qint64, QDateTime> m_times;
};
qint64 msFromTime(const QDateTime& time);

// The app Clock's time in epoch milliseconds, used when a new row gets its creation time.
qint64 nowMs();

}  // namespace row

}  // namespace tamrivel
