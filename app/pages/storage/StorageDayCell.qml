import QtQuick
import QtQuick.Layouts
import Tamrivel

// A day of the week strip: the weekday's short name above the day of the month in a
// circle. A day not yet come is greyed and takes no taps, selected or not.
AppButton {
    id: cell
    property string label
    property int day: 1
    property bool selected: false

    radius: 12
    topPadding: 6
    bottomPadding: 6
    stateLayerColor: Theme.fixed.honey

    readonly property color labelColor: !enabled ? Theme.fixed.futureGrey
                                                 : selected ? Theme.fixed.honeyInk : Theme.colors.onSurfaceVariant
    // On the honey fill the number takes the ink made for honey, readable in both palettes.
    readonly property color dayColor: !enabled ? Theme.fixed.futureGrey
                                               : selected ? Theme.fixed.onHoney : Theme.colors.onSurfaceVariant

    contentItem: ColumnLayout {
        spacing: 6
        AppText {
            objectName: "dayCellLabel"
            Layout.alignment: Qt.AlignHCenter
            text: cell.label
            textStyle: Theme.typography.bodySmall
            weight: Font.DemiBold
            color: cell.labelColor
        }
        Rectangle {
            objectName: "dayCellCircle"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            radius: 16
            color: cell.selected ? Theme.fixed.honey
                                 : cell.enabled ? Theme.fixed.cardSurface : Theme.colors.surfaceContainer
            border.width: cell.selected ? 0 : 1
            border.color: cell.enabled ? Theme.colors.outlineVariant : Theme.fixed.futureGrey
            AppText {
                objectName: "dayCellNumber"
                anchors.centerIn: parent
                text: cell.day
                textStyle: Theme.typography.labelLarge
                weight: Font.Bold
                color: cell.dayColor
            }
        }
    }
}
