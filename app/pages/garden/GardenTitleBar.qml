import QtQuick
import Tamrivel

// The bar at the top of the garden area's pages: a back arrow, the centred bold title
// and, at the right, what the page puts in it. `tinted` puts it on the inverse primary
// colour with the title in the primary colour (the flower pages).
Rectangle {
    id: bar
    property string title
    property bool tinted: false
    property alias backButton: back
    default property alias trailing: trailingRow.data
    readonly property color contentColor: tinted ? Theme.colors.primary : Theme.colors.onSurface
    signal backClicked()

    implicitHeight: 56
    color: tinted ? Theme.colors.inversePrimary : Theme.colors.surface

    IconButton {
        id: back
        objectName: "titleBarBack"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "arrow_back"
        iconColor: bar.contentColor
        toolTip: L10n.t("Back", "返回")
        onClicked: bar.backClicked()
    }

    AppText {
        objectName: "titleBarTitle"
        readonly property real side: Math.max(back.width + 8, trailingRow.width + 8) + 8
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 2 * side)
        horizontalAlignment: Text.AlignHCenter
        text: bar.title
        elide: Text.ElideRight
        maximumLineCount: 1
        textStyle: Theme.typography.titleLarge
        weight: Font.Bold
        color: bar.contentColor
    }

    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
