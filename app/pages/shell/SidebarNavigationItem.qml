import QtQuick
import QtQuick.Controls
import Tamrivel

// One destination: icon, gap and label on a rounded background that marks the
// selection. The whole item is one tap target, selected or not.
ItemDelegate {
    id: item
    property string iconName
    property string label
    property bool selected: false
    signal tapped()

    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12
    onClicked: item.tapped()

    readonly property color iconColor: selected ? (Theme.isDark ? "#FFE46B" : "#705E00")
                                                : (Theme.isDark ? "#958B6E" : "#7E775F")
    readonly property color labelColor: selected ? (Theme.isDark ? "#FFE46B" : "#705E00")
                                                 : (Theme.isDark ? "#C9C0A8" : "#4D4732")

    background: Rectangle {
        radius: 12
        color: item.selected ? (Theme.isDark ? "#5C4A00" : "#FFD700") : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    contentItem: Row {
        spacing: 12
        NavIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.iconName
            size: 22
            color: item.iconColor
        }
        Text {
            objectName: "sidebarLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: item.label
            textFormat: Text.PlainText
            color: item.labelColor
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: item.selected ? Font.Bold : Font.Medium
        }
    }
}
