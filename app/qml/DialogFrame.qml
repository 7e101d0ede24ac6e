import QtQuick
import Tamrivel

// A modal dialog around `content`, centred on a scrim. A tap on the scrim or Escape
// closes it with no result; a dialog whose content sets `scrimCloses` to false stays
// open on a tap outside it.
Item {
    id: frame
    objectName: "dialogFrame"
    property Item content: null
    readonly property bool scrimCloses: !content || content.scrimCloses !== false

    onContentChanged: if (content) content.parent = holder

    Keys.onEscapePressed: Navigator.close(frame)

    Rectangle {
        objectName: "dialogScrim"
        anchors.fill: parent
        color: Theme.colors.scrim
        opacity: 0.32
        MouseArea {
            anchors.fill: parent
            onClicked: if (frame.scrimCloses) Navigator.close(frame)
        }
    }

    Item {
        id: holder
        anchors.centerIn: parent
        width: frame.content ? Math.min(frame.width - 48, Math.max(280, frame.content.implicitWidth)) : 0
        height: frame.content ? frame.content.implicitHeight : 0
        onWidthChanged: if (frame.content) frame.content.width = width
        onChildrenChanged: if (frame.content) frame.content.width = width
        MouseArea {
            anchors.fill: parent
        }
    }
}
