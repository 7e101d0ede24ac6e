import QtQuick
import Tamrivel

// The root view: the theme's background under the navigator's host, whose bottom
// page is the onboarding gate, and the app's snack bar above everything.
Rectangle {
    id: root
    objectName: "appRoot"
    color: Theme.colors.surface

    Behavior on color { ColorAnimation { duration: 200 } }

    NavigatorHost {
        anchors.fill: parent
        OnboardingGate {
            anchors.fill: parent
        }
    }

    NoticeBar {}
}
