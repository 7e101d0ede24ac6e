import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// The timer page's settings sheet: garden, the four intervals, the automatic break.
Item {
    id: sheet
    objectName: "timerSettingsSheet"
    property QtObject page: null
    property var initialValues: []
    property string initialGardenId: ""
    property bool initialAutoBreak: false
    implicitHeight: Math.min(body.implicitHeight + 24, 640)
    implicitWidth: 480

    TimerSettingsSheetState {
        id: sheetState
        objectName: "timerSettingsSheetState"
        page: sheet.page
        initialValues: sheet.initialValues
        initialGardenId: sheet.initialGardenId
        initialAutoBreak: sheet.initialAutoBreak
    }

    Flickable {
        anchors.fill: parent
        contentHeight: body.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: body
            x: 16
            y: 8
            width: sheet.width - 32
            spacing: 8

            Text {
                visible: gardenBox.count > 0
                text: L10n.t("Garden", "花园")
                textFormat: Text.PlainText
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
            }
            ComboBox {
                id: gardenBox
                objectName: "gardenBox"
                visible: count > 0
                Layout.fillWidth: true
                model: sheet.page ? sheet.page.gardens : []
                textRole: "name"
                valueRole: "id"
                currentIndex: indexOfValue(sheetState.selectedGardenId)
                onActivated: (index) => sheetState.pickGarden(valueAt(index))
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: L10n.t("Intervals", "间隔设置")
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                ToolButton {
                    objectName: "restoreDefaults"
                    text: "↺"
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.t("Restore defaults", "恢复默认")
                    onClicked: sheetState.restoreDefaults()
                }
            }
            Repeater {
                model: sheet.page ? sheet.page.settings : []
                ColumnLayout {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: modelData.label
                            textFormat: Text.PlainText
                            color: Theme.colors.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                        }
                        Text {
                            objectName: "valueText_" + modelData.key
                            text: sheetState.values.length > index ? sheetState.valueText(index) : ""
                            textFormat: Text.PlainText
                            color: Theme.colors.onSurfaceVariant
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                        }
                    }
                    Slider {
                        objectName: "slider_" + modelData.key
                        Layout.fillWidth: true
                        from: modelData.min
                        to: modelData.max
                        stepSize: 1
                        snapMode: Slider.SnapOnRelease
                        value: sheetState.values.length > index ? sheetState.values[index] : modelData.defaultValue
                        onMoved: sheetState.dragValue(index, value)
                        onPressedChanged: if (!pressed) sheetState.commitValue(index, value)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: L10n.t("Auto start break", "自动开启休息")
                    textFormat: Text.PlainText
                    color: Theme.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
                Switch {
                    objectName: "autoBreakSwitch"
                    checked: sheetState.autoBreak
                    onToggled: sheetState.setAutoBreak(checked)
                }
            }
        }
    }
}
