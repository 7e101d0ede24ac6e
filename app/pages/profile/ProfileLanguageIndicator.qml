import QtQuick
import Tamrivel

// The language setting: "中文", "English", or "System" while the app follows the system.
AppText {
    objectName: "languageIndicator"
    readonly property string code: LocaleStore.languageCode
    text: code === "zh" ? "中文" : code === "en" ? "English" : L10n.t("System", "自动")
    textStyle: Theme.typography.bodyMedium
    color: Theme.colors.onSurfaceVariant
}
