#include "utils/keyed_list_model.h"

#include <QSet>

namespace tamrivel {

KeyedListModel::KeyedListModel(QStringList roles, QString keyRole, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)), m_keyRole(std::move(keyRole)) {
    if (!m_roles.contains(m_keyRole)) m_roles.prepend(m_keyRole);
}

int KeyedListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const int r = role - Qt::UserRole - 1;
    if (r < 0 || r >= m_roles.size()) return {};
    return m_rows[index.row()].value(m_roles[r]);
}

QHash<int, QByteArray> KeyedListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i) names.insert(Qt::UserRole + 1 + i, m_roles[i].toUtf8());
    return names;
}

QVariantMap KeyedListModel::get(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row] : QVariantMap();
}

int KeyedListModel::indexOfKey(const QVariant& key) const {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (keyOf(m_rows[i]) == key) return i;
    }
    return -1;
}

void KeyedListModel::setRows(const QList<QVariantMap>& incoming) {
    const int before = count();
    // Unique keys, first one wins.
    QList<QVariantMap> next;
    QSet<QString> seen;
    for (const QVariantMap& row : incoming) {
        const QString k = keyOf(row).toString();
        if (seen.contains(k)) continue;
        seen.insert(k);
        next.push_back(row);
    }

    // 1. Rows that are gone, from the bottom up.
    for (int i = count() - 1; i >= 0; --i) {
        if (!seen.contains(keyOf(m_rows[i]).toString())) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // 2. Position by position: keep, move up from below, or insert.
    for (int i = 0; i < next.size(); ++i) {
        const QVariant key = keyOf(next[i]);
        if (i < m_rows.size() && keyOf(m_rows[i]) == key) {
            // in place
        } else {
            int from = -1;
            for (int j = i + 1; j < m_rows.size(); ++j) {
                if (keyOf(m_rows[j]) == key) {
                    from = j;
                    break;
                }
            }
            if (from >= 0) {
                beginMoveRows({}, from, from, {}, i);
                m_rows.move(from, i);
                endMoveRows();
            } else {
                beginInsertRows({}, i, i);
                m_rows.insert(i, next[i]);
                endInsertRows();
                continue;
            }
        }
        // 3. Fields that differ.
        if (m_rows[i] != next[i]) {
            QList<int> changed;
            for (int r = 0; r < m_roles.size(); ++r) {
                if (m_rows[i].value(m_roles[r]) != next[i].value(m_roles[r])) changed << Qt::UserRole + 1 + r;
            }
            m_rows[i] = next[i];
            if (!changed.isEmpty()) emit dataChanged(index(i), index(i), changed);
        }
    }
    if (count() != before) emit countChanged();
}

bool KeyedListModel::moveItem(int from, int to) {
    if (from < 0 || to < 0 || from >= count() || to >= count()) return false;
    if (from == to) return true;
    // beginMoveRows takes the destination as the row before which the row lands.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_rows.move(from, to);
    endMoveRows();
    return true;
}

}  // namespace tamrivel
