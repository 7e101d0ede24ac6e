import QtQuick
import Tamrivel

// The default garden's mark: a pill with a small star and "Default".
Rectangle {
    id: badge
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 22
    radius: height / 2
    color: Theme.colors.primaryContainer

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            name: "star"
            color: Theme.colors.onPrimaryContainer
        }
        AppText {
            objectName: "defaultBadgeText"
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Default", "默认")
            textStyle: Theme.typography.labelSmall
            weight: Font.Bold
            color: Theme.colors.onPrimaryContainer
        }
    }
}
