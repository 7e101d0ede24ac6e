import QtQuick
import QtQuick.Layouts
import Tamrivel

// The typed-word confirmation of an account deletion: the title, what to type, the
// field (focused as the dialog opens), "Cancel" and "Delete Account", which is enabled,
// bold and red only while the field holds the word. Enter deletes while it does; a tap
// outside the dialog does not close it.
Rectangle {
    id: root
    objectName: "deleteAccountConfirmDialog"
    required property DeleteAccountConfirmDialogState viewState
    readonly property bool scrimCloses: false

    implicitWidth: 380
    implicitHeight: column.implicitHeight + 48
    radius: 28
    color: Theme.colors.surfaceContainerHigh

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        AppText {
            objectName: "deleteConfirmTitle"
            Layout.fillWidth: true
            text: root.viewState.title
            wrapMode: Text.Wrap
            textStyle: Theme.typography.headlineSmall
        }
        AppText {
            objectName: "deleteConfirmMessage"
            Layout.fillWidth: true
            text: root.viewState.message
            wrapMode: Text.Wrap
            color: Theme.colors.onSurfaceVariant
            textStyle: Theme.typography.bodyMedium
        }
        AppTextField {
            id: field
            objectName: "deleteConfirmField"
            Layout.fillWidth: true
            placeholderText: root.viewState.hint
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
            text: root.viewState.text
            onTextEdited: root.viewState.setText(text)
            onAccepted: root.viewState.confirm()
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "deleteConfirmCancel"
                text: root.viewState.cancelLabel
                onClicked: root.viewState.cancel()
            }
            TextButton {
                objectName: "deleteConfirmDelete"
                enabled: root.viewState.matches
                text: root.viewState.deleteLabel
                bold: root.viewState.matches
                labelColor: root.viewState.matches ? Theme.fixed.alertRed : Theme.colors.onSurfaceVariant
                onClicked: root.viewState.confirm()
            }
        }
    }

    // The field takes the keyboard once the dialog is in (the navigator focuses its frame first).
    Component.onCompleted: Qt.callLater(field.forceActiveFocus)
}
