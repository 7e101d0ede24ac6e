#include "platform/syncdb/types.h"

namespace tamrivel::syncdb {

Row::Row(std::initializer_list<std::pair<QString, QVariant>> columns) {
    for (const auto& [name, value] : columns) insert(name, value);
}

QVariant Row::value(const QString& name) const {
    const qsizetype i = m_names.indexOf(name);
    return i < 0 ? QVariant() : m_values.at(i);
}

void Row::insert(const QString& name, const QVariant& value) {
    const qsizetype i = m_names.indexOf(name);
    if (i >= 0) {
        m_values[i] = value;
    } else {
        append(name, value);
    }
}

void Row::append(const QString& name, const QVariant& value) {
    m_names.append(name);
    m_values.append(value);
}

QVariantMap Row::toVariantMap() const {
    QVariantMap map;
    for (qsizetype i = m_names.size() - 1; i >= 0; --i) map.insert(m_names.at(i), m_values.at(i));
    return map;
}

const Table* Schema::table(const QString& name) const {
    for (const Table& t : tables) {
        if (t.name == name) return &t;
    }
    return nullptr;
}

QStringList Schema::tableNames() const {
    QStringList names;
    for (const Table& t : tables) names << t.name;
    return names;
}

QString crudOpName(CrudOp op) {
    switch (op) {
    case CrudOp::Put:
        return QStringLiteral("PUT");
    case CrudOp::Patch:
        return QStringLiteral("PATCH");
    case CrudOp::Delete:
        return QStringLiteral("DELETE");
    }
    return {};
}

}  // namespace tamrivel::syncdb
