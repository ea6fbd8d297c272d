/*
 * Gives a window a title bar with no text. It clears the Qt title. Then, only where an X11
 * connection exists, it writes a single space into WM_NAME and an empty UTF8_STRING into
 * _NET_WM_NAME on the native window, and flushes. Atom resolves the name atoms that have no
 * predefined constant.
 */
#include "app/window_title.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <string_view>

namespace app {

namespace {

// Interns the name and creates the atom if it is absent; returns XCB_ATOM_NONE when no reply
// comes, and frees the reply, which xcb leaves to the caller.
xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

void LeaveTitleEmpty(QWidget& window) {
    window.setWindowTitle(QString());
    // Other platforms may offer the X11 interface too (offscreen does), without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return;
    // winId() creates the native window if it does not exist yet.
    const auto id = static_cast<xcb_window_t>(window.winId());
    constexpr char kBlankName[] = " ";
    // One byte, the space, without the terminating NUL.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof kBlankName - 1, kBlankName);
    const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8String = Atom(connection, "UTF8_STRING");
    if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmName, utf8String, 8, 0,
                            nullptr);
    }
    // Sends the requests now, without waiting for Qt's next flush.
    xcb_flush(connection);
}

}  // namespace app
