import QtQuick
import QtQuick.Layouts
import Tamrivel

// The Today or the Scheduled list across every garden: add, play, edit, complete,
// swipe to delete and drag to reorder.
AppPage {
    id: page
    objectName: "flowerListPage"
    required property FlowerListPageState viewState

    Keys.onEscapePressed: viewState.back()

    GardenTitleBar {
        id: bar
        objectName: "flowerListTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        tinted: true
        title: page.viewState.today ? L10n.t("Today", "今天") : L10n.t("Scheduled", "计划")
        onBackClicked: page.viewState.back()
        IconButton {
            objectName: "flowerListAdd"
            iconName: "add"
            iconColor: bar.contentColor
            enabled: page.viewState.addEnabled
            toolTip: L10n.t("Add Flower", "添加花朵")
            onClicked: page.viewState.addFlower()
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        LoadingSpinner {
            objectName: "flowerListLoading"
            anchors.centerIn: parent
            visible: page.viewState.loading
        }
        AppText {
            objectName: "flowerListEmpty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 40, implicitWidth)
            visible: !page.viewState.loading && page.viewState.flowers.count === 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.viewState.today ? L10n.t("Nothing for today.", "今天没有任务。")
                                       : L10n.t("Nothing scheduled yet.", "还没有计划。")
            textStyle: Theme.typography.bodyLarge
            color: Theme.colors.onSurfaceVariant
        }
        ReorderableList {
            id: list
            objectName: "flowerListRows"
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            visible: !page.viewState.loading && page.viewState.flowers.count > 0
            clip: true
            spacing: 8
            header: Item { width: 1; height: 20 }
            footer: Item { width: 1; height: 20 }
            model: page.viewState.flowers
            onReordered: (from, to) => page.viewState.reorder(from, to)
            delegate: ReorderSlot {
                id: slot
                required property var model
                objectName: "flowerListSlot_" + model.id
                SwipeRow {
                    objectName: "flowerListRow_" + slot.model.id
                    width: parent.width
                    scroller: list
                    onDeleteRequested: page.viewState.deleteFlower(slot.model.id)
                    FlowerTile {
                        objectName: "flowerTile_" + slot.model.id
                        width: parent.width
                        title: slot.model.title
                        detail: slot.model.detail
                        dragIndex: slot.index
                        dragList: list
                        onStartFocus: page.viewState.startFocus(slot.model.id)
                        onEdit: page.viewState.editFlower(slot.model.id)
                        onToggleDone: page.viewState.toggleDone(slot.model.id)
                    }
                }
            }
        }
    }
}
