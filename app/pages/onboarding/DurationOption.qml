import QtQuick
import Tamrivel

// One starting length of the first-run page: a tile 52 high with its label centred in
// bold; the selected one in the primary container with a 2-wide primary outline.
AppButton {
    id: tile
    property bool selected: false

    implicitHeight: 52
    radius: 12
    stateLayerColor: selected ? Theme.colors.onPrimaryContainer : Theme.colors.onSurfaceVariant

    background: Rectangle {
        objectName: "durationOptionBox"
        radius: tile.radius
        color: tile.selected ? Theme.colors.primaryContainer : Theme.colors.surfaceContainerHighest
        border.width: tile.selected ? 2 : 1
        border.color: tile.selected ? Theme.colors.primary : Theme.colors.outlineVariant
    }
    contentItem: Item {
        AppText {
            objectName: "durationOptionLabel"
            anchors.centerIn: parent
            text: tile.text
            textStyle: Theme.typography.titleMedium
            weight: Font.Bold
            color: tile.selected ? Theme.colors.onPrimaryContainer : Theme.colors.onSurfaceVariant
        }
    }
}
