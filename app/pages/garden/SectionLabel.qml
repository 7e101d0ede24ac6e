import QtQuick
import Tamrivel

// A form's section title.
AppText {
    textStyle: Theme.typography.titleSmall
    weight: Font.Bold
    color: Theme.colors.onSurface
}
