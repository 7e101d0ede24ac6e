import QtQuick
import Tamrivel

// A flat button: its label in the primary colour (the error colour when
// `destructive`), as dialogs and notices have them; an icon before it when `iconName`.
AppButton {
    id: control
    property bool destructive: false
    property bool bold: false
    property string iconName
    property QtObject textStyle: Theme.typography.labelLarge
    property color labelColor: destructive ? Theme.colors.error : Theme.colors.primary

    implicitHeight: 40
    radius: height / 2
    leftPadding: 12
    rightPadding: 12
    stateLayerColor: labelColor
    opacity: enabled ? 1 : 0.38

    contentItem: ButtonContent {
        text: control.text
        iconName: control.iconName
        iconSize: 18
        textStyle: control.textStyle
        color: control.labelColor
        weight: control.bold ? Font.Bold : textStyle.weight
    }
}
