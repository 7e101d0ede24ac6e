import QtQuick
import QtQuick.Layouts
import Tamrivel

// A row that slides towards its start to uncover one action at its end: a red rounded
// box with a bin and "Delete", 30 % of the row's width. Pressing it closes the row and
// asks for the delete. The row does not slide the other way, and an open row closes
// when `scroller` scrolls.
Item {
    id: row
    property Flickable scroller: null
    default property alias content: front.data
    readonly property real actionWidth: width * 0.3
    readonly property bool open: front.x < 0
    signal deleteRequested()

    implicitHeight: front.children.length > 0 ? front.children[0].implicitHeight : 0
    clip: true

    function close() { front.x = 0 }

    Connections {
        target: row.scroller
        function onContentYChanged() { row.close() }
    }

    AppButton {
        id: action
        objectName: "swipeDelete"
        anchors.right: parent.right
        width: row.actionWidth
        height: row.height
        visible: row.open
        radius: 12
        stateLayerColor: Theme.fixed.onStatus
        text: L10n.t("Delete", "删除")
        onClicked: {
            row.close()
            row.deleteRequested()
        }
        background: Item {
            Rectangle {
                anchors.fill: parent
                anchors.margins: 8
                radius: 12
                color: Theme.fixed.alertRed
            }
        }
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: 2
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 20
                    height: 20
                    name: "delete_outline"
                    color: Theme.fixed.onStatus
                }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: action.text
                    textStyle: Theme.typography.labelMedium
                    color: Theme.fixed.onStatus
                }
            }
        }
    }

    Item {
        id: front
        objectName: "swipeFront"
        width: row.width
        height: row.height
        Behavior on x {
            enabled: !slide.active
            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
        }
    }

    DragHandler {
        id: slide
        target: null
        yAxis.enabled: false
        property real startX: 0
        onActiveChanged: {
            if (active) {
                startX = front.x
            } else {
                // Past half of the action it stays open; else it closes.
                front.x = front.x < -row.actionWidth / 2 ? -row.actionWidth : 0
            }
        }
        onTranslationChanged: {
            if (active) front.x = Math.max(-row.actionWidth, Math.min(0, startX + translation.x))
        }
    }
}
