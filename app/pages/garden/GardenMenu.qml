import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tamrivel

// The detail page's menu: "Edit Garden" and "Delete Garden". Escape or a tap beside it
// closes it without a choice.
Popup {
    id: menu
    signal editChosen()
    signal deleteChosen()

    padding: 6
    // A tap beside the menu only closes it.
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
    }
    // Gone at once, so the menu button opens it again straight away.
    exit: null

    background: Rectangle {
        radius: 14
        color: Theme.colors.surfaceContainer
        border.width: 1
        border.color: Theme.colors.outlineVariant
    }
    contentItem: ColumnLayout {
        spacing: 0
        SheetRow {
            objectName: "menuEditGarden"
            Layout.preferredWidth: 200
            iconName: "edit_outlined"
            title: L10n.t("Edit Garden", "编辑花园")
            onClicked: {
                menu.close()
                menu.editChosen()
            }
        }
        SheetRow {
            objectName: "menuDeleteGarden"
            Layout.preferredWidth: 200
            iconName: "delete_outline"
            iconColor: Theme.fixed.alertRed
            title: L10n.t("Delete Garden", "删除花园")
            onClicked: {
                menu.close()
                menu.deleteChosen()
            }
        }
    }
}
