// A window's title and icon name as the X server holds them (the properties
// a window manager and a task bar read), through a connection of the test's
// own to the display the tests run on.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace rutmire::window::testing {

// Why the tests of this executable cannot run, or empty when they can.
std::string& noServerReason();

class XcbProperties {
public:
    XcbProperties() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~XcbProperties() { xcb_disconnect(m_connection); }
    XcbProperties(const XcbProperties&) = delete;
    XcbProperties& operator=(const XcbProperties&) = delete;

    bool connected() const { return xcb_connection_has_error(m_connection) == 0; }

    // The UTF-8 property `name` (_NET_WM_NAME, _NET_WM_ICON_NAME) of the
    // window; nullopt when it is not set.
    std::optional<std::string> utf8Property(uint32_t window, const char* name)
    {
        const xcb_atom_t property = atom(name);
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        const xcb_get_property_cookie_t cookie = xcb_get_property(m_connection, 0, window, property, utf8, 0, 4096);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || reply->type != utf8)
            return std::nullopt;
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(bytes, static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    }

private:
    xcb_atom_t atom(const char* name)
    {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    xcb_connection_t* m_connection;
};

} // namespace rutmire::window::testing
