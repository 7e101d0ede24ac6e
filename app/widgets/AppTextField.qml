import QtQuick
import QtQuick.Templates as T
import Tamrivel

// A labelled single-line input: filled and outlined, corners of 12, the outline 1
// wide and 1.6 while focused, in the error colour while `errorText` is set (shown
// under the field). The label sits in the field while it is empty and unfocused,
// and above the text otherwise; the hint (`placeholderText`) shows in an empty field
// once the label is out of its way. `counterText`, when set, sits at the right of the
// line under the field.
T.TextField {
    id: control
    property string label
    property string errorText
    property string counterText
    readonly property bool hasError: errorText.length > 0
    readonly property real footerHeight: hasError || counterText.length > 0
                                         ? Math.max(errorLine.implicitHeight, counterLine.implicitHeight) + 4 : 0
    readonly property bool labelRaised: activeFocus || text.length > 0 || preeditText.length > 0

    implicitWidth: 280
    implicitHeight: 56 + footerHeight
    leftPadding: 16
    rightPadding: 16
    topPadding: label.length > 0 ? 24 : 16
    bottomPadding: footerHeight + (label.length > 0 ? 8 : 16)
    verticalAlignment: TextInput.AlignVCenter

    color: Theme.colors.onSurface
    selectionColor: Theme.colors.primary
    selectedTextColor: Theme.colors.onPrimary
    placeholderTextColor: Theme.colors.onSurfaceVariant
    font.family: Theme.typography.bodyLarge.family
    font.pixelSize: Theme.typography.bodyLarge.size
    selectByMouse: true
    opacity: enabled ? 1 : 0.38

    background: Item {
        implicitWidth: 280
        implicitHeight: 56
        Rectangle {
            objectName: "textFieldBox"
            width: parent.width
            height: 56
            radius: 12
            color: Theme.colors.surfaceContainerHighest
            border.width: control.activeFocus ? 1.6 : 1
            border.color: control.hasError ? Theme.colors.error
                          : control.activeFocus ? Theme.colors.primary : Theme.colors.outline
            AppText {
                objectName: "textFieldLabel"
                visible: control.label.length > 0
                x: control.leftPadding
                y: control.labelRaised ? 6 : (parent.height - height) / 2
                text: control.label
                textStyle: control.labelRaised ? Theme.typography.bodySmall : Theme.typography.bodyLarge
                color: control.hasError ? Theme.colors.error
                       : control.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
        }
        AppText {
            objectName: "textFieldHint"
            visible: control.text.length === 0 && control.preeditText.length === 0
                     && control.placeholderText.length > 0 && (control.labelRaised || control.label.length === 0)
            x: control.leftPadding
            width: parent.width - control.leftPadding - control.rightPadding
            y: control.topPadding + (56 - control.topPadding - (control.label.length > 0 ? 8 : 16) - height) / 2
            text: control.placeholderText
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: Theme.typography.bodyLarge
            color: control.placeholderTextColor
        }
        AppText {
            id: errorLine
            objectName: "textFieldError"
            visible: control.hasError
            // A field too narrow for its error (a short answer box) lets the line run out
            // to the left, still ending under the field's right edge.
            readonly property real room: parent.width - 32 - (counterLine.visible ? counterLine.implicitWidth + 12 : 0)
            readonly property bool overflows: implicitWidth > room && room < 160
            x: overflows ? parent.width - 16 - width : 16
            y: 56 + 4
            width: overflows ? Math.min(implicitWidth, 240) : room
            horizontalAlignment: overflows ? Text.AlignRight : Text.AlignLeft
            text: control.errorText
            textStyle: Theme.typography.bodySmall
            color: Theme.colors.error
            wrapMode: Text.Wrap
        }
        AppText {
            id: counterLine
            objectName: "textFieldCounter"
            visible: control.counterText.length > 0
            x: parent.width - 16 - implicitWidth
            y: 56 + 4
            text: control.counterText
            textStyle: Theme.typography.bodySmall
            color: Theme.colors.onSurfaceVariant
        }
    }
}
