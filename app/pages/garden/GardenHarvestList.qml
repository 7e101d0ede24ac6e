import QtQuick
import QtQuick.Layouts
import Tamrivel

// A card listing recorded sessions in the given order, a thin divider between two rows.
// `sessions` is a keyed model of {id, gardenName, flowerTitle, time, minutes}.
Rectangle {
    id: list
    property var sessions: null
    property bool spilled: false
    signal sessionTapped(string id)

    implicitHeight: column.implicitHeight + 8
    radius: 16
    color: Theme.colors.surfaceContainerLow
    border.width: 1
    border.color: Theme.colors.outlineVariant

    Column {
        id: column
        x: 4
        y: 4
        width: list.width - 8
        Repeater {
            model: list.sessions
            Column {
                id: entry
                required property var model
                required property int index
                width: column.width
                Rectangle {
                    visible: entry.index > 0
                    x: 12
                    width: parent.width - 24
                    height: 1
                    color: Theme.colors.outlineVariant
                }
                GardenHarvestCard {
                    objectName: (list.spilled ? "spilledRow_" : "harvestRow_") + entry.model.id
                    width: parent.width
                    gardenName: entry.model.gardenName
                    flowerTitle: entry.model.flowerTitle
                    time: entry.model.time
                    minutes: entry.model.minutes
                    spilled: list.spilled
                    onClicked: list.sessionTapped(entry.model.id)
                }
            }
        }
    }
}
