#include "models/garden_icons.h"

namespace tamrivel::GardenIcons {

const QStringList& iconKeys() {
    static const QStringList keys = {
        QStringLiteral("mail_outline"),
        QStringLiteral("description_outlined"),
        QStringLiteral("menu_book_outlined"),
        QStringLiteral("manage_search"),
        QStringLiteral("code"),
        QStringLiteral("forum_outlined"),
        QStringLiteral("table_chart_outlined"),
        QStringLiteral("edit_note"),
        QStringLiteral("auto_stories_outlined"),
        QStringLiteral("co_present_outlined"),
        QStringLiteral("translate"),
        QStringLiteral("edit_outlined"),
        QStringLiteral("palette_outlined"),
        QStringLiteral("piano"),
        QStringLiteral("fact_check_outlined"),
        QStringLiteral("restaurant_outlined"),
        QStringLiteral("self_improvement"),
        QStringLiteral("extension_outlined"),
    };
    return keys;
}

const std::array<GardenIcon, kCount>& icons() {
    static const std::array<GardenIcon, kCount> list = {
        GardenIcon::MailOutline,
        GardenIcon::DescriptionOutlined,
        GardenIcon::MenuBookOutlined,
        GardenIcon::ManageSearch,
        GardenIcon::Code,
        GardenIcon::ForumOutlined,
        GardenIcon::TableChartOutlined,
        GardenIcon::EditNote,
        GardenIcon::AutoStoriesOutlined,
        GardenIcon::CoPresentOutlined,
        GardenIcon::Translate,
        GardenIcon::EditOutlined,
        GardenIcon::PaletteOutlined,
        GardenIcon::Piano,
        GardenIcon::FactCheckOutlined,
        GardenIcon::RestaurantOutlined,
        GardenIcon::SelfImprovement,
        GardenIcon::ExtensionOutlined,
    };
    return list;
}

GardenIcon fromKey(const QString& key) {
    const qsizetype i = iconKeys().indexOf(key);
    return i < 0 ? GardenIcon::Yard : icons()[static_cast<size_t>(i)];
}

QString keyOf(GardenIcon icon) {
    for (size_t i = 0; i < icons().size(); ++i)
        if (icons()[i] == icon) return iconKeys().at(static_cast<qsizetype>(i));
    return QString::fromLatin1(kDefaultKey);
}

QString normalizeKey(const QString& key) {
    return keyOf(fromKey(key));
}

}  // namespace tamrivel::GardenIcons
