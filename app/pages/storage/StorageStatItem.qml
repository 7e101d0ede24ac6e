import QtQuick
import QtQuick.Layouts
import Tamrivel

// One figure of the overview: its icon in a tinted circle, the value with its unit on
// one baseline (scaled down, never up, to fit the width) and the label below it.
ColumnLayout {
    id: stat
    property string icon
    property color color
    property string label
    property string value
    property string unit
    property color valueColor: Theme.colors.onSurface

    spacing: 0

    StorageIconCircle {
        Layout.alignment: Qt.AlignHCenter
        icon: stat.icon
        color: stat.color
    }
    Item { Layout.preferredHeight: 8 }
    Item {
        id: figureBox
        Layout.fillWidth: true
        // The row's own height: shrinking it to fit changes nothing around it.
        implicitHeight: figure.implicitHeight
        Row {
            id: figure
            anchors.centerIn: parent
            spacing: 4
            scale: figureBox.width > 0 && implicitWidth > figureBox.width ? figureBox.width / implicitWidth : 1
            AppText {
                id: valueText
                objectName: "statValue"
                text: stat.value
                textStyle: Theme.typography.titleLarge
                weight: Font.Bold
                color: stat.valueColor
            }
            AppText {
                objectName: "statUnit"
                anchors.baseline: valueText.baseline
                text: stat.unit
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
    Item { Layout.preferredHeight: 2 }
    AppText {
        objectName: "statLabel"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: stat.label
        elide: Text.ElideRight
        maximumLineCount: 1
        textStyle: Theme.typography.bodySmall
        color: Theme.colors.onSurfaceVariant
    }
}
