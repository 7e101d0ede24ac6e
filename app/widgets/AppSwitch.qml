import QtQuick
import QtQuick.Templates as T
import Tamrivel

// An on/off switch in the theme's colours: on, a primary track with its thumb at the
// right; off, an outlined track with a smaller thumb at the left. The whole control
// takes the pointer; Space, Enter and Return switch it.
T.Switch {
    id: control
    readonly property color trackColor: checked ? Theme.colors.primary : Theme.colors.surfaceContainerHighest
    readonly property color thumbColor: checked ? Theme.colors.onPrimary : Theme.colors.outline

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitIndicatorWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 4
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: enabled ? 1 : 0.38

    function flip() {
        toggle()
        toggled()
    }
    Keys.onReturnPressed: (event) => { event.accepted = true; flip() }
    Keys.onEnterPressed: (event) => { event.accepted = true; flip() }

    indicator: Rectangle {
        objectName: "switchTrack"
        x: control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 52
        implicitHeight: 32
        radius: height / 2
        color: control.trackColor
        border.width: control.checked ? 0 : 2
        border.color: Theme.colors.outline
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            objectName: "switchThumb"
            readonly property real diameter: control.down ? 28 : control.checked ? 24 : 16
            width: diameter
            height: diameter
            radius: diameter / 2
            x: control.checked ? parent.width - 4 - diameter : (parent.height - diameter) / 2
            y: (parent.height - diameter) / 2
            color: control.thumbColor
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.colors.onSurface
            opacity: control.hovered ? 0.08 : 0
        }
        FocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
