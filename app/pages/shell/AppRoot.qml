import QtQuick
import Tamrivel

// The root view: the themed root (the surface, the controls' colours) under the
// navigator's host, whose bottom page is the onboarding gate, and the app's snack bar
// above everything.
ThemedRoot {
    id: root
    objectName: "appRoot"

    Behavior on color { ColorAnimation { duration: 200 } }

    NavigatorHost {
        anchors.fill: parent
        OnboardingGate {
            anchors.fill: parent
        }
    }

    NoticeBar {}
}
