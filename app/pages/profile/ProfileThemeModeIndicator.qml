import QtQuick
import Tamrivel

// The theme mode in effect as an icon and a word: a moon and "Dark", a sun and
// "Light", or automatic brightness and "System".
Row {
    id: indicator
    objectName: "themeModeIndicator"
    readonly property string mode: ThemeStore.mode
    readonly property string label: mode === "dark" ? L10n.t("Dark", "深色")
                                    : mode === "light" ? L10n.t("Light", "浅色") : L10n.t("System", "自动")
    spacing: 6

    AppIcon {
        objectName: "themeModeIcon"
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        name: indicator.mode === "dark" ? "dark_mode" : indicator.mode === "light" ? "light_mode" : "brightness_auto"
        color: Theme.colors.onSurfaceVariant
    }
    AppText {
        objectName: "themeModeLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: indicator.label
        textStyle: Theme.typography.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
}
