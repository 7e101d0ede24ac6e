import QtQuick
import QtQuick.Layouts
import Tamrivel

// An icon in its colour and a line of text, as the status card shows them.
RowLayout {
    id: line
    property string iconName
    property color iconColor
    property alias text: label.text
    spacing: 10

    AppIcon {
        Layout.preferredWidth: 22
        Layout.preferredHeight: 22
        name: line.iconName
        color: line.iconColor
    }
    AppText {
        id: label
        objectName: "infoLineText"
        Layout.fillWidth: true
        elide: Text.ElideRight
        maximumLineCount: 1
        textStyle: Theme.typography.bodyLarge
        weight: Font.DemiBold
    }
}
