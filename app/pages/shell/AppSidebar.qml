import QtQuick
import Tamrivel

// The fixed sidebar: logo, divider, the four destinations and the version footer.
Rectangle {
    id: sidebar
    objectName: "appSidebar"
    width: 240
    color: Theme.fixed.sidebarBackground

    property var destinations: []
    property int selectedIndex: 0
    signal select(int index)

    Column {
        id: contents
        x: 16
        y: 24
        width: sidebar.width - 32

        Image {
            objectName: "sidebarLogo"
            width: 180
            height: 180 * (implicitHeight > 0 ? implicitHeight / Math.max(1, implicitWidth) : 0.25)
            source: Assets.url("icons/logo.svg")
            sourceSize.width: 360
            fillMode: Image.PreserveAspectFit
        }
        Item { width: 1; height: 24 }
        Rectangle {
            width: contents.width
            height: 1
            color: Theme.colors.outlineVariant
        }
        Item { width: 1; height: 24 }

        Repeater {
            model: sidebar.destinations
            delegate: Column {
                required property int index
                required property var modelData
                width: contents.width
                SidebarNavigationItem {
                    objectName: "sidebarItem" + index
                    width: contents.width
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
