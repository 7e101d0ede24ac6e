import QtQuick
import Tamrivel

// An icon tile of the garden form: the selected one in the accent on the accent's tint,
// with a ring; the others neutral.
AppButton {
    id: tile
    property string iconKey
    property real diameter: 44
    property color accent
    property color accentTint
    property bool selected: false

    implicitWidth: diameter
    implicitHeight: diameter
    radius: diameter / 2
    stateLayerColor: selected ? accent : Theme.colors.onSurface
    text: iconKey

    background: Rectangle {
        objectName: "iconTileFill"
        radius: width / 2
        color: tile.selected ? tile.accentTint : Theme.colors.surfaceContainerHigh
        border.width: tile.selected ? 2 : 0
        border.color: tile.accent
    }
    contentItem: Item {
        AppIcon {
            anchors.centerIn: parent
            width: tile.diameter / 2
            height: tile.diameter / 2
            name: tile.iconKey
            color: tile.selected ? tile.accent : Theme.colors.onSurfaceVariant
        }
    }
}
