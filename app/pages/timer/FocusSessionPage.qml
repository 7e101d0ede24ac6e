import QtQuick
import Tamrivel

// The full-window page on which one focus session runs. The navigator sets the
// properties; the state class builds the session from them.
Item {
    id: page
    objectName: "focusSessionPage"
    property int workMinutes: 25
    property int shortBreakMinutes: 5
    property int longBreakMinutes: 15
    property int longBreakAfter: 4
    property bool autoBreak: false
    property string gardenId: ""
    property string flowerId: ""
    property real startedAtMs: -1
    property int pausedSeconds: 0
    property real pausedAtMs: -1

    FocusSessionPageState {
        id: session
        objectName: "focusSessionState"
        workMinutes: page.workMinutes
        shortBreakMinutes: page.shortBreakMinutes
        longBreakMinutes: page.longBreakMinutes
        longBreakAfter: page.longBreakAfter
        autoBreak: page.autoBreak
        gardenId: page.gardenId
        flowerId: page.flowerId
        startedAtMs: page.startedAtMs
        pausedSeconds: page.pausedSeconds
        pausedAtMs: page.pausedAtMs
    }

    FocusSessionView {
        anchors.fill: parent
        running: session.running
        completed: session.completed
        soundsOff: session.soundsOff
        awaitingBreak: session.awaitingBreak
        pauseCountdownVisible: session.pauseCountdownVisible
        display: session.display
        pauseRemainingDisplay: session.pauseRemainingDisplay
        mascotSource: session.mascotSource
        digitsDimmed: session.digitsDimmed
        onPauseResume: session.pauseOrResume()
        onStartBreak: session.startBreak()
        onExitRequested: session.exitSession()
        onSoundSettings: session.openSoundSettings()
    }

    Component.onCompleted: Qt.callLater(session.firstFrameShown)
}
