import QtQuick
import QtQuick.Templates as T
import Tamrivel

// The base of the app's buttons: its whole area takes the pointer (the hand cursor
// over it), Space, Enter and Return activate it, and it shows a hover and press
// layer and, while focused from the keyboard, a focus ring. A button draws its own
// `background` and `contentItem`.
T.AbstractButton {
    id: control
    property real radius: 0
    property color stateLayerColor: Theme.colors.onSurface
    property color focusRingColor: Theme.colors.primary

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Keys.onReturnPressed: (event) => { event.accepted = true; control.clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = true; control.clicked() }

    Rectangle {
        objectName: "stateLayer"
        anchors.fill: parent
        z: -0.5
        radius: control.radius
        color: control.stateLayerColor
        opacity: !control.enabled ? 0 : control.down ? 0.12 : control.hovered ? 0.08 : 0
        Behavior on opacity { NumberAnimation { duration: 100 } }
    }
    FocusRing {
        shown: control.visualFocus
        border.color: control.focusRingColor
        cornerRadius: control.radius
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
