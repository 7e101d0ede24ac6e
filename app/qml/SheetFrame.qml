import QtQuick
import Tamrivel

// A modal bottom sheet around `content`: scrim, drag handle, rounded top corners,
// sized to its content and scrolling when the window is short. A tap on the scrim,
// Escape or a drag down closes it with no result.
Item {
    id: frame
    objectName: "sheetFrame"
    property Item content: null
    readonly property real maxHeight: height * 0.9

    onContentChanged: if (content) content.parent = holder

    Keys.onEscapePressed: Navigator.close(frame)

    Rectangle {
        objectName: "sheetScrim"
        anchors.fill: parent
        color: Theme.colors.scrim
        opacity: 0.32
        MouseArea {
            anchors.fill: parent
            onClicked: Navigator.close(frame)
        }
    }

    Rectangle {
        id: panel
        objectName: "sheetPanel"
        width: Math.min(frame.width, 640)
        anchors.horizontalCenter: parent.horizontalCenter
        height: Math.min(frame.maxHeight, handleArea.height + (frame.content ? frame.content.implicitHeight : 0))
        y: frame.height - height + dragOffset
        property real dragOffset: 0
        radius: 16
        color: Theme.colors.surface
        // Square off the lower corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        MouseArea {
            // Swallows taps so they do not reach the scrim.
            anchors.fill: parent
        }

        Item {
            id: handleArea
            width: parent.width
            height: 22
            Rectangle {
                objectName: "sheetHandle"
                anchors.centerIn: parent
                width: 32
                height: 4
                radius: 2
                color: Theme.colors.onSurfaceVariant
                opacity: 0.4
            }
            DragHandler {
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onTranslationChanged: panel.dragOffset = Math.max(0, translation.y)
                onActiveChanged: {
                    if (!active) {
                        if (panel.dragOffset > panel.height / 3) Navigator.close(frame)
                        else panel.dragOffset = 0
                    }
                }
            }
        }

        Flickable {
            anchors.top: handleArea.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            contentWidth: width
            contentHeight: holder.height
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            Item {
                id: holder
                width: parent.width
                height: frame.content ? frame.content.implicitHeight : 0
                onWidthChanged: if (frame.content) frame.content.width = width
                onChildrenChanged: if (frame.content) frame.content.width = width
            }
        }
    }
}
