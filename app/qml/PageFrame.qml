import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// A full-window page opened over the app (feedback, about, licences): a flat bar with
// the back arrow and the centred title in bold primary, and below it one scrolling
// column, centred, at most `maxContentWidth` wide with a margin of 20 around it. Escape
// goes back too. A control that takes the keyboard focus is scrolled into view.
AppPage {
    id: frame
    property string title
    property real maxContentWidth: 520
    property real spacing: 0
    default property alias content: column.data
    readonly property alias scroller: scroller
    signal backClicked()

    Keys.onEscapePressed: backClicked()

    Rectangle {
        id: bar
        objectName: "pageBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: Theme.colors.surface
        z: 1

        IconButton {
            objectName: "pageBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            iconColor: Theme.colors.onSurface
            toolTip: L10n.t("Back", "返回")
            onClicked: frame.backClicked()
        }
        AppText {
            objectName: "pageTitle"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 128)
            elide: Text.ElideRight
            text: frame.title
            textStyle: Theme.typography.titleLarge
            weight: Font.Bold
            color: Theme.colors.primary
        }
    }

    Flickable {
        id: scroller
        objectName: "pageScroller"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: column
            width: Math.min(frame.maxContentWidth, scroller.width - 40)
            x: (scroller.width - width) / 2
            y: 20
            spacing: frame.spacing
        }
    }

    function inContent(item) {
        for (let up = item; up; up = up.parent) {
            if (up === column) return true
        }
        return false
    }
    // Keeps the focused control in sight while the content is taller than the page.
    function reveal(item) {
        if (!item || !scroller.contentItem || !inContent(item)) return
        const top = item.mapToItem(scroller.contentItem, 0, 0).y - 12
        const bottom = top + Math.min(item.height, scroller.height - 24) + 24
        if (top < scroller.contentY) scroller.contentY = Math.max(0, top)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height)
    }
    Connections {
        target: frame.Window.window
        function onActiveFocusItemChanged() { frame.reveal(frame.Window.activeFocusItem) }
    }
}
