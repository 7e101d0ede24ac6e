import QtQuick
import QtQuick.Layouts
import Tamrivel

// A tappable settings row: the badge, the title, what trails it (an indicator or a
// value text, given as children) and a chevron; the whole row takes the pointer and
// the keyboard. A divider sits above it.
AppButton {
    id: row
    property string iconName
    property color iconColor: Theme.colors.primary
    property string title
    property color titleColor: Theme.colors.onSurface
    default property alias trailing: trailingSlot.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: 57
    topPadding: 1
    leftPadding: 16
    rightPadding: 12
    opacity: enabled ? 1 : 0.38

    background: Rectangle {
        objectName: "rowDivider"
        width: row.width
        height: 1
        color: Theme.colors.outlineVariant
    }
    contentItem: RowLayout {
        spacing: 12
        ProfileRowBadge {
            iconName: row.iconName
            iconColor: row.iconColor
        }
        AppText {
            objectName: "rowTitle"
            Layout.fillWidth: true
            text: row.title
            color: row.titleColor
            textStyle: Theme.typography.bodyLarge
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Row {
            id: trailingSlot
            Layout.alignment: Qt.AlignVCenter
            spacing: 6
        }
        AppIcon {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            name: "chevron_right"
            color: Theme.colors.onSurfaceVariant
        }
    }
}
