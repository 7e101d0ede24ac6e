import QtQuick
import QtQuick.Layouts
import Tamrivel

// The calendar dialog: the selected day in words, the month with its arrows, the grid
// of days (days outside the range greyed and not selectable) and Cancel / OK. The grid
// takes the keyboard: arrows, Page Up / Page Down, Home / End and Enter.
Rectangle {
    id: root
    objectName: "datePickerDialog"
    required property DatePickerState viewState

    implicitWidth: 328
    implicitHeight: body.implicitHeight + 40
    radius: 28
    color: Theme.colors.surfaceContainerHigh

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: root.width - 40
        spacing: 8

        AppText {
            text: L10n.t("Select date", "选择日期")
            textStyle: Theme.typography.labelLarge
            color: Theme.colors.onSurfaceVariant
        }
        AppText {
            objectName: "datePickerHeadline"
            text: root.viewState.headline
            textStyle: Theme.typography.headlineSmall
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.outlineVariant
        }
        RowLayout {
            Layout.fillWidth: true
            AppText {
                objectName: "datePickerMonth"
                Layout.fillWidth: true
                leftPadding: 8
                text: root.viewState.monthTitle
                textStyle: Theme.typography.titleSmall
                weight: Font.Bold
            }
            IconButton {
                objectName: "datePickerPrevious"
                iconName: "chevron_left"
                enabled: root.viewState.canGoBack
                toolTip: L10n.t("Previous month", "上个月")
                onClicked: root.viewState.previousMonth()
            }
            IconButton {
                objectName: "datePickerNext"
                iconName: "chevron_right"
                enabled: root.viewState.canGoForward
                toolTip: L10n.t("Next month", "下个月")
                onClicked: root.viewState.nextMonth()
            }
        }

        Item {
            id: grid
            objectName: "datePickerGrid"
            Layout.fillWidth: true
            Layout.preferredHeight: heads.height + cells.height
            readonly property real cell: Math.floor(width / 7)
            // The selection's ring shows once the keyboard is used, as a focus ring does.
            property bool keyboardUsed: false
            activeFocusOnTab: true
            focus: true
            onActiveFocusChanged: if (!activeFocus) keyboardUsed = false

            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Left) root.viewState.moveBy(-1)
                else if (event.key === Qt.Key_Right) root.viewState.moveBy(1)
                else if (event.key === Qt.Key_Up) root.viewState.moveBy(-7)
                else if (event.key === Qt.Key_Down) root.viewState.moveBy(7)
                else if (event.key === Qt.Key_PageUp) root.viewState.moveMonths(-1)
                else if (event.key === Qt.Key_PageDown) root.viewState.moveMonths(1)
                else if (event.key === Qt.Key_Home) root.viewState.moveToWeekStart()
                else if (event.key === Qt.Key_End) root.viewState.moveToWeekEnd()
                else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) root.viewState.confirm()
                else return
                keyboardUsed = true
                event.accepted = true
            }

            Row {
                id: heads
                Repeater {
                    model: root.viewState.weekdays
                    AppText {
                        required property string modelData
                        width: grid.cell
                        height: 32
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        textStyle: Theme.typography.bodySmall
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }
            Grid {
                id: cells
                anchors.top: heads.bottom
                columns: 7
                Repeater {
                    model: root.viewState.days
                    Item {
                        id: cell
                        required property var modelData
                        readonly property bool selected: modelData.iso.length > 0
                                                         && modelData.iso === root.viewState.selectedIso
                        objectName: modelData.iso.length > 0 ? "day_" + modelData.iso : ""
                        width: grid.cell
                        height: 40
                        Rectangle {
                            objectName: "dayCircle"
                            anchors.centerIn: parent
                            width: 36
                            height: 36
                            radius: 18
                            visible: cell.modelData.iso.length > 0
                            color: cell.selected ? Theme.colors.primary : "transparent"
                            border.width: cell.modelData.today && !cell.selected ? 1 : 0
                            border.color: Theme.colors.primary
                            Rectangle {
                                anchors.fill: parent
                                radius: parent.radius
                                color: Theme.colors.onSurface
                                opacity: dayTap.containsMouse && cell.modelData.enabled && !cell.selected ? 0.08 : 0
                            }
                            FocusRing {
                                shown: cell.selected && grid.activeFocus && grid.keyboardUsed
                                cornerRadius: parent.radius
                            }
                        }
                        AppText {
                            anchors.centerIn: parent
                            visible: cell.modelData.iso.length > 0
                            text: cell.modelData.day
                            opacity: cell.modelData.enabled ? 1 : 0.38
                            color: cell.selected ? Theme.colors.onPrimary
                                   : cell.modelData.today ? Theme.colors.primary : Theme.colors.onSurface
                            textStyle: Theme.typography.bodyMedium
                        }
                        MouseArea {
                            id: dayTap
                            anchors.fill: parent
                            enabled: cell.modelData.enabled
                            hoverEnabled: true
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: {
                                grid.forceActiveFocus()
                                root.viewState.select(cell.modelData.iso)
                            }
                        }
                    }
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "datePickerCancel"
                text: L10n.t("Cancel", "取消")
                onClicked: root.viewState.cancel()
            }
            TextButton {
                objectName: "datePickerOk"
                text: L10n.t("OK", "确定")
                onClicked: root.viewState.confirm()
            }
        }
    }

    // The navigator focuses the dialog's frame; the grid takes the keys from there.
    Component.onCompleted: Qt.callLater(grid.forceActiveFocus)
}
