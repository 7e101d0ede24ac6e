import QtQuick
import QtQuick.Layouts
import Tamrivel

// One garden: the status card, its flowers (newest on top; drag, tick, play, tap to
// edit, swipe to delete), "Add Flower", the harvests and the spilled nectar with
// "Load more". The bar's menu edits or deletes any garden but the default one.
AppPage {
    id: page
    objectName: "gardenDetailPage"
    required property GardenDetailPageState viewState

    Keys.onEscapePressed: viewState.back()

    GardenTitleBar {
        id: bar
        objectName: "gardenDetailTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.viewState.title
        onBackClicked: page.viewState.back()
        IconButton {
            id: menuButton
            objectName: "gardenMenuButton"
            visible: page.viewState.menuShown
            iconName: "more_vert"
            iconColor: Theme.colors.onSurface
            onClicked: menu.open()
            GardenMenu {
                id: menu
                objectName: "gardenMenu"
                x: menuButton.width - width
                y: menuButton.height
                onEditChosen: page.viewState.editGarden()
                onDeleteChosen: page.viewState.confirmDelete()
            }
        }
    }

    LoadingSpinner {
        objectName: "gardenDetailLoading"
        anchors.centerIn: parent
        visible: page.viewState.loading
    }

    Flickable {
        id: pageScroller
        objectName: "gardenDetailScroller"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !page.viewState.loading
        clip: true
        contentWidth: width
        contentHeight: body.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            x: Math.max(20, (pageScroller.width - 720) / 2)
            y: 12
            width: Math.min(720, pageScroller.width - 40)
            spacing: 12

            Rectangle {
                objectName: "gardenStatusCard"
                Layout.fillWidth: true
                Layout.preferredHeight: status.implicitHeight + 32
                radius: 20
                color: Theme.colors.surfaceContainerLow
                border.width: 1
                border.color: Theme.colors.outlineVariant
                ColumnLayout {
                    id: status
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    InfoLine {
                        objectName: "flowersPlanted"
                        Layout.fillWidth: true
                        iconName: "eco"
                        iconColor: Theme.fixed.bloomGreen
                        text: page.viewState.flowersPlanted
                    }
                    InfoLine {
                        objectName: "totalNectar"
                        Layout.fillWidth: true
                        iconName: "water_drop"
                        iconColor: Theme.fixed.nectarOrange
                        text: page.viewState.totalNectar
                    }
                }
            }

            SectionHeader {
                objectName: "forageHeader"
                Layout.fillWidth: true
                Layout.topMargin: 8
                title: L10n.t("Flowers to Forage", "待采摘的花朵")
                AppButton {
                    id: addFlower
                    objectName: "addFlowerButton"
                    radius: height / 2
                    leftPadding: 12
                    rightPadding: 14
                    topPadding: 6
                    bottomPadding: 6
                    stateLayerColor: Theme.fixed.onNectarOrange
                    text: L10n.t("Add Flower", "添加花朵")
                    onClicked: page.viewState.addFlower()
                    background: Rectangle {
                        radius: addFlower.radius
                        color: Theme.fixed.nectarOrange
                    }
                    contentItem: ButtonContent {
                        iconName: "add"
                        iconSize: 18
                        spacing: 4
                        text: addFlower.text
                        color: Theme.fixed.onNectarOrange
                        weight: Font.Bold
                    }
                }
            }

            EmptyHint {
                objectName: "noFlowersHint"
                Layout.fillWidth: true
                visible: page.viewState.flowers.count === 0
                text: L10n.t("No flowers yet. Plant your first flower!", "还没有花朵。种下你的第一朵花吧！")
            }
            ReorderableList {
                id: flowerList
                objectName: "flowerList"
                Layout.fillWidth: true
                Layout.preferredHeight: contentHeight
                visible: page.viewState.flowers.count > 0
                interactive: false
                spacing: 8
                scroller: pageScroller
                model: page.viewState.flowers
                onReordered: (from, to) => page.viewState.reorderFlowers(from, to)
                delegate: ReorderSlot {
                    id: slot
                    required property var model
                    objectName: "flowerSlot_" + model.id
                    SwipeRow {
                        objectName: "flowerRow_" + slot.model.id
                        width: parent.width
                        scroller: pageScroller
                        onDeleteRequested: page.viewState.deleteFlower(slot.model.id)
                        GardenFlowerCard {
                            objectName: "flowerCard_" + slot.model.id
                            width: parent.width
                            title: slot.model.title
                            done: slot.model.done
                            today: slot.model.today
                            blooms: slot.model.blooms
                            dragIndex: page.viewState.useDragHandle ? slot.index : -1
                            dragList: flowerList
                            onClicked: page.viewState.editFlower(slot.model.id)
                            onToggled: page.viewState.toggleFlower(slot.model.id)
                            onStarted: page.viewState.startFocus(slot.model.id)
                        }
                    }
                }
            }

            SectionHeader {
                objectName: "harvestHeader"
                Layout.fillWidth: true
                Layout.topMargin: 16
                title: L10n.t("Recent Harvests", "最近收获")
            }
            EmptyHint {
                objectName: "noHarvestsHint"
                Layout.fillWidth: true
                visible: page.viewState.completed.count === 0
                text: L10n.t("Complete a focus session to harvest honey.", "完成一次专注即可收获蜂蜜。")
            }
            GardenHarvestList {
                objectName: "harvestList"
                Layout.fillWidth: true
                visible: page.viewState.completed.count > 0
                sessions: page.viewState.completed
                onSessionTapped: (id) => page.viewState.editSession(id, false)
            }
            LoadMoreButton {
                objectName: "loadMoreHarvests"
                Layout.alignment: Qt.AlignHCenter
                visible: page.viewState.hasMoreCompleted
                loading: page.viewState.loadingMoreCompleted
                onClicked: page.viewState.loadMore(false)
            }

            SectionHeader {
                objectName: "spilledHeader"
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: page.viewState.spilled.count > 0
                title: L10n.t("Spilled Nectar", "花蜜洒落")
            }
            GardenHarvestList {
                objectName: "spilledList"
                Layout.fillWidth: true
                visible: page.viewState.spilled.count > 0
                spilled: true
                sessions: page.viewState.spilled
                onSessionTapped: (id) => page.viewState.editSession(id, true)
            }
            LoadMoreButton {
                objectName: "loadMoreSpilled"
                Layout.alignment: Qt.AlignHCenter
                visible: page.viewState.spilled.count > 0 && page.viewState.hasMoreSpilled
                loading: page.viewState.loadingMoreSpilled
                onClicked: page.viewState.loadMore(true)
            }
        }
    }
}
