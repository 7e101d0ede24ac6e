#include "models/garden.h"

#include "models/garden_icons.h"

namespace tamrivel {

namespace {
constexpr const char* kTable = "gardens";
}

Garden Garden::fromMap(const QVariantMap& r) {
    Garden g;
    g.id = row::optionalText(r, QStringLiteral("id"));
    g.userId = row::optionalText(r, QStringLiteral("user_id")).value_or(QString());
    g.name = row::requiredText(r, QStringLiteral("name"), kTable);
    g.accentColor = row::colorOr(r, QStringLiteral("accent_color"), kDefaultAccentColor, kTable);
    g.iconKey = GardenIcons::normalizeKey(
        row::optionalText(r, QStringLiteral("icon_key")).value_or(QStringLiteral("yard")));
    g.iconColor = row::colorOr(r, QStringLiteral("icon_color"), kDefaultIconColor, kTable);
    g.iconBackground =
        row::colorOr(r, QStringLiteral("icon_background"), kDefaultIconBackground, kTable);
    g.sessions = row::intOr(r, QStringLiteral("sessions"), 0, kTable);
    g.nectarMinutes = row::intOr(r, QStringLiteral("nectar_minutes"), 0, kTable);
    g.flowers = row::intOr(r, QStringLiteral("flowers"), 0, kTable);
    g.createdAt = row::optionalTime(r, QStringLiteral("created_at"), kTable);
    g.isDefault = row::flag(r, QStringLiteral("is_default"));
    g.sortOrder = row::intOr(r, QStringLiteral("sort_order"), 0, kTable);
    return g;
}

RowValues Garden::toMap(qint64 nowMs) const {
    RowValues v;
    if (id) v.append({QStringLiteral("id"), *id});
    v.append({QStringLiteral("user_id"), userId});
    v.append({QStringLiteral("name"), name});
    v.append({QStringLiteral("accent_color"), static_cast<qint64>(accentColor)});
    v.append({QStringLiteral("icon_key"), GardenIcons::normalizeKey(iconKey)});
    v.append({QStringLiteral("icon_color"), static_cast<qint64>(iconColor)});
    v.append({QStringLiteral("icon_background"), static_cast<qint64>(iconBackground)});
    v.append({QStringLiteral("sessions"), static_cast<qint64>(sessions)});
    v.append({QStringLiteral("nectar_minutes"), static_cast<qint64>(nectarMinutes)});
    v.append({QStringLiteral("flowers"), static_cast<qint64>(flowers)});
    v.append({QStringLiteral("created_at"), createdAt ? row::msFromTime(*createdAt) : nowMs});
    v.append({QStringLiteral("is_default"), static_cast<qint64>(isDefault ? 1 : 0)});
    v.append({QStringLiteral("sort_order"), static_cast<qint64>(sortOrder)});
    return v;
}

Garden Garden::copyWith(int flowerCount) const {
    Garden g = *this;
    g.flowers = flowerCount;
    return g;
}

QString Garden::displayName(bool chineseUi) const {
    return isDefault ? defaultName(chineseUi) : name;
}

QString Garden::defaultName(bool chineseUi) {
    return chineseUi ? QStringLiteral("万花园") : QStringLiteral("My Garden");
}

Garden Garden::defaultTemplate() {
    Garden g;
    g.name = defaultName(true);  // stored in its Chinese form, whatever the language
    g.isDefault = true;
    return g;
}

}  // namespace tamrivel
