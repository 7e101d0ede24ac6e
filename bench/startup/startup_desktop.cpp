// What the start-up benchmark needs of a desktop under Xvfb, which has none:
//   startup_desktop tray         owns the system-tray selection until killed, so that
//                                the app's close button hides the window to the tray;
//   startup_desktop close WINID  sends the window manager's close request to a window.
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

int holdTray(xcb_connection_t* connection, int screenNumber) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, it.data->root_visual, 0, nullptr);
    xcb_set_selection_owner(connection, window, atom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber)),
                            XCB_CURRENT_TIME);
    xcb_flush(connection);
    std::puts("ready");
    std::fflush(stdout);
    pause();  // until the benchmark kills it
    return 0;
}

int sendClose(xcb_connection_t* connection, const char* winId) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(std::strtoul(winId, nullptr, 10));
    event.type = atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_desktop: no X display\n");
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "tray") == 0) return holdTray(connection, screenNumber);
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) return sendClose(connection, argv[2]);
    std::fprintf(stderr, "usage: startup_desktop tray | close WINID\n");
    return 2;
}
