import QtQuick
import QtQuick.Layouts
import Tamrivel

// One row of a flower list: the title, the garden and the pomodoros below it, and the
// play, edit and complete buttons; the list's drag handle at the end.
Rectangle {
    id: tile
    property string title
    property string detail
    property int dragIndex: -1
    property ReorderableList dragList: null
    signal startFocus()
    signal edit()
    signal toggleDone()

    implicitHeight: Math.max(56, content.implicitHeight + 16)
    radius: 12
    color: Theme.fixed.flowerTile
    border.width: 1
    border.color: Theme.colors.outlineVariant

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: tile.dragIndex >= 0 ? 0 : 12
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 2
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                objectName: "flowerTileTitle"
                Layout.fillWidth: true
                text: tile.title
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: Theme.typography.titleSmall
                weight: Font.Bold
            }
            AppText {
                objectName: "flowerTileDetail"
                Layout.fillWidth: true
                text: tile.detail
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
        IconButton {
            objectName: "flowerTilePlay"
            iconName: "play_circle"
            iconSize: 24
            iconColor: Theme.colors.primary
            toolTip: L10n.t("Focus on this flower", "专注这朵花")
            onClicked: tile.startFocus()
        }
        IconButton {
            objectName: "flowerTileEdit"
            iconName: "edit_outlined"
            iconSize: 20
            iconColor: Theme.colors.outline
            toolTip: L10n.t("Edit", "编辑")
            onClicked: tile.edit()
        }
        IconButton {
            objectName: "flowerTileDone"
            iconName: "check_circle"
            iconSize: 22
            iconColor: Theme.fixed.bloomGreen
            toolTip: L10n.t("Complete", "完成")
            onClicked: tile.toggleDone()
        }
        DragHandle {
            objectName: "flowerTileDragHandle"
            visible: tile.dragIndex >= 0
            list: tile.dragList
            index: tile.dragIndex
        }
    }
}
