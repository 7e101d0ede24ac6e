import QtQuick
import Tamrivel

// The focus and break countdown: MM:SS in the countdown style, near-white. Every digit
// of the mono family has one width, so the text keeps its width while it counts.
AppText {
    textStyle: Theme.typography.countdown
    color: Theme.fixed.nearWhite
    lineHeightMode: Text.ProportionalHeight
    lineHeight: 1
}
