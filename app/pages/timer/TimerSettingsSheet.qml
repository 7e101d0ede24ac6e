import QtQuick
import QtQuick.Layouts
import Tamrivel

// The timer page's settings sheet: garden, the four intervals, the automatic break.
// It shows and changes its state, which reports every choice to the page.
Item {
    id: sheet
    objectName: "timerSettingsSheet"
    required property TimerSettingsSheetState viewState
    implicitHeight: body.implicitHeight + 24
    implicitWidth: 480

    ColumnLayout {
        id: body
        x: 16
        y: 8
        width: sheet.width - 32
        spacing: 8

        AppText {
            visible: gardenBox.count > 0
            text: L10n.t("Garden", "花园")
            textStyle: Theme.typography.titleSmall
            weight: Font.Bold
        }
        AppComboBox {
            id: gardenBox
            objectName: "gardenBox"
            visible: count > 0
            Layout.fillWidth: true
            model: sheet.viewState.gardens
            textRole: "name"
            valueRole: "id"
            iconRole: "icon"
            iconColorRole: "iconColor"
            currentIndex: count > 0 ? indexOfValue(sheet.viewState.selectedGardenId) : -1
            onActivated: (index) => sheet.viewState.pickGarden(valueAt(index))
        }
        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: L10n.t("Intervals", "间隔设置")
                textStyle: Theme.typography.titleSmall
                weight: Font.Bold
            }
            IconButton {
                objectName: "restoreDefaults"
                iconName: "restart_alt"
                toolTip: L10n.t("Restore defaults", "恢复默认")
                onClicked: sheet.viewState.restoreDefaults()
            }
        }
        Repeater {
            model: sheet.viewState.settings
            ColumnLayout {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    AppText {
                        objectName: "sliderLabel_" + modelData.key
                        Layout.fillWidth: true
                        text: modelData.label
                        textStyle: Theme.typography.bodyMedium
                    }
                    AppText {
                        objectName: "valueText_" + modelData.key
                        text: sheet.viewState.valueTexts[index]
                        textStyle: Theme.typography.bodyMedium
                        color: Theme.colors.onSurfaceVariant
                    }
                }
                AppSlider {
                    objectName: "slider_" + modelData.key
                    Layout.fillWidth: true
                    from: modelData.min
                    to: modelData.max
                    value: sheet.viewState.values[index]
                    valueText: sheet.viewState.valueTexts[index]
                    onMoved: sheet.viewState.dragValue(index, value)
                    onCommitted: (v) => sheet.viewState.commitValue(index, v)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            AppText {
                objectName: "autoBreakLabel"
                Layout.fillWidth: true
                text: L10n.t("Auto start break", "自动开启休息")
                textStyle: Theme.typography.bodyMedium
            }
            AppSwitch {
                objectName: "autoBreakSwitch"
                checked: sheet.viewState.autoBreak
                onToggled: sheet.viewState.setAutoBreak(checked)
            }
        }
    }
}
