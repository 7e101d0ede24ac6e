import QtQuick
import Tamrivel

// Shows the first-run page until onboarding is completed (a reopened session skips
// it), then the app shell.
Item {
    id: gate
    objectName: "onboardingGate"

    OnboardingGateState { id: gateState }

    // One binding picks the page: a Loader given both a source and a component can
    // apply them in either order, and clearing one then empties it.
    Loader {
        id: content
        objectName: gateState.showOnboarding ? "onboardingContent" : "shellContent"
        anchors.fill: parent
        sourceComponent: gateState.showOnboarding ? onboardingComponent : shellComponent
    }

    Component {
        id: onboardingComponent
        OnboardingPage {}
    }

    Component {
        id: shellComponent
        AppShell {}
    }
}
