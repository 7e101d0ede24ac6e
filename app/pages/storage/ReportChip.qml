import QtQuick
import Tamrivel

// A figure of the report card in a pill of white at 50 %.
Item {
    id: chip
    property string text

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.fixed.paperWhite
        opacity: 0.5
    }
    AppText {
        id: label
        objectName: "chipText"
        anchors.centerIn: parent
        text: chip.text
        textStyle: Theme.typography.reportSmall
        weight: Font.DemiBold
        color: Theme.fixed.reportInk
    }
}
