import QtQuick
import Tamrivel

// Text in one of the theme's styles (Theme.typography.<role>), as plain text: user
// input is never read as markup. `weight` and `family` change the style's weight and
// family where a control asks for them.
Text {
    property QtObject textStyle: Theme.typography.bodyMedium
    property int weight: textStyle.weight
    property string family: textStyle.family

    color: Theme.colors.onSurface
    textFormat: Text.PlainText
    font.family: family
    font.pixelSize: textStyle.size
    font.weight: weight
    font.letterSpacing: textStyle.letterSpacing
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.FixedHeight
}
