#pragma once

// One colour scheme of the app: every role a screen can ask for. The roles the app
// sets itself are in set_roles.inc; the others come from the standard tonal-spot
// generation for the scheme's seed (generated_roles.inc, made by derive_colors.mjs).

#include <QColor>
#include <QObject>
#include <QString>

#include <array>

namespace tamrivel {

class ColorScheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark CONSTANT)
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary READ onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor onError READ onError CONSTANT)
    Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface CONSTANT)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface CONSTANT)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
    Q_PROPERTY(QColor primaryFixed READ primaryFixed CONSTANT)
    Q_PROPERTY(QColor primaryFixedDim READ primaryFixedDim CONSTANT)
    Q_PROPERTY(QColor onPrimaryFixed READ onPrimaryFixed CONSTANT)
    Q_PROPERTY(QColor onPrimaryFixedVariant READ onPrimaryFixedVariant CONSTANT)
    Q_PROPERTY(QColor secondaryFixed READ secondaryFixed CONSTANT)
    Q_PROPERTY(QColor secondaryFixedDim READ secondaryFixedDim CONSTANT)
    Q_PROPERTY(QColor onSecondaryFixed READ onSecondaryFixed CONSTANT)
    Q_PROPERTY(QColor onSecondaryFixedVariant READ onSecondaryFixedVariant CONSTANT)
    Q_PROPERTY(QColor tertiaryFixed READ tertiaryFixed CONSTANT)
    Q_PROPERTY(QColor tertiaryFixedDim READ tertiaryFixedDim CONSTANT)
    Q_PROPERTY(QColor onTertiaryFixed READ onTertiaryFixed CONSTANT)
    Q_PROPERTY(QColor onTertiaryFixedVariant READ onTertiaryFixedVariant CONSTANT)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim CONSTANT)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)

public:
#ifndef Q_MOC_RUN
    enum class Role {
#define X(role, light, dark) role,
#include "theme/set_roles.inc"
#include "theme/generated_roles.inc"
#undef X
        Count
    };
#else
    enum class Role { Count };
#endif
    static constexpr int kRoleCount = static_cast<int>(Role::Count);

    // The two schemes; created on first use, never deleted.
    static const ColorScheme& light();
    static const ColorScheme& dark();

    bool isDark() const { return m_dark; }
    QColor seed() const;
    QColor color(Role role) const { return QColor::fromRgba(m_colors[static_cast<int>(role)]); }
    // By the role's name as QML spells it; an invalid colour for an unknown name.
    QColor color(const QString& roleName) const;
    static QStringList roleNames();

    QColor primary() const { return color(Role::primary); }
    QColor onPrimary() const { return color(Role::onPrimary); }
    QColor primaryContainer() const { return color(Role::primaryContainer); }
    QColor onPrimaryContainer() const { return color(Role::onPrimaryContainer); }
    QColor inversePrimary() const { return color(Role::inversePrimary); }
    QColor secondary() const { return color(Role::secondary); }
    QColor onSecondary() const { return color(Role::onSecondary); }
    QColor secondaryContainer() const { return color(Role::secondaryContainer); }
    QColor onSecondaryContainer() const { return color(Role::onSecondaryContainer); }
    QColor tertiary() const { return color(Role::tertiary); }
    QColor onTertiary() const { return color(Role::onTertiary); }
    QColor tertiaryContainer() const { return color(Role::tertiaryContainer); }
    QColor onTertiaryContainer() const { return color(Role::onTertiaryContainer); }
    QColor error() const { return color(Role::error); }
    QColor onError() const { return color(Role::onError); }
    QColor errorContainer() const { return color(Role::errorContainer); }
    QColor onErrorContainer() const { return color(Role::onErrorContainer); }
    QColor surface() const { return color(Role::surface); }
    QColor onSurface() const { return color(Role::onSurface); }
    QColor surfaceContainerHighest() const { return color(Role::surfaceContainerHighest); }
    QColor onSurfaceVariant() const { return color(Role::onSurfaceVariant); }
    QColor inverseSurface() const { return color(Role::inverseSurface); }
    QColor onInverseSurface() const { return color(Role::onInverseSurface); }
    QColor surfaceTint() const { return color(Role::surfaceTint); }
    QColor outline() const { return color(Role::outline); }
    QColor outlineVariant() const { return color(Role::outlineVariant); }
    QColor primaryFixed() const { return color(Role::primaryFixed); }
    QColor primaryFixedDim() const { return color(Role::primaryFixedDim); }
    QColor onPrimaryFixed() const { return color(Role::onPrimaryFixed); }
    QColor onPrimaryFixedVariant() const { return color(Role::onPrimaryFixedVariant); }
    QColor secondaryFixed() const { return color(Role::secondaryFixed); }
    QColor secondaryFixedDim() const { return color(Role::secondaryFixedDim); }
    QColor onSecondaryFixed() const { return color(Role::onSecondaryFixed); }
    QColor onSecondaryFixedVariant() const { return color(Role::onSecondaryFixedVariant); }
    QColor tertiaryFixed() const { return color(Role::tertiaryFixed); }
    QColor tertiaryFixedDim() const { return color(Role::tertiaryFixedDim); }
    QColor onTertiaryFixed() const { return color(Role::onTertiaryFixed); }
    QColor onTertiaryFixedVariant() const { return color(Role::onTertiaryFixedVariant); }
    QColor surfaceDim() const { return color(Role::surfaceDim); }
    QColor surfaceBright() const { return color(Role::surfaceBright); }
    QColor surfaceContainerLowest() const { return color(Role::surfaceContainerLowest); }
    QColor surfaceContainerLow() const { return color(Role::surfaceContainerLow); }
    QColor surfaceContainer() const { return color(Role::surfaceContainer); }
    QColor surfaceContainerHigh() const { return color(Role::surfaceContainerHigh); }
    QColor shadow() const { return color(Role::shadow); }
    QColor scrim() const { return color(Role::scrim); }

private:
    explicit ColorScheme(bool dark);
    bool m_dark;
    std::array<QRgb, kRoleCount> m_colors{};
};

}  // namespace tamrivel
