#include "models/row.h"

#include <QMetaType>

#include <cmath>
#include <limits>

#include "platform/clock/clock.h"

namespace tamrivel {

QVariantMap toVariantMap(const RowValues& values) {
    QVariantMap map;
    for (const auto& [column, value] : values) map.insert(column, value);
    return map;
}

namespace row {

namespace {

[[noreturn]] void fail(const char* table, const QString& column, const QString& what) {
    throw RowFormatError(std::string(table) + " row: column \"" + column.toStdString() + "\" " +
                         what.toStdString());
}

std::optional<qint64> fromDouble(double d) {
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
    return static_cast<qint64>(std::trunc(d));
}

// None when the value is not a number of any form.
std::optional<qint64> asInt(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
            return v.toLongLong();
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return static_cast<qint64>(u);
        }
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        case QMetaType::Double:
        case QMetaType::Float:
            return fromDouble(v.toDouble());
        case QMetaType::QString:
        case QMetaType::QByteArray: {
            const QString text = v.toString().trimmed();
            bool ok = false;
            const qint64 i = text.toLongLong(&ok);
            if (ok) return i;
            const double d = text.toDouble(&ok);
            if (ok) return fromDouble(d);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

bool isNull(const QVariantMap& row, const QString& column) {
    const auto it = row.constFind(column);
    if (it == row.constEnd()) return true;
    return !it->isValid() || it->isNull() || it->typeId() == QMetaType::Nullptr;
}

std::optional<qint64> optionalInt(const QVariantMap& row, const QString& column,
                                  const char* table) {
    if (isNull(row, column)) return std::nullopt;
    const QVariant v = row.value(column);
    const auto i = asInt(v);
    if (!i) fail(table, column, QStringLiteral("is not an integer: ") + v.toString());
    return i;
}

qint64 requiredInt(const QVariantMap& row, const QString& column, const char* table) {
    const auto i = optionalInt(row, column, table);
    if (!i) fail(table, column, QStringLiteral("is missing"));
    return *i;
}

int intOr(const QVariantMap& row, const QString& column, int fallback, const char* table) {
    const auto i = optionalInt(row, column, table);
    if (!i) return fallback;
    if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max())
        fail(table, column, QStringLiteral("is out of range: ") + QString::number(*i));
    return static_cast<int>(*i);
}

std::optional<QString> optionalText(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return std::nullopt;
    const QVariant v = row.value(column);
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QString requiredText(const QVariantMap& row, const QString& column, const char* table) {
    const auto t = optionalText(row, column);
    if (!t) fail(table, column, QStringLiteral("is missing"));
    return *t;
}

bool flag(const QVariantMap& row, const QString& column) {
    if (isNull(row, column)) return false;
    const QVariant v = row.value(column);
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return v.toDouble() == 1.0;
        case QMetaType::QString:
        case QMetaType::QByteArray: {
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            return ok && d == 1.0;
        }
        default: {
            const auto i = asInt(v);
            return i && *i == 1;
        }
    }
}

quint32 colorOr(const QVariantMap& row, const QString& column, quint32 fallback,
                const char* table) {
    const auto i = optionalInt(row, column, table);
    if (!i) return fallback;
    if (*i < std::numeric_limits<qint32>::min() || *i > static_cast<qint64>(0xFFFFFFFFu))
        fail(table, column, QStringLiteral("is not a 32-bit colour: ") + QString::number(*i));
    return static_cast<quint32>(*i & 0xFFFFFFFF);
}

std::optional<QDateTime> optionalTime(const QVariantMap& row, const QString& column,
                                      const char* table) {
    const auto ms = optionalInt(row, column, table);
    if (!ms) return std::nullopt;
    return localFromMs(*ms);
}

QDateTime requiredTime(const QVariantMap& row, const QString& column, const char* table) {
    return localFromMs(requiredInt(row, column, table));
}

namespace {
thread_local LocalTimeBatch* t_batch = nullptr;
}  // namespace

LocalTimeBatch::LocalTimeBatch() : m_outer(t_batch) {
    t_batch = this;
}

LocalTimeBatch::~LocalTimeBatch() {
    t_batch = m_outer;
}

QDateTime localFromMs(qint64 ms) {
    if (!t_batch) {
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    }
    auto it = t_batch->m_times.find(ms);
    if (it == t_batch->m_times.end()) {
        it = t_batch->m_times.insert(ms, QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
    }
    return *it;
}

qint64 msFromTime(const QDateTime& time) {
    return time.toMSecsSinceEpoch();
}

qint64 nowMs() {
    return Clock::instance().nowMs();
}

}  // namespace row

}  // namespace tamrivel
