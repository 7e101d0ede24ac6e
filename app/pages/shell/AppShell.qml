import QtQuick
import Tamrivel

// The four tab pages inside the navigation shell. Each page sits in a loader named by
// its key (prefix and effective user id): a new user id gives new keys, the repeater
// builds every page anew, and the selected tab stays.
Item {
    id: shell
    objectName: "appShell"

    property alias shellState: shellState
    property alias selectedIndex: shellState.selectedIndex
    property alias tabKeys: shellState.tabKeys

    AppShellState {
        id: shellState
        objectName: "appShellState"
    }

    AppNavigationShell {
        id: navigation
        anchors.fill: parent
        selectedIndex: shellState.selectedIndex
        onSelect: (index) => shellState.select(index)

        Repeater {
            model: shellState.tabKeys
            delegate: Loader {
                id: page
                required property int index
                required property string modelData
                objectName: modelData
                // The shown tab is built with the shell; the others right after, between
                // frames, so the first frame waits for one page only. Selecting a tab
                // still being built finishes it at once.
                asynchronous: index !== shellState.selectedIndex
                Component.onCompleted: {
                    const source = shellState.tabSource(index)
                    if (source.toString().endsWith("EmptyTabPage.qml"))
                        setSource(source, { tabIndex: index })
                    else
                        setSource(source, {})
                }
            }
        }
    }
}
