import QtQuick
import QtQuick.Layouts
import Tamrivel

// The filled pill of an account form, as wide as the card and 48 high. While `busy` it
// is disabled, its background at half opacity, with a small spinner in place of its
// label.
AppButton {
    id: control
    property bool busy: false

    Layout.fillWidth: true
    implicitHeight: 48
    radius: height / 2
    enabled: !busy
    stateLayerColor: Theme.colors.onPrimary
    focusRingColor: Theme.colors.primary

    background: Rectangle {
        objectName: "authSubmitContainer"
        radius: control.radius
        color: Theme.colors.primary
        opacity: control.busy ? 0.5 : control.enabled ? 1 : 0.38
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        AppText {
            id: label
            objectName: "authSubmitLabel"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            visible: !control.busy
            text: control.text
            textStyle: Theme.typography.titleMedium
            weight: Font.Bold
            color: Theme.colors.onPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        BusySpinner {
            objectName: "authSubmitSpinner"
            anchors.centerIn: parent
            visible: control.busy
            size: 20
            strokeWidth: 2
            color: Theme.colors.onPrimary
        }
    }
}
