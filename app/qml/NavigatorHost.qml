import QtQuick
import Tamrivel

// Where the navigator shows its pages, sheets and dialogs. Content declared inside it
// (the app shell) is the bottom page.
Item {
    id: host
    Component.onCompleted: Navigator.attach(host)
    Component.onDestruction: Navigator.detach(host)
}
