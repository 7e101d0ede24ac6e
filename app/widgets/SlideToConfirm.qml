import QtQuick
import Tamrivel

// A frosted track whose knob must be dragged to the far end to confirm. Taps do
// nothing; after confirming, the knob stays at the end with a check mark and every
// further drag is ignored. From the keyboard, Enter, Return or Space on the focused
// control confirms it.
Item {
    id: root
    objectName: "slideToConfirm"
    activeFocusOnTab: true

    signal confirmed()
    property string label
    property real knobSize: 46
    property real knobInset: 6
    property string icon: "power"
    // The item behind the control, for the frosted blur (see GlassBackdrop).
    property Item backdrop: null
    readonly property bool isConfirmed: slide.confirmed
    readonly property alias knobX: slide.knobX

    implicitWidth: 240
    implicitHeight: 56

    SlideToConfirmState {
        id: slide
        objectName: "slideState"
        trackWidth: root.width
        knobSize: root.knobSize
        knobInset: root.knobInset
        onConfirmed: root.confirmed()
    }

    Keys.onReturnPressed: slide.confirmFromKeyboard()
    Keys.onEnterPressed: slide.confirmFromKeyboard()
    Keys.onSpacePressed: slide.confirmFromKeyboard()
    FocusRing {
        shown: root.activeFocus
        cornerRadius: track.radius
        border.color: Theme.fixed.nearWhite
    }

    Rectangle {
        id: track
        objectName: "slideTrack"
        anchors.fill: parent
        radius: 28
        color: Qt.rgba(1, 1, 1, 0.10)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.25)
        clip: true

        GlassBackdrop {
            anchors.fill: parent
            anchors.margins: track.border.width
            z: -1
            backdrop: root.backdrop
            radius: track.radius - track.border.width
        }

        Text {
            objectName: "slideLabel"
            anchors.centerIn: parent
            text: root.label
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.85)
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }

        Rectangle {
            id: knob
            objectName: "slideKnob"
            x: track.border.width + slide.knobX
            y: track.border.width + 4
            width: root.knobSize
            height: root.knobSize
            radius: width / 2
            color: Qt.rgba(Theme.colors.primaryContainer.r, Theme.colors.primaryContainer.g,
                           Theme.colors.primaryContainer.b, 0.9)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.35)
            Behavior on x {
                enabled: !slide.dragging
                NumberAnimation { duration: 250; easing.type: Easing.OutCubic }
            }
            AppIcon {
                objectName: "slideKnobIcon"
                anchors.centerIn: parent
                width: 26
                height: 26
                name: slide.confirmed ? "check" : root.icon
                color: Theme.colors.primary
            }
        }

        DragHandler {
            id: drag
            objectName: "slideDrag"
            target: null
            yAxis.enabled: false
            enabled: !slide.confirmed
            // Movement is measured from the press, pointer position to pointer position:
            // the handler's translation still holds the last drag's when it activates.
            property real lastX: 0
            onActiveChanged: {
                if (active) {
                    lastX = centroid.scenePressPosition.x
                    slide.dragStart()
                    slide.dragUpdate(centroid.scenePosition.x - lastX)
                    lastX = centroid.scenePosition.x
                } else {
                    slide.dragEnd()
                }
            }
            onCentroidChanged: {
                if (!active) return
                slide.dragUpdate(centroid.scenePosition.x - lastX)
                lastX = centroid.scenePosition.x
            }
        }
        HoverHandler {
            cursorShape: Qt.SizeHorCursor
        }
    }
}
