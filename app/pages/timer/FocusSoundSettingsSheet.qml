import QtQuick
import QtQuick.Layouts
import Tamrivel

// The sound sheet of a running session: two switches, each with its chips while on.
// Every change goes to the sheet's state, which previews and reports it.
Item {
    id: sheet
    objectName: "focusSoundSettingsSheet"
    required property FocusSoundSettingsSheetState viewState
    implicitHeight: body.implicitHeight + 24
    implicitWidth: 400

    component SwitchRow: RowLayout {
        property alias text: label.text
        property alias checked: toggle.checked
        property alias switchName: toggle.objectName
        signal toggled(bool on)
        Layout.fillWidth: true
        AppText {
            id: label
            Layout.fillWidth: true
            textStyle: Theme.typography.bodyMedium
        }
        AppSwitch {
            id: toggle
            onToggled: parent.toggled(checked)
        }
    }

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        spacing: 8

        AppText {
            objectName: "soundTitle"
            text: L10n.t("Sound", "声音")
            textStyle: Theme.typography.titleMedium
            weight: Font.Bold
        }
        SwitchRow {
            text: L10n.t("Alert sound", "提示音")
            switchName: "alertSwitch"
            checked: sheet.viewState.alertEnabled
            onToggled: (on) => sheet.viewState.setAlertEnabled(on)
        }
        Flow {
            objectName: "alertChips"
            Layout.fillWidth: true
            visible: sheet.viewState.alertEnabled
            spacing: 8
            Repeater {
                model: sheet.viewState.alertChoices
                ChoiceChip {
                    required property var modelData
                    objectName: "chip_" + modelData.value
                    property var choice: modelData
                    iconName: modelData.icon
                    text: modelData.label
                    selected: modelData.value === sheet.viewState.alertSound
                    onClicked: sheet.viewState.pickAlert(modelData.value)
                }
            }
        }
        Item { Layout.preferredHeight: 16 }  // with the spacing: a gap of 32
        SwitchRow {
            text: L10n.t("White noise", "白噪音")
            switchName: "noiseSwitch"
            checked: sheet.viewState.whiteNoiseEnabled
            onToggled: (on) => sheet.viewState.setWhiteNoiseEnabled(on)
        }
        Flow {
            objectName: "noiseChips"
            Layout.fillWidth: true
            visible: sheet.viewState.whiteNoiseEnabled
            spacing: 8
            Repeater {
                model: sheet.viewState.noiseChoices
                ChoiceChip {
                    required property var modelData
                    objectName: "chip_" + modelData.value
                    property var choice: modelData
                    iconName: modelData.icon
                    text: modelData.label
                    selected: modelData.value === sheet.viewState.whiteNoise
                    onClicked: sheet.viewState.pickNoise(modelData.value)
                }
            }
        }
    }
}
