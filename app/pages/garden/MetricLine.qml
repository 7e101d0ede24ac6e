import QtQuick
import QtQuick.Layouts
import Tamrivel

// A small icon in a colour and a text beside it.
RowLayout {
    id: line
    property string iconName
    property color iconColor
    property alias text: label.text
    spacing: 6

    AppIcon {
        Layout.preferredWidth: 16
        Layout.preferredHeight: 16
        name: line.iconName
        color: line.iconColor
    }
    AppText {
        id: label
        objectName: "metricText"
        Layout.fillWidth: true
        elide: Text.ElideRight
        maximumLineCount: 1
        textStyle: Theme.typography.bodySmall
        color: Theme.colors.onSurfaceVariant
    }
}
