import QtQuick
import QtQuick.Layouts
import Tamrivel

// The garden form: the live preview, the name, the accent colour and the icon; Save
// hands the garden back through the state, the back arrow or Escape leaves without it.
AppPage {
    id: page
    objectName: "plantGardenPage"
    required property PlantGardenPageState viewState

    Keys.onEscapePressed: viewState.back()
    onActiveFocusChanged: if (activeFocus) nameField.forceActiveFocus()

    GardenTitleBar {
        id: bar
        objectName: "plantGardenTitleBar"
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.viewState.editing ? L10n.t("Edit Garden", "编辑花园") : L10n.t("Plant New Garden", "新建花园")
        onBackClicked: page.viewState.back()
    }

    Flickable {
        id: scroller
        objectName: "plantGardenScroller"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: form.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: form
            x: Math.max(20, (scroller.width - 560) / 2)
            y: 16
            width: Math.min(560, scroller.width - 40)
            spacing: 8

            Rectangle {
                objectName: "gardenPreview"
                Layout.fillWidth: true
                Layout.preferredHeight: 88
                radius: 20
                color: Theme.colors.surfaceContainerLow
                border.width: 1
                border.color: Theme.colors.outlineVariant
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 20
                    spacing: 16
                    Rectangle {
                        objectName: "previewCircle"
                        Layout.preferredWidth: 52
                        Layout.preferredHeight: 52
                        radius: 26
                        color: page.viewState.accentTint
                        AppIcon {
                            anchors.centerIn: parent
                            width: 26
                            height: 26
                            name: page.viewState.iconKey
                            color: page.viewState.accent
                        }
                    }
                    AppText {
                        objectName: "previewName"
                        Layout.fillWidth: true
                        text: page.viewState.previewName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textStyle: Theme.typography.titleLarge
                        weight: Font.Bold
                    }
                }
            }

            SectionLabel {
                objectName: "nameSection"
                Layout.topMargin: 16
                text: L10n.t("Garden Name", "花园名称")
            }
            AppTextField {
                id: nameField
                objectName: "gardenNameField"
                Layout.fillWidth: true
                placeholderText: L10n.t("e.g. Deep Work", "例如：深度工作")
                text: page.viewState.nameText
                errorText: page.viewState.nameError
                onTextEdited: page.viewState.setNameText(text)
            }

            SectionLabel {
                objectName: "accentSection"
                Layout.topMargin: 16
                text: L10n.t("Accent Color", "主题色")
            }
            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: page.viewState.accentChoices
                    ColorChoice {
                        required property color modelData
                        required property int index
                        objectName: "accentChoice" + index
                        swatchColor: modelData
                        selected: Qt.colorEqual(modelData, page.viewState.accent)
                        onClicked: page.viewState.pickAccent(index)
                    }
                }
            }

            SectionLabel {
                objectName: "iconSection"
                Layout.topMargin: 16
                text: L10n.t("Icon", "图标")
            }
            Column {
                id: picker
                objectName: "iconPicker"
                Layout.fillWidth: true
                readonly property real diameter: Math.max(28, Math.min(48, (width - 40) / 6))
                spacing: 12
                Repeater {
                    model: 3
                    Row {
                        id: iconRow
                        required property int index
                        width: picker.width
                        spacing: Math.max(0, (width - 6 * picker.diameter) / 5)
                        Repeater {
                            model: page.viewState.iconKeys.slice(iconRow.index * 6, iconRow.index * 6 + 6)
                            IconChoice {
                                required property string modelData
                                objectName: "iconChoice_" + modelData
                                iconKey: modelData
                                diameter: picker.diameter
                                accent: page.viewState.accent
                                accentTint: page.viewState.accentTint
                                selected: modelData === page.viewState.iconKey
                                onClicked: page.viewState.pickIcon(modelData)
                            }
                        }
                    }
                }
            }

            PrimaryButton {
                objectName: "gardenSaveButton"
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.preferredHeight: 52
                text: L10n.t("Save", "保存")
                onClicked: page.viewState.submit()
            }
        }
    }
}
