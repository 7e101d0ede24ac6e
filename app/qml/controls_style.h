#pragma once

namespace tamrivel {

// Qt Quick Controls draw in the Material style, in its dense (desktop) variant; the
// colours and the light or dark theme come from the app's theme through ThemedRoot.
// Call once before the first QML engine loads a control.
void useAppControlsStyle();

}  // namespace tamrivel
