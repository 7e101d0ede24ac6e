import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Tamrivel

// A drop-down over a list of entries (objects with a text, and optionally an icon and
// an icon colour): an outlined field showing the chosen entry, and a list of every
// entry in the app's font, each with its icon. Long texts end in an ellipsis.
T.ComboBox {
    id: control
    property string iconRole: ""
    property string iconColorRole: ""
    property real iconSize: 16
    property color fillColor: Theme.colors.surface

    function entryIcon(entry) { return entry && iconRole ? entry[iconRole] || "" : "" }
    function entryIconColor(entry) {
        return entry && iconColorRole && entry[iconColorRole] ? entry[iconColorRole] : Theme.colors.onSurfaceVariant
    }
    function entryText(entry) { return entry ? (textRole ? entry[textRole] : entry) : "" }
    readonly property var currentEntry: currentIndex >= 0 && model && currentIndex < count ? model[currentIndex] : null

    implicitWidth: 200
    implicitHeight: 48
    leftPadding: 16
    rightPadding: 12 + 24 + 8
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: enabled ? 1 : 0.38

    background: Rectangle {
        objectName: "comboField"
        radius: 12
        color: control.fillColor
        border.width: control.activeFocus || control.popup.visible ? 2 : 1
        border.color: control.activeFocus || control.popup.visible ? Theme.colors.primary : Theme.colors.outline
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.onSurface
            opacity: control.pressed ? 0.12 : control.hovered ? 0.08 : 0
        }
        FocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }

    contentItem: Row {
        spacing: 8
        AppIcon {
            objectName: "comboIcon"
            anchors.verticalCenter: parent.verticalCenter
            visible: name.length > 0
            width: control.iconSize
            height: control.iconSize
            name: control.entryIcon(control.currentEntry)
            color: control.entryIconColor(control.currentEntry)
        }
        AppText {
            objectName: "comboText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (control.currentEntry && control.entryIcon(control.currentEntry) ? control.iconSize + parent.spacing : 0)
            text: control.entryText(control.currentEntry)
            textStyle: Theme.typography.bodyMedium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    indicator: AppIcon {
        x: control.width - width - 12
        y: (control.height - height) / 2
        width: 24
        height: 24
        name: "arrow_drop_down"
        color: Theme.colors.onSurfaceVariant
    }

    delegate: T.ItemDelegate {
        id: entry
        required property int index
        required property var modelData
        objectName: "comboEntry" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 44
        leftPadding: 16
        rightPadding: 16
        hoverEnabled: true
        highlighted: control.highlightedIndex === index
        background: Rectangle {
            color: entry.index === control.currentIndex ? Theme.colors.secondaryContainer
                   : entry.highlighted || entry.hovered ? Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                                                  Theme.colors.onSurface.b, 0.08)
                   : "transparent"
        }
        contentItem: Row {
            spacing: 8
            AppIcon {
                objectName: "comboEntryIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: name.length > 0
                width: control.iconSize
                height: control.iconSize
                name: control.entryIcon(entry.modelData)
                color: control.entryIconColor(entry.modelData)
            }
            AppText {
                objectName: "comboEntryText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (control.entryIcon(entry.modelData) ? control.iconSize + parent.spacing : 0)
                text: control.entryText(entry.modelData)
                textStyle: Theme.typography.bodyMedium
                color: entry.index === control.currentIndex ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    popup: T.Popup {
        objectName: "comboPopup"
        y: control.height + 4
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         control.Window.height - topMargin - bottomMargin)
        topMargin: 12
        bottomMargin: 12
        topPadding: 6
        bottomPadding: 6
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: Rectangle {
            radius: 12
            color: Theme.colors.surfaceContainer
            border.width: 1
            border.color: Theme.colors.outlineVariant
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
