import QtQuick
import Tamrivel

// The fixed sidebar: logo, divider, the four destinations and the version footer.
Rectangle {
    id: sidebar
    objectName: "appSidebar"
    width: 240
    color: Theme.isDark ? "#272219" : "#FBF3E0"

    property var destinations: []
    property int selectedIndex: 0
    signal select(int index)

    Column {
        id: top
        x: 16
        y: 24
        width: sidebar.width - 32

        Image {
            objectName: "sidebarLogo"
            width: 180
            height: 180 * (implicitHeight > 0 ? implicitHeight / Math.max(1, implicitWidth) : 0.25)
            source: ShellAssets.url("assets/icons/logo.svg")
            sourceSize.width: 360
            fillMode: Image.PreserveAspectFit
        }
        Item { width: 1; height: 24 }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.isDark ? "#4A4436" : "#D0C6AB"
        }
        Item { width: 1; height: 24 }

        Repeater {
            model: sidebar.destinations
            delegate: Column {
                required property int index
                required property var modelData
                width: top.width
                SidebarNavigationItem {
                    objectName: "sidebarItem" + index
                    width: parent.width
                    iconName: modelData.icon
                    label: L10n.t(modelData.en, modelData.zh)
                    selected: index === sidebar.selectedIndex
                    onTapped: sidebar.select(index)
                }
                Item { width: 1; height: 6 }
            }
        }
    }

    AppVersionFooter {
        id: footer
        x: 16
        width: sidebar.width - 32
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
    }
}
