import QtQuick
import QtQuick.Layouts
import Tamrivel

// One labelled input of the account pages: the field of the app with an icon at its
// start and, when `showToggle`, a show/hide button at its end whose tooltip is the
// label (a crossed-out eye while the text is hidden, an open eye while it shows).
// Enter runs `submitted`; when `moveOnEnter`, it then moves to the next field.
AppTextField {
    id: field
    property string iconName
    property bool obscured: false
    property bool showToggle: false
    property bool moveOnEnter: true
    // "email", "number" or "" (plain text): a hint to the input method only.
    property string inputKind
    signal submitted()
    signal toggleObscure()

    Layout.fillWidth: true
    leftPadding: 48
    rightPadding: showToggle ? 52 : 16
    echoMode: obscured ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    inputMethodHints: inputKind === "email" ? (Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase)
                      : inputKind === "number" ? (Qt.ImhPreferNumbers | Qt.ImhNoAutoUppercase)
                      : obscured ? (Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase)
                      : Qt.ImhNone

    onAccepted: {
        submitted()
        if (moveOnEnter && activeFocus) {
            let next = nextItemInFocusChain(true)
            if (next === toggle) next = toggle.nextItemInFocusChain(true)
            if (next) next.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    AppIcon {
        objectName: "authFieldIcon"
        x: 14
        y: (56 - height) / 2
        width: 22
        height: 22
        name: field.iconName
        color: field.hasError ? Theme.colors.error
               : field.activeFocus ? Theme.colors.primary : Theme.colors.onSurfaceVariant
    }

    IconButton {
        id: toggle
        objectName: "authFieldToggle"
        visible: field.showToggle
        enabled: field.enabled
        x: field.width - width - 8
        y: (56 - height) / 2
        iconName: field.obscured ? "visibility_off" : "visibility"
        iconSize: 22
        toolTip: field.label
        onClicked: field.toggleObscure()
    }
}
