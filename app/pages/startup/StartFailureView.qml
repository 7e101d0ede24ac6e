import QtQuick
import Tamrivel

// The window of a start that failed: what went wrong, the file it concerns and where
// the log is, and a button that closes the window (and so ends the program).
ThemedRoot {
    id: root
    objectName: "startFailureView"
    required property StartFailureState viewState

    width: 520
    height: column.implicitHeight + 64

    // A path in a quiet box, wrapped after a slash where it can be (paths have no spaces).
    component PathField: Column {
        id: field
        property string label
        property string path
        property string fieldName
        width: parent.width
        spacing: 6
        visible: path.length > 0
        AppText {
            text: field.label
            color: Theme.colors.onSurfaceVariant
            textStyle: Theme.typography.labelMedium
        }
        Rectangle {
            width: parent.width
            height: pathText.implicitHeight + 20
            radius: 12
            color: Theme.colors.surfaceContainerHigh
            AppText {
                id: pathText
                objectName: field.fieldName
                x: 12
                y: 10
                width: parent.width - 24
                text: field.path
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                textStyle: Theme.typography.bodySmall
            }
        }
    }

    Column {
        id: column
        x: 32
        y: 32
        width: root.width - 64
        spacing: 20

        Row {
            spacing: 12
            Rectangle {
                width: 40
                height: 40
                radius: 20
                color: Theme.colors.errorContainer
                AppIcon {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    name: "error_outline"
                    color: Theme.colors.onErrorContainer
                }
            }
            AppText {
                objectName: "startFailureTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("tamrivel could not start", "tamrivel 无法启动")
                textStyle: Theme.typography.headlineSmall
            }
        }

        AppText {
            objectName: "startFailureMessage"
            width: parent.width
            text: root.viewState.message
            wrapMode: Text.Wrap
            textStyle: Theme.typography.bodyMedium
        }

        PathField {
            label: L10n.t("File", "文件")
            path: root.viewState.filePath
            fieldName: "startFailureFile"
        }

        PathField {
            label: L10n.t("Log file", "日志文件")
            path: root.viewState.logPath
            fieldName: "startFailureLog"
        }

        Item {
            width: parent.width
            height: closeButton.implicitHeight
            TextButton {
                id: closeButton
                objectName: "startFailureClose"
                anchors.right: parent.right
                text: L10n.t("Close", "关闭")
                bold: true
                focus: true
                onClicked: root.viewState.close()
            }
        }
    }
}
