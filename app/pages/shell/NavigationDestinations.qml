pragma Singleton
import QtQuick

// The four destinations of the shell, in index order: icon and title in both languages.
QtObject {
    readonly property var all: [
        { icon: "timer", en: "Timer", zh: "计时" },
        { icon: "flower", en: "Garden", zh: "花园" },
        { icon: "storage", en: "Storage", zh: "统计" },
        { icon: "person", en: "Profile", zh: "我的" }
    ]
}
