import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// The frame of an account page: a flat bar with the back arrow and the product name in
// bold primary, and below it, scrolling, the mascot, the title, the subtitle and a card
// that holds the page's form, at most 420 wide and centred. Escape goes back too. A
// field that takes the keyboard focus is scrolled into view, and gets the focus back
// when the page's operation ends (its fields are disabled while `busy`).
AppPage {
    id: scaffold
    property string barTitle: "tamrivel"
    property string title
    property string subtitle
    property bool busy: false
    default property alias form: formColumn.data
    signal backClicked()

    property Item lastFocused: null
    onBusyChanged: {
        if (busy || !lastFocused || !lastFocused.visible || !lastFocused.enabled) return
        if (!inForm(Window.activeFocusItem)) lastFocused.forceActiveFocus()
    }

    Keys.onEscapePressed: backClicked()

    Rectangle {
        id: bar
        objectName: "authBar"
        anchors.left: parent.left
        anchors.right: parent.right
        implicitHeight: 56
        height: implicitHeight
        color: Theme.colors.surface
        z: 1

        IconButton {
            objectName: "authBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            iconColor: Theme.colors.onSurface
            toolTip: L10n.t("Back", "返回")
            onClicked: scaffold.backClicked()
        }
        AppText {
            objectName: "authBarTitle"
            anchors.centerIn: parent
            text: scaffold.barTitle
            textStyle: Theme.typography.titleLarge
            weight: Font.Bold
            color: Theme.colors.primary
        }
    }

    Flickable {
        id: scroller
        objectName: "authScroller"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: content
            width: Math.min(420, scroller.width - 40)
            x: (scroller.width - width) / 2
            y: 20
            spacing: 0

            MibbetAvatar {
                Layout.alignment: Qt.AlignHCenter
                size: 96
            }
            AppText {
                objectName: "authTitle"
                Layout.fillWidth: true
                Layout.topMargin: 16
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: scaffold.title
                textStyle: Theme.typography.headlineMedium
                weight: Font.Bold
            }
            AppText {
                objectName: "authSubtitle"
                Layout.fillWidth: true
                Layout.topMargin: 6
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: scaffold.subtitle
                textStyle: Theme.typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
            Rectangle {
                id: card
                objectName: "authCard"
                Layout.fillWidth: true
                Layout.topMargin: 24
                implicitHeight: formColumn.implicitHeight + 48
                radius: 16
                color: Theme.isDark ? Theme.colors.surfaceContainer : Theme.colors.surfaceContainerLowest
                border.width: 1
                border.color: Theme.colors.outlineVariant

                ColumnLayout {
                    id: formColumn
                    x: 24
                    y: 24
                    width: card.width - 48
                    spacing: 16
                }
            }
        }
    }

    function inForm(item) {
        for (let up = item; up; up = up.parent) {
            if (up === formColumn) return true
        }
        return false
    }
    // Keeps the focused field in sight while the form is taller than the page.
    function reveal(item) {
        if (!item || !scroller.contentItem || !inForm(item)) return
        lastFocused = item
        const top = item.mapToItem(scroller.contentItem, 0, 0).y - 12
        const bottom = top + item.height + 24
        if (top < scroller.contentY) scroller.contentY = Math.max(0, top)
        else if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(scroller.contentHeight - scroller.height, bottom - scroller.height)
    }
    Connections {
        target: scaffold.Window.window
        function onActiveFocusItemChanged() { scaffold.reveal(scaffold.Window.activeFocusItem) }
    }
}
