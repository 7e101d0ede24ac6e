import QtQuick
import Tamrivel

// A tab whose page comes later: its title and nothing else.
AppPage {
    id: page
    objectName: "emptyTabPage"
    property int tabIndex: 0

    AppText {
        objectName: "emptyTabTitle"
        x: 32
        y: 32
        readonly property var destination: NavigationDestinations.all[page.tabIndex]
        text: L10n.t(destination.en, destination.zh)
        textStyle: Theme.typography.headlineMedium
    }
}
