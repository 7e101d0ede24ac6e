import QtQuick
import Tamrivel

// One destination: icon, gap and label on a rounded background that marks the
// selection. The whole item, the sidebar's width, is one tap target, selected or not.
AppButton {
    id: item
    property string iconName
    property string label
    property bool selected: false
    signal tapped()

    readonly property color iconColor: selected ? Theme.colors.onPrimaryContainer : Theme.colors.outline
    readonly property color labelColor: selected ? Theme.colors.onPrimaryContainer : Theme.colors.onSurfaceVariant

    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12
    radius: 12
    stateLayerColor: labelColor
    text: label
    onClicked: item.tapped()

    background: Rectangle {
        objectName: "sidebarItemBackground"
        radius: item.radius
        color: item.selected ? Theme.colors.primaryContainer : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    contentItem: Row {
        spacing: 12
        NavIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.iconName
            size: 22
            color: item.iconColor
        }
        AppText {
            objectName: "sidebarLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: item.label
            textStyle: Theme.typography.navigationLabel
            weight: item.selected ? Font.Bold : Font.Medium
            color: item.labelColor
        }
    }
}
