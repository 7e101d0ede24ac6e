import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// The sound sheet of a running session. Every change is reported to `reporter`.
Item {
    id: sheet
    objectName: "focusSoundSettingsSheet"
    property bool alertEnabled: false
    property string alertSound: "Bell"
    property bool whiteNoiseEnabled: false
    property string whiteNoise: "Rain"
    property QtObject reporter: null
    implicitHeight: body.implicitHeight + 24
    implicitWidth: 400

    FocusSoundSettingsSheetState {
        id: sound
        objectName: "soundSheetState"
        initialAlertEnabled: sheet.alertEnabled
        initialAlertSound: sheet.alertSound
        initialWhiteNoiseEnabled: sheet.whiteNoiseEnabled
        initialWhiteNoise: sheet.whiteNoise
        reporter: sheet.reporter
    }

    component ChoiceChip: Button {
        id: chip
        required property var choice
        required property bool selected
        objectName: "chip_" + choice.value
        checkable: false
        height: 32
        background: Rectangle {
            radius: 8
            color: chip.selected ? Theme.colors.secondaryContainer : "transparent"
            border.color: Theme.colors.outlineVariant
            border.width: chip.selected ? 0 : 1
        }
        contentItem: Row {
            spacing: 4
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: chip.choice.icon
                width: 16; height: 16
                color: chip.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.choice.label
                textFormat: Text.PlainText
                color: chip.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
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

        Text {
            objectName: "soundTitle"
            text: L10n.t("Sound", "声音")
            textFormat: Text.PlainText
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: L10n.t("Alert sound", "提示音")
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Switch {
                objectName: "alertSwitch"
                checked: sound.alertEnabled
                onToggled: sound.setAlertEnabled(checked)
            }
        }
        Flow {
            objectName: "alertChips"
            Layout.fillWidth: true
            visible: sound.alertEnabled
            spacing: 8
            Repeater {
                model: sound.alertChoices
                ChoiceChip {
                    required property var modelData
                    choice: modelData
                    selected: modelData.value === sound.alertSound
                    onClicked: sound.pickAlert(modelData.value)
                }
            }
        }
        Item { Layout.preferredHeight: 24 }
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: L10n.t("White noise", "白噪音")
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Switch {
                objectName: "noiseSwitch"
                checked: sound.whiteNoiseEnabled
                onToggled: sound.setWhiteNoiseEnabled(checked)
            }
        }
        Flow {
            objectName: "noiseChips"
            Layout.fillWidth: true
            visible: sound.whiteNoiseEnabled
            spacing: 8
            Repeater {
                model: sound.noiseChoices
                ChoiceChip {
                    required property var modelData
                    choice: modelData
                    selected: modelData.value === sound.whiteNoise
                    onClicked: sound.pickNoise(modelData.value)
                }
            }
        }
    }
}
