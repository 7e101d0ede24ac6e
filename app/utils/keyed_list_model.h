#pragma once

// A list model of rows keyed by an id. A reload goes in as a diff (rows removed,
// inserted, moved and changed in place), never as a reset, so views keep their
// delegates: a drag in progress or an open swipe row survives the reload.
//
// Rows are QVariantMaps with the roles given at construction; QML delegates read
// them by role name (model.name). Subclass or use as it is.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace tamrivel {

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // `roles` are the row fields shown to views; `keyRole` (one of them) identifies a row.
    explicit KeyedListModel(QStringList roles, QString keyRole = QStringLiteral("id"),
                            QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<QVariantMap>& rows() const { return m_rows; }
    Q_INVOKABLE QVariantMap get(int row) const;
    Q_INVOKABLE int indexOfKey(const QVariant& key) const;

    // Makes the model hold `rows`, in that order, through removes, inserts, moves and
    // dataChanged for the rows whose fields differ. Rows with a key already seen in
    // `rows` are dropped (a key is unique).
    void setRows(const QList<QVariantMap>& rows);
    // Moves one row at once (a reorder the user just made).
    Q_INVOKABLE bool moveItem(int from, int to);

signals:
    void countChanged();

private:
    QVariant keyOf(const QVariantMap& row) const { return row.value(m_keyRole); }

    QStringList m_roles;
    QString m_keyRole;
    QList<QVariantMap> m_rows;
};

}  // namespace tamrivel
