import QtQuick
import Tamrivel

// One choice of a set: its icon (16) and label, the selected one filled; no check mark.
AppButton {
    id: control
    property string iconName
    property bool selected: false
    readonly property color contentColor: selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface

    implicitHeight: 32
    radius: 8
    leftPadding: 12
    rightPadding: 12
    stateLayerColor: contentColor

    background: Rectangle {
        objectName: "chipContainer"
        radius: control.radius
        color: control.selected ? Theme.colors.secondaryContainer : "transparent"
        border.color: Theme.colors.outlineVariant
        border.width: control.selected ? 0 : 1
    }
    contentItem: ButtonContent {
        iconName: control.iconName
        iconSize: 16
        spacing: 4
        text: control.text
        color: control.contentColor
        iconColor: control.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
    }
}
