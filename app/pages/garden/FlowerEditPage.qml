import QtQuick
import QtQuick.Layouts
import Tamrivel

// The flower form: title, garden, day and estimate. Save (or Enter in the title)
// hands the flower back through the state; the back arrow or Escape leaves without it.
AppPage {
    id: page
    objectName: "flowerEditPage"
    required property FlowerEditPageState viewState

    Keys.onEscapePressed: viewState.back()
    // The title takes the keyboard when the page opens.
    onActiveFocusChanged: if (activeFocus) titleField.forceActiveFocus()

    GardenTitleBar {
        id: bar
        objectName: "flowerEditTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        tinted: true
        title: page.viewState.editing ? L10n.t("Edit Flower", "编辑花朵") : L10n.t("Add Flower", "添加花朵")
        onBackClicked: page.viewState.back()
        TextButton {
            objectName: "flowerSaveButton"
            text: L10n.t("Save", "保存")
            labelColor: Theme.colors.primary
            bold: true
            onClicked: page.viewState.submit()
        }
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: form.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: 12

            AppTextField {
                id: titleField
                objectName: "flowerTitleField"
                Layout.fillWidth: true
                label: L10n.t("Flower / Task", "花朵 / 任务")
                placeholderText: L10n.t("e.g. Write Project Proposal", "例如：写项目提案")
                text: page.viewState.titleText
                onTextEdited: page.viewState.setTitleText(text)
                onAccepted: page.viewState.submit()
            }

            AppText {
                visible: page.viewState.gardenChoiceShown
                Layout.topMargin: 4
                text: L10n.t("Garden", "花园")
                textStyle: Theme.typography.bodyMedium
                weight: Font.DemiBold
            }
            AppComboBox {
                id: gardenBox
                objectName: "flowerGardenBox"
                visible: page.viewState.gardenChoiceShown
                enabled: page.viewState.gardenChoiceEnabled
                Layout.fillWidth: true
                fillColor: Theme.fixed.fieldFill
                model: page.viewState.gardens
                textRole: "name"
                valueRole: "id"
                iconRole: "icon"
                iconColorRole: "iconColor"
                currentIndex: count > 0 ? indexOfValue(page.viewState.gardenId) : -1
                onActivated: (index) => page.viewState.pickGarden(valueAt(index))
            }

            AppText {
                Layout.topMargin: 4
                text: L10n.t("Date", "日期")
                textStyle: Theme.typography.bodyMedium
                weight: Font.DemiBold
            }
            AppButton {
                id: dateBox
                objectName: "flowerDateBox"
                Layout.fillWidth: true
                radius: 12
                leftPadding: 16
                rightPadding: 12
                topPadding: 14
                bottomPadding: 14
                onClicked: page.viewState.pickDate()
                background: Rectangle {
                    radius: dateBox.radius
                    color: Theme.fixed.fieldFill
                    border.width: 1
                    border.color: Theme.colors.outlineVariant
                }
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon {
                        name: "calendar_today"
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        color: Theme.colors.onSurfaceVariant
                    }
                    AppText {
                        objectName: "flowerDateLabel"
                        Layout.fillWidth: true
                        text: page.viewState.dateLabel
                        textStyle: Theme.typography.bodyLarge
                        weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    AppIcon {
                        name: "chevron_right"
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                AppText {
                    objectName: "flowerEstimateLabel"
                    Layout.fillWidth: true
                    text: L10n.t("Estimated pomodoros", "预计番茄数")
                    textStyle: Theme.typography.bodyMedium
                    weight: Font.DemiBold
                }
                AppComboBox {
                    id: estimateBox
                    objectName: "flowerEstimateBox"
                    Layout.preferredWidth: 100
                    fillColor: Theme.fixed.fieldFill
                    model: page.viewState.estimates
                    currentIndex: page.viewState.estimates.indexOf(page.viewState.estimate)
                    onActivated: (index) => page.viewState.pickEstimate(page.viewState.estimates[index])
                }
            }
            AppText {
                objectName: "flowerEstimateNote"
                Layout.fillWidth: true
                text: L10n.t("One flower holds up to 7 pomodoros. Split larger tasks into multiple flowers.",
                             "一朵花最多容纳 7 个番茄。更大的任务请拆分成多朵花。")
                wrapMode: Text.Wrap
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
}
