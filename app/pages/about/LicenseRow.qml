import QtQuick
import QtQuick.Layouts
import Tamrivel

// One component on the licences page: its name over its licence, and a chevron.
AppButton {
    id: row
    property string name
    property string licence
    property bool divider: false

    implicitHeight: Math.max(64, texts.implicitHeight + 24)
    leftPadding: 20
    rightPadding: 12
    stateLayerColor: Theme.colors.onSurface

    background: Rectangle {
        color: "transparent"
        Rectangle {
            visible: row.divider
            x: 20
            width: parent.width - 20
            height: 1
            color: Theme.colors.outlineVariant
        }
    }
    contentItem: RowLayout {
        spacing: 12
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2
            AppText {
                objectName: "licenseName"
                Layout.fillWidth: true
                text: row.name
                textStyle: Theme.typography.titleSmall
                weight: Font.DemiBold
                elide: Text.ElideRight
            }
            AppText {
                objectName: "licenseLicence"
                Layout.fillWidth: true
                text: row.licence
                textStyle: Theme.typography.bodySmall
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        AppIcon {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            name: "chevron_right"
            color: Theme.colors.onSurfaceVariant
        }
    }
}
