import QtQuick
import QtQuick.Layouts
import Tamrivel

// Links a harvest to a garden and a flower: the garden drop-down, then the unlink row,
// the chosen garden's flowers (or a hint when it has none) and the add row.
Item {
    id: sheet
    objectName: "harvestAssignmentSheet"
    required property HarvestAssignmentSheetState viewState
    implicitWidth: 480
    implicitHeight: body.implicitHeight + 8 + 16

    ColumnLayout {
        id: body
        x: 16
        y: 8
        width: sheet.width - 32
        spacing: 0

        AppText {
            objectName: "assignTitle"
            text: L10n.t("Link Flower", "关联花朵")
            textStyle: Theme.typography.titleMedium
            weight: Font.Bold
        }
        AppComboBox {
            objectName: "assignGardenBox"
            Layout.fillWidth: true
            Layout.topMargin: 8
            fillColor: Theme.fixed.fieldFill
            model: sheet.viewState.gardens
            textRole: "name"
            valueRole: "id"
            iconRole: "icon"
            iconColorRole: "iconColor"
            currentIndex: count > 0 ? indexOfValue(sheet.viewState.gardenId) : -1
            onActivated: (index) => sheet.viewState.pickGarden(valueAt(index))
        }
        SheetRow {
            objectName: "assignUnlink"
            Layout.fillWidth: true
            Layout.topMargin: 8
            iconName: "link_off"
            iconSize: 18
            iconColor: Theme.fixed.alertRed
            textColor: Theme.fixed.alertRed
            title: sheet.viewState.linked ? L10n.t("Unlink", "取消关联") : L10n.t("No Flower", "不关联花朵")
            onClicked: sheet.viewState.unlink()
        }
        Repeater {
            model: sheet.viewState.flowerRows
            SheetRow {
                required property var modelData
                required property int index
                objectName: "assignFlower" + index
                Layout.fillWidth: true
                iconName: "local_florist"
                iconSize: 18
                iconColor: Theme.fixed.bloomGreen
                title: modelData.title
                selected: modelData.selected
                onClicked: sheet.viewState.pickFlower(modelData.id)
            }
        }
        AppText {
            objectName: "assignNoFlowers"
            visible: sheet.viewState.flowerRows.length === 0
            Layout.fillWidth: true
            topPadding: 16
            bottomPadding: 16
            leftPadding: 12
            text: L10n.t("No flowers yet. Plant your first flower!", "还没有花朵。种下你的第一朵花吧！")
            wrapMode: Text.Wrap
            textStyle: Theme.typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
        SheetRow {
            objectName: "assignAddFlower"
            Layout.fillWidth: true
            iconName: "add"
            iconSize: 18
            iconColor: Theme.colors.primary
            textColor: Theme.colors.primary
            title: L10n.t("Add Flower", "添加花朵")
            onClicked: sheet.viewState.addFlower()
        }
    }
}
