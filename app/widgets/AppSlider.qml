import QtQuick
import QtQuick.Templates as T
import Tamrivel

// A slider in the theme's colours over whole steps. While its handle is dragged a
// label above the handle shows `valueText`; `committed` reports the value once the
// drag ends, and at every step taken with the arrow keys.
T.Slider {
    id: control
    property string valueText: String(Math.round(value))
    signal committed(real value)

    implicitWidth: 200
    implicitHeight: 40
    padding: 10
    stepSize: 1
    snapMode: T.Slider.SnapAlways
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: enabled ? 1 : 0.38

    onPressedChanged: if (!pressed) committed(value)
    onMoved: if (!pressed) committed(value)

    background: Rectangle {
        objectName: "sliderTrack"
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: control.availableWidth
        height: 4
        radius: 2
        color: Theme.colors.surfaceContainerHighest
        Rectangle {
            objectName: "sliderActiveTrack"
            width: control.visualPosition * parent.width
            height: parent.height
            radius: parent.radius
            color: Theme.colors.primary
        }
    }

    handle: Rectangle {
        objectName: "sliderHandle"
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: width / 2
        color: Theme.colors.primary

        Rectangle {
            // The hover and press layer around the handle.
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            color: Theme.colors.primary
            opacity: control.pressed ? 0.12 : control.hovered ? 0.08 : 0
        }
        FocusRing {
            shown: control.visualFocus
            cornerRadius: parent.radius
        }

        Item {
            id: valueLabel
            objectName: "sliderValueLabel"
            visible: control.pressed
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 8
            width: Math.max(28, labelText.implicitWidth + 16)
            height: 28
            Rectangle {
                // The pointer towards the handle.
                width: 10
                height: 10
                rotation: 45
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.verticalCenter: parent.bottom
                color: Theme.colors.primary
            }
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: Theme.colors.primary
            }
            AppText {
                id: labelText
                objectName: "sliderValueText"
                anchors.centerIn: parent
                text: control.valueText
                textStyle: Theme.typography.labelMedium
                color: Theme.colors.onPrimary
            }
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
