import QtQuick
import QtQuick.Controls
import Tamrivel

// The yes/no dialog: true from the confirming button, false from the cancelling one.
Rectangle {
    id: root
    objectName: "confirmDialog"
    property string title
    property string message
    property string confirmLabel
    property string cancelLabel
    property bool destructive: false

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 48
    radius: 28
    color: Theme.isDark ? Theme.colors.surfaceContainerHigh : Theme.colors.surfaceContainerHigh

    Column {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16
        Text {
            objectName: "confirmTitle"
            width: parent.width
            visible: text.length > 0
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurface
            font: Theme.typography.headlineSmall.font
        }
        Text {
            objectName: "confirmMessage"
            width: parent.width
            visible: text.length > 0
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.colors.onSurfaceVariant
            font: Theme.typography.bodyMedium.font
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            Button {
                objectName: "confirmCancel"
                text: root.cancelLabel
                flat: true
                onClicked: Navigator.close(root, false)
            }
            Button {
                objectName: "confirmOk"
                text: root.confirmLabel
                flat: true
                palette.buttonText: root.destructive ? Theme.colors.error : Theme.colors.primary
                onClicked: Navigator.close(root, true)
            }
        }
    }
}
