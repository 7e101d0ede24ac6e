import QtQuick
import Tamrivel

// The full-window page on which one focus session runs. Its opener makes the state
// (with the session's parameters); the view shows the running session.
Item {
    id: page
    objectName: "focusSessionPage"
    required property FocusSessionPageState viewState
    readonly property RunningFocusSession session: viewState.session

    FocusSessionView {
        anchors.fill: parent
        running: page.session.running
        completed: page.session.completed
        soundsOff: page.session.soundsOff
        awaitingBreak: page.session.awaitingBreak
        pauseCountdownVisible: page.session.pauseCountdownVisible
        display: page.session.display
        pauseRemainingDisplay: page.session.pauseRemainingDisplay
        mascotSource: page.viewState.mascotSource
        onPauseResume: page.viewState.pauseOrResume()
        onStartBreak: page.viewState.startBreak()
        onExitRequested: page.viewState.exitSession()
        onSoundSettings: page.viewState.openSoundSettings()
    }

    Component.onCompleted: {
        viewState.open()
        Qt.callLater(viewState.firstFrameShown)
    }
}
