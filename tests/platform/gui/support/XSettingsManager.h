#pragma once

// Header only: just the tests that include it link xcb.

#include "platform/gui/support/XSettingsWriter.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>

// An XSETTINGS manager as xfsettingsd is one: a client of its own that owns the selection of the
// screen with a window that carries the settings.
class SettingsManager {
public:
    SettingsManager()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        m_selection = atom("_XSETTINGS_S" + QByteArray::number(screenNumber));
        m_settings = atom("_XSETTINGS_SETTINGS");
    }
    ~SettingsManager() { xcb_disconnect(m_connection); }
    SettingsManager(const SettingsManager&) = delete;
    SettingsManager& operator=(const SettingsManager&) = delete;

    bool isConnected() const { return !xcb_connection_has_error(m_connection); }

    // A new window with the theme, made the selection's owner.
    void own(const QByteArray& theme)
    {
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        publish(theme);
        xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }
    // Rewrites the settings on the owner's window, as a manager does when the user picks a theme.
    void publish(const QByteArray& theme)
    {
        const QByteArray data = SettingsWriter(QSysInfo::LittleEndian)
                                    .string("Net/IconThemeName", "Tango")
                                    .string("Net/ThemeName", theme)
                                    .data();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_settings, m_settings, 8,
                            uint32_t(data.size()), data.constData());
        xcb_flush(m_connection);
    }
    void destroyWindow()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const QByteArray& name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_settings = XCB_ATOM_NONE;
};
