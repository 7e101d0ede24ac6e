import QtQuick
import QtQuick.Layouts
import Tamrivel

// The main window's frame past onboarding: the sidebar on the left, and to its right
// the pages (declared as children), of which only the selected one is shown. Every
// page stays alive while hidden. It keeps no state: the shell owns the index.
Item {
    id: navigation
    objectName: "navigationShell"

    property int selectedIndex: 0
    default property alias pages: stack.data
    signal select(int index)

    AppSidebar {
        id: sidebar
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        destinations: NavigationDestinations.all
        selectedIndex: navigation.selectedIndex
        onSelect: (index) => navigation.select(index)
    }

    StackLayout {
        id: stack
        objectName: "navigationPages"
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        currentIndex: navigation.selectedIndex
    }
}
