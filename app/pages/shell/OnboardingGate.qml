import QtQuick
import Tamrivel

// Shows the first-run page until onboarding is completed (a reopened session skips
// it), then the app shell.
Item {
    id: gate
    objectName: "onboardingGate"

    OnboardingGateState { id: gateState }

    Loader {
        id: content
        objectName: gateState.showOnboarding ? "onboardingContent" : "shellContent"
        anchors.fill: parent
        source: gateState.showOnboarding ? gateState.onboardingSource : ""
        sourceComponent: gateState.showOnboarding ? undefined : shellComponent
    }

    Component {
        id: shellComponent
        AppShell {}
    }
}
