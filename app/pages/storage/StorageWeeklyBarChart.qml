import QtQuick
import Tamrivel

// The week's focus minutes as seven bottom-aligned bars, 160 pixels high, the selected
// day's bar and label in dark honey; a day without minutes has no label above its bar.
Item {
    id: chart
    property var values: [0, 0, 0, 0, 0, 0, 0]
    property int highlightIndex: 0

    implicitHeight: 160

    WeeklyBarChartState {
        id: bars
        values: chart.values
        highlightIndex: chart.highlightIndex
    }

    Row {
        anchors.fill: parent
        Repeater {
            model: bars.bars
            delegate: Item {
                id: column
                required property var modelData
                required property int index
                objectName: "barColumn" + index
                width: chart.width / 7
                height: chart.height

                AppText {
                    id: weekday
                    objectName: "barWeekday"
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: column.modelData.label
                    textStyle: Theme.typography.tiny
                    weight: column.modelData.highlighted ? Font.Bold : textStyle.weight
                    color: column.modelData.highlighted ? Theme.fixed.honeyInk : Theme.colors.onSurfaceVariant
                }
                Rectangle {
                    id: bar
                    objectName: "bar"
                    readonly property string kind: column.modelData.kind
                    anchors.bottom: weekday.top
                    anchors.bottomMargin: 6
                    x: 6
                    width: Math.max(0, parent.width - 12)
                    height: column.modelData.height
                    radius: Math.min(4, height / 2)
                    color: kind === "empty" ? Theme.fixed.emptyBar
                                            : kind === "highlight" ? Theme.fixed.darkHoney : Theme.fixed.honey
                }
                AppText {
                    objectName: "barMinutes"
                    visible: column.modelData.value > 0
                    anchors.bottom: bar.top
                    anchors.bottomMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: column.modelData.value + L10n.t(" min", " 分钟")
                    textStyle: Theme.typography.tiny
                    color: Theme.colors.onSurfaceVariant
                    scale: implicitWidth > 0 ? Math.min(1, column.width / implicitWidth) : 1
                    transformOrigin: Item.Bottom
                }
            }
        }
    }
}
