#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "models/row.h"

namespace tamrivel {

// A user's garden as stored in "gardens". A plain value: change it by building a
// new one and writing that through the garden repository.
struct Garden {
    static constexpr quint32 kDefaultAccentColor = 0xFFF2C94C;
    static constexpr quint32 kDefaultIconColor = 0xFFF2C94C;
    static constexpr quint32 kDefaultIconBackground = 0xFFFBE6B0;

    std::optional<QString> id;  // none before the garden is stored
    QString userId;
    QString name;
    quint32 accentColor = kDefaultAccentColor;
    QString iconKey = QStringLiteral("yard");  // a key of GardenIcons, or "yard"
    quint32 iconColor = kDefaultIconColor;
    quint32 iconBackground = kDefaultIconBackground;
    int sessions = 0;
    int nectarMinutes = 0;
    int flowers = 0;
    std::optional<QDateTime> createdAt;
    bool isDefault = false;
    int sortOrder = 0;

    // Throws RowFormatError for a row without a name or with values of the wrong kind.
    static Garden fromMap(const QVariantMap& row);
    // Columns in table order; "id" only when the garden has one, "created_at" the
    // current time when it has none.
    RowValues toMap(qint64 nowMs = row::nowMs()) const;
    Garden copyWith(int flowerCount) const;

    // The name on screen: the default garden is "My Garden" / "万花园" whatever name
    // it has stored (another device may have changed it).
    QString displayName(bool chineseUi) const;
    // The default garden's name in the UI's language: "My Garden" / "万花园".
    static QString defaultName(bool chineseUi);

    // What the repository stores for a user who has no default garden yet.
    static Garden defaultTemplate();

    bool operator==(const Garden&) const = default;
};

}  // namespace tamrivel
