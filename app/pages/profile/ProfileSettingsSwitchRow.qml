import QtQuick
import QtQuick.Layouts
import Tamrivel

// A settings row with a switch at its end: the badge, the title (cut with an ellipsis),
// what trails the title (children), an optional subtitle under it, and the switch,
// which shows the row state's value (off until it is read) and is disabled while the
// owner's action runs. A divider sits above it.
Item {
    id: row
    required property ProfileSettingsSwitchRowState rowState
    property string iconName
    property color iconColor: Theme.colors.primary
    property string title
    property string subtitle
    default property alias trailing: trailingSlot.data
    readonly property alias control: toggle

    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: Math.max(57, content.implicitHeight + 17)

    Rectangle {
        objectName: "rowDivider"
        width: row.width
        height: 1
        color: Theme.colors.outlineVariant
    }
    RowLayout {
        id: content
        x: 16
        y: 1 + (row.height - 1 - height) / 2
        width: row.width - 16 - 8
        spacing: 12
        ProfileRowBadge {
            iconName: row.iconName
            iconColor: row.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            // The title as wide as its text while there is room (cut with an ellipsis
            // when not), and what trails it right after it.
            Item {
                id: titleLine
                Layout.fillWidth: true
                implicitHeight: Math.max(titleText.implicitHeight, trailingSlot.implicitHeight)
                AppText {
                    id: titleText
                    objectName: "rowTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, titleLine.width - (trailingSlot.width > 0 ? trailingSlot.width + 8 : 0))
                    text: row.title
                    textStyle: Theme.typography.bodyLarge
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    id: trailingSlot
                    x: titleText.width + 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                }
            }
            AppText {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        AppSwitch {
            id: toggle
            objectName: row.objectName + "Switch"
            checked: row.rowState.checked
            enabled: !row.rowState.busy
            onToggled: row.rowState.flip(checked)
        }
    }
}
