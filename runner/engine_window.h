#pragma once

// The main window: a Qt Quick view that the app fills. It is created hidden at its
// place and size; the frame carries the desktop's light or dark variant for the window
// manager to draw (_GTK_THEME_VARIANT on X11).

#include <QQuickView>
#include <optional>

#include "host_api/host.h"

class QScreen;

namespace tamrivel::runner {

class EngineWindow : public QQuickView {
    Q_OBJECT
public:
    EngineWindow();

    // Creates the native window, hidden, with the title, at `geometry` (logical pixels)
    // on `screen`. False when no native window or no engine could be made.
    bool createHidden(const QString& title, const QRect& geometry, QScreen* screen);

    // Until this is called the frame carries no variant (the window manager's default).
    void setFrameBrightness(host::Brightness brightness);

protected:
    bool event(QEvent* event) override;

private:
    void applyFrameBrightness();

    std::optional<host::Brightness> m_brightness;
};

// Sets _GTK_THEME_VARIANT ("dark" or "light", UTF8_STRING) on an X11 window. Does
// nothing when the application does not run on xcb.
void setGtkThemeVariant(WId window, host::Brightness brightness);

}  // namespace tamrivel::runner
