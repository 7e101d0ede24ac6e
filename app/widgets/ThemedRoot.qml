import QtQuick
import QtQuick.Controls.Material
import Tamrivel

// The root of a window's content: the theme's surface under everything, and the Qt
// Quick Controls inside it (Material style) in the theme's colours, light or dark
// as the theme is. Pages, sheets and dialogs opened by the navigator lie inside it.
Rectangle {
    color: Theme.colors.surface
    Material.theme: Theme.isDark ? Material.Dark : Material.Light
    Material.primary: Theme.colors.primary
    Material.accent: Theme.colors.primary
    Material.background: Theme.colors.surface
    Material.foreground: Theme.colors.onSurface
}
