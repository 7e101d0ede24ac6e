#include "theme/color_scheme.h"

#include <QStringList>

namespace tamrivel {

namespace {
constexpr const char* kRoleNames[] = {
#define X(role, light, dark) #role,
#include "theme/set_roles.inc"
#include "theme/generated_roles.inc"
#undef X
};
constexpr QRgb kLight[] = {
#define X(role, light, dark) light,
#include "theme/set_roles.inc"
#include "theme/generated_roles.inc"
#undef X
};
constexpr QRgb kDark[] = {
#define X(role, light, dark) dark,
#include "theme/set_roles.inc"
#include "theme/generated_roles.inc"
#undef X
};
static_assert(std::size(kRoleNames) == ColorScheme::kRoleCount);
}  // namespace

ColorScheme::ColorScheme(bool dark) : m_dark(dark) {
    const QRgb* source = dark ? kDark : kLight;
    for (int i = 0; i < kRoleCount; ++i) m_colors[i] = source[i];
}

const ColorScheme& ColorScheme::light() {
    static const ColorScheme* scheme = new ColorScheme(false);
    return *scheme;
}

const ColorScheme& ColorScheme::dark() {
    static const ColorScheme* scheme = new ColorScheme(true);
    return *scheme;
}

QColor ColorScheme::seed() const { return QColor::fromRgba(m_dark ? 0xFFF5C518 : 0xFF705D00); }

QColor ColorScheme::color(const QString& roleName) const {
    for (int i = 0; i < kRoleCount; ++i) {
        if (roleName == QLatin1String(kRoleNames[i])) return QColor::fromRgba(m_colors[i]);
    }
    return {};
}

QStringList ColorScheme::roleNames() {
    QStringList names;
    for (const char* name : kRoleNames) names << QString::fromLatin1(name);
    return names;
}

}  // namespace tamrivel
