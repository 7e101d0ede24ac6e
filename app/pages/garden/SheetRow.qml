import QtQuick
import QtQuick.Layouts
import Tamrivel

// One row of a garden sheet: an icon, a title (one line, with an ellipsis) and an
// optional subtitle; the whole row takes the pointer and the keyboard. `selected`
// marks the current choice.
AppButton {
    id: row
    property string iconName
    property real iconSize: 20
    property color iconColor: Theme.colors.onSurfaceVariant
    property color textColor: Theme.colors.onSurface
    property string title
    property string subtitle
    property bool selected: false

    implicitHeight: Math.max(48, content.implicitHeight + topPadding + bottomPadding)
    radius: 12
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    stateLayerColor: textColor
    text: title

    background: Rectangle {
        objectName: "sheetRowBackground"
        radius: row.radius
        color: Theme.colors.primary
        opacity: row.selected ? 0.12 : 0
    }
    contentItem: RowLayout {
        id: content
        spacing: 16
        AppIcon {
            Layout.preferredWidth: row.iconSize
            Layout.preferredHeight: row.iconSize
            name: row.iconName
            color: row.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            AppText {
                objectName: "sheetRowTitle"
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: Theme.typography.bodyLarge
                color: row.selected ? Theme.colors.primary : row.textColor
                weight: row.selected ? Font.DemiBold : textStyle.weight
            }
            AppText {
                objectName: "sheetRowSubtitle"
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
        AppIcon {
            objectName: "sheetRowCheck"
            visible: row.selected
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            name: "check"
            color: Theme.colors.primary
        }
    }
}
