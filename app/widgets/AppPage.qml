import QtQuick
import Tamrivel

// The root of a tab page or a full-window page: it draws the theme's surface behind
// everything it holds, so the page looks the same alone as inside the shell.
Rectangle {
    color: Theme.colors.surface
}
