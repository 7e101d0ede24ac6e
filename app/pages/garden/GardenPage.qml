import QtQuick
import Tamrivel

// The garden tab: the Today and Scheduled tiles, then the gardens as cards in their
// stored order, reordered with their drag handles; the add button plants a garden.
AppPage {
    id: page
    objectName: "gardenPage"

    GardenPageState {
        id: garden
        objectName: "gardenPageState"
    }

    LoadingSpinner {
        objectName: "gardenLoading"
        anchors.centerIn: parent
        visible: garden.loading
    }

    ReorderableList {
        id: gardenList
        objectName: "gardenList"
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        visible: !garden.loading
        clip: true
        spacing: 12
        model: garden.gardens
        onReordered: (from, to) => garden.reorder(from, to)

        header: Column {
            width: gardenList.width
            Item { width: 1; height: 24 }
            ForageEntryCard {
                objectName: "forageCard"
                width: parent.width
                todayCount: garden.todayCount
                scheduledCount: garden.scheduledCount
                onTodayTapped: garden.openFlowerList(true)
                onScheduledTapped: garden.openFlowerList(false)
            }
            Item { width: 1; height: 20 }
        }
        footer: Item { width: 1; height: 96 }

        delegate: ReorderSlot {
            id: slot
            required property var model
            objectName: "gardenSlot_" + model.id

            GardenCard {
                objectName: "gardenCard_" + slot.model.id
                width: parent.width
                name: slot.model.name
                isDefault: slot.model.isDefault
                accent: slot.model.accent
                iconKey: slot.model.iconKey
                iconColor: slot.model.iconColor
                iconBackground: slot.model.iconBackground
                nectar: slot.model.nectar
                flowers: slot.model.flowers
                dragIndex: garden.useDragHandle ? slot.index : -1
                dragList: gardenList
                onClicked: garden.openDetail(slot.model.id)
            }
        }
    }

    AddFab {
        objectName: "plantGardenButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        visible: !garden.loading
        toolTip: L10n.t("Plant New Garden", "新建花园")
        onClicked: garden.openPlantGarden()
    }
}
