#include "runner/engine_window.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QQmlEngine>
#include <QScreen>
#include <cstring>
#include <xcb/xcb.h>

namespace tamrivel::runner {

namespace {
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}
}  // namespace

void setGtkThemeVariant(WId window, host::Brightness brightness) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || window == 0) return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t property = internAtom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t type = internAtom(connection, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE) return;
    const char* value = brightness == host::Brightness::Dark ? "dark" : "light";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window), property,
                        type, 8, static_cast<uint32_t>(std::strlen(value)), value);
    xcb_flush(connection);
}

EngineWindow::EngineWindow() { setResizeMode(QQuickView::SizeRootObjectToView); }

bool EngineWindow::createHidden(const QString& title, const QRect& geometry, QScreen* screen) {
    if (screen) setScreen(screen);
    setTitle(title);
    setGeometry(geometry);
    create();
    return handle() != nullptr && engine() != nullptr;
}

void EngineWindow::setFrameBrightness(host::Brightness brightness) {
    m_brightness = brightness;
    applyFrameBrightness();
}

void EngineWindow::applyFrameBrightness() {
    if (handle() && m_brightness) setGtkThemeVariant(winId(), *m_brightness);
}

bool EngineWindow::event(QEvent* event) {
    const bool result = QQuickView::event(event);
    // A closed window loses its native window; the next one needs the variant again.
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated)
        applyFrameBrightness();
    return result;
}

}  // namespace tamrivel::runner
