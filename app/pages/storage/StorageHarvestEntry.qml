import QtQuick
import QtQuick.Layouts
import Tamrivel

// One row of the Focus Harvest timeline: a honey dot on the left rail, joined to the
// next row's dot by a line, then the tappable body with the time, the garden (and the
// flower, when there is one) and the drops it brought.
Item {
    id: entry
    property string time
    property string gardenName
    property string flowerTitle
    property int drops: 1
    property bool isLast: false
    signal tapped()

    implicitHeight: body.implicitHeight

    Item {
        id: rail
        width: 12
        height: parent.height
        Rectangle {
            objectName: "harvestDot"
            x: 1
            y: 8
            width: 10
            height: 10
            radius: 5
            color: Theme.fixed.honey
        }
        // Shifted down by the dot's offset, so it runs into the next row's dot.
        Rectangle {
            objectName: "harvestLine"
            visible: !entry.isLast
            x: 5
            y: 18
            width: 2
            height: entry.height - 10
            color: Theme.fixed.honey
            opacity: 0.5
        }
    }

    AppButton {
        id: body
        objectName: "harvestBody"
        anchors.left: rail.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        radius: 12
        padding: 8
        stateLayerColor: Theme.fixed.honey
        onClicked: entry.tapped()

        contentItem: RowLayout {
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    objectName: "harvestTime"
                    Layout.fillWidth: true
                    text: entry.time
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textStyle: Theme.typography.bodySmall
                    color: Theme.colors.onSurfaceVariant
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    AppText {
                        objectName: "harvestGarden"
                        Layout.fillWidth: entry.flowerTitle.length === 0
                        Layout.maximumWidth: implicitWidth
                        text: entry.gardenName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textStyle: Theme.typography.bodyMedium
                        weight: Font.Bold
                    }
                    AppText {
                        objectName: "harvestFlower"
                        visible: entry.flowerTitle.length > 0
                        Layout.fillWidth: true
                        text: "  ·  " + entry.flowerTitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textStyle: Theme.typography.bodySmall
                        weight: Font.Medium
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }
            AppIcon {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                name: "water_drop"
                color: Theme.fixed.honeyInk
            }
            AppText {
                objectName: "harvestDrops"
                text: "+" + entry.drops
                textStyle: Theme.typography.labelLarge
                weight: Font.Bold
                color: Theme.fixed.honeyInk
            }
        }
    }
}
