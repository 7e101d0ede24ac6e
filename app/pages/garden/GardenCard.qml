import QtQuick
import QtQuick.Layouts
import Tamrivel

// One garden of the garden tab: the accent stripe, the icon and the name (the default
// garden's with its badge), the nectar and the flower count, and the drag handle when
// `dragIndex` is set. A tap anywhere else opens the garden.
AppButton {
    id: card
    property string name
    property bool isDefault: false
    property color accent
    property string iconKey
    property color iconColor
    property color iconBackground
    property string nectar
    property string flowers
    property int dragIndex: -1
    property ReorderableList dragList: null

    implicitHeight: 96
    radius: 16
    leftPadding: 20
    rightPadding: dragIndex >= 0 ? 4 : 16
    topPadding: 14
    bottomPadding: 14
    stateLayerColor: accent
    text: name

    background: CardFrame {
        stripeColor: card.accent
        radius: card.radius
    }
    contentItem: RowLayout {
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                GardenIcon {
                    diameter: 32
                    iconKey: card.iconKey
                    iconColor: card.iconColor
                    background: card.iconBackground
                }
                AppText {
                    objectName: "gardenCardName"
                    // As wide as its text; cut short when the badge needs the room.
                    Layout.fillWidth: true
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    text: card.name
                    elide: Text.ElideRight
                    textStyle: Theme.typography.titleMedium
                    weight: Font.Bold
                }
                DefaultBadge {
                    id: badge
                    objectName: "defaultBadge"
                    visible: card.isDefault
                }
                Item { Layout.fillWidth: true }
            }
            // The two metrics in halves of the card, so they line up from card to card.
            Item {
                Layout.fillWidth: true
                implicitHeight: nectarLine.implicitHeight
                MetricLine {
                    id: nectarLine
                    objectName: "gardenCardNectar"
                    width: (parent.width - 16) / 2
                    iconName: "water_drop"
                    iconColor: card.accent
                    text: card.nectar
                }
                MetricLine {
                    objectName: "gardenCardFlowers"
                    x: (parent.width + 16) / 2
                    width: (parent.width - 16) / 2
                    iconName: "eco"
                    iconColor: card.accent
                    text: card.flowers
                }
            }
        }
        DragHandle {
            objectName: "gardenDragHandle"
            visible: card.dragIndex >= 0
            list: card.dragList
            index: card.dragIndex
        }
    }
}
