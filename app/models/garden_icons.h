#pragma once

// The fixed table of selectable garden icons. A garden row stores the key; the key
// names a Material Design glyph ("_outlined": the outlined style). "yard" is the
// default garden's icon and the one shown for a missing or unknown key; it is not
// in the table, so the garden editor cannot offer it.

#include <QString>
#include <QStringList>

#include <array>

namespace tamrivel {

enum class GardenIcon {
    MailOutline,
    DescriptionOutlined,
    MenuBookOutlined,
    ManageSearch,
    Code,
    ForumOutlined,
    TableChartOutlined,
    EditNote,
    AutoStoriesOutlined,
    CoPresentOutlined,
    Translate,
    EditOutlined,
    PaletteOutlined,
    Piano,
    FactCheckOutlined,
    RestaurantOutlined,
    SelfImprovement,
    ExtensionOutlined,
    Yard,
};

namespace GardenIcons {

inline constexpr const char* kDefaultKey = "yard";
inline constexpr int kCount = 18;

// The 18 keys and icons in the editor's order.
const QStringList& iconKeys();
const std::array<GardenIcon, kCount>& icons();

// The icon of a key; Yard for any key not in the table.
GardenIcon fromKey(const QString& key);
// The key of an icon; "yard" for any icon not in the table (Yard included).
QString keyOf(GardenIcon icon);
// A stored key as the garden keeps it: a table key, or "yard".
QString normalizeKey(const QString& key);

}  // namespace GardenIcons

}  // namespace tamrivel
