import QtQuick
import Tamrivel

// The grip at the end of a row: grey, under a grab cursor; pressing it starts dragging
// the row at `index` of `list` at once.
Item {
    id: handle
    property ReorderableList list: null
    property int index: -1

    implicitWidth: 32
    implicitHeight: 40

    AppIcon {
        objectName: "dragHandleIcon"
        anchors.centerIn: parent
        width: 22
        height: 22
        name: "drag_indicator"
        color: Theme.fixed.dragHandle
    }
    MouseArea {
        id: grip
        objectName: "dragGrip"
        anchors.fill: parent
        // Neither the page's scrolling nor a swipe row takes the drag over.
        preventStealing: true
        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        onPressed: (mouse) => { if (handle.list) handle.list.beginDrag(handle.index, grip, mouse.y) }
        onPositionChanged: (mouse) => { if (handle.list) handle.list.moveDrag(grip, mouse.y) }
        onReleased: if (handle.list) handle.list.endDrag()
        onCanceled: if (handle.list) handle.list.endDrag()
    }
}
