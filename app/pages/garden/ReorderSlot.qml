import QtQuick
import Tamrivel

// One row of a ReorderableList: it holds the row's view and moves it while a drag is
// on, following the pointer when it is the dragged row and making room otherwise.
// The dragged row is drawn as it is, above the others.
Item {
    id: slot
    required property int index
    property ReorderableList list: ListView.view
    default property alias content: holder.data

    readonly property bool dragged: list && list.dragFrom === index
    property real settle: 0

    width: list ? list.width : 0
    implicitHeight: holder.children.length > 0 ? holder.children[0].implicitHeight : 0
    z: dragged || settling.running ? 2 : 0

    // Glides from where the row was dropped to its place.
    function settleFrom(offset) {
        settling.stop()
        settling.from = offset
        settling.start()
    }

    NumberAnimation {
        id: settling
        target: slot
        property: "settle"
        to: 0
        duration: 160
        easing.type: Easing.OutCubic
    }

    Item {
        id: holder
        width: slot.width
        height: slot.height
        property real shift: slot.list ? slot.list.shiftOf(slot.index) : 0
        // The others glide aside while the drag is on; at the drop every row takes its
        // new place at once.
        Behavior on shift {
            enabled: slot.list !== null && slot.list.dragging
            NumberAnimation { duration: 140; easing.type: Easing.OutCubic }
        }
        transform: Translate { y: slot.dragged ? slot.list.dragOffset : holder.shift + slot.settle }
    }
}
