import QtQuick
import Tamrivel

// A tab whose page comes later: its title and nothing else.
Item {
    id: page
    objectName: "emptyTabPage"
    property int tabIndex: 0

    readonly property var titles: [
        [ "Timer", "计时" ], [ "Garden", "花园" ], [ "Storage", "统计" ], [ "Profile", "我的" ]
    ]

    Text {
        objectName: "emptyTabTitle"
        x: 32
        y: 32
        text: L10n.t(page.titles[page.tabIndex][0], page.titles[page.tabIndex][1])
        font: Theme.typography.headlineMedium.font
        color: Theme.colors.onSurface
        textFormat: Text.PlainText
    }
}
