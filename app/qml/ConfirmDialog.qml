import QtQuick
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
    color: Theme.colors.surfaceContainerHigh

    Column {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16
        AppText {
            objectName: "confirmTitle"
            width: parent.width
            visible: text.length > 0
            text: root.title
            wrapMode: Text.Wrap
            textStyle: Theme.typography.headlineSmall
        }
        AppText {
            objectName: "confirmMessage"
            width: parent.width
            visible: text.length > 0
            text: root.message
            wrapMode: Text.Wrap
            color: Theme.colors.onSurfaceVariant
            textStyle: Theme.typography.bodyMedium
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            TextButton {
                objectName: "confirmCancel"
                text: root.cancelLabel
                onClicked: Navigator.close(root, false)
            }
            // A destructive answer is a filled red button with white text.
            TextButton {
                id: okButton
                objectName: "confirmOk"
                text: root.confirmLabel
                labelColor: root.destructive ? Theme.fixed.onStatus : Theme.colors.primary
                bold: root.destructive
                leftPadding: root.destructive ? 20 : 12
                rightPadding: root.destructive ? 20 : 12
                onClicked: Navigator.close(root, true)
                background: Rectangle {
                    objectName: "confirmOkFill"
                    radius: okButton.radius
                    color: root.destructive ? Theme.fixed.alertRed : "transparent"
                }
            }
        }
    }
}
