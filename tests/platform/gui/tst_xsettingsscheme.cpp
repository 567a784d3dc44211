#include "platform/gui/DesktopColorScheme.h"
#include "platform/gui/support/PrivateSessionBus.h"
#include "platform/gui/support/StandInPortal.h"
#include "platform/gui/support/XSettingsWriter.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace mv::platform;
using namespace Qt::StringLiterals;
using Preference = DesktopColorScheme::Preference;
using Source = DesktopColorScheme::Source;

namespace {

QString busAddress;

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

} // namespace

class XSettingsSchemeTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The theme of a manager already running is read at once; a rewrite of its settings, its
    // end, and a new manager are each followed.
    void theManagersThemeIsFollowed()
    {
        const QDBusConnection noBus(u"none"_s);
        auto manager = std::make_unique<SettingsManager>();
        QVERIFY(manager->isConnected());
        manager->own("Adwaita-dark");
        DesktopColorScheme scheme(noBus);
        QCOMPARE(scheme.preference(), Preference::dark);
        QCOMPARE(scheme.source(), Source::xsettings);

        manager->publish("Adwaita");
        QTRY_COMPARE(scheme.preference(), Preference::light);
        manager->publish("Greybird-dark");
        QTRY_COMPARE(scheme.preference(), Preference::dark);

        // The manager's window goes: nothing says anything now.
        manager->destroyWindow();
        QTRY_COMPARE(scheme.preference(), Preference::none);
        // Another one starts.
        manager->own("Arc");
        QTRY_COMPARE(scheme.preference(), Preference::light);
        manager->publish("Arc-Dark");
        QTRY_COMPARE(scheme.preference(), Preference::dark);
        // The manager's program ends without tidying up.
        manager.reset();
        QTRY_COMPARE(scheme.preference(), Preference::none);

        // A manager that starts after the program.
        SettingsManager later;
        later.own("Adwaita-dark");
        QTRY_COMPARE(scheme.preference(), Preference::dark);
        later.destroyWindow();
        QTRY_COMPARE(scheme.preference(), Preference::none);
    }

    // A portal's choice goes before the theme's; a portal without a preference, as on Xfce,
    // leaves the choice to the theme.
    void thePortalGoesFirst()
    {
        if (busAddress.isEmpty())
            QSKIP("no private session bus");
        SettingsManager manager;
        QVERIFY(manager.isConnected());
        manager.own("Adwaita-dark");
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, u"program"_s);
        StandInPortal portal(busAddress, StandInPortal::Version::withReadOne);
        portal.setColorScheme(0);
        QCOMPARE(portal.start(), QString());
        {
            DesktopColorScheme scheme(bus);
            QCOMPARE(scheme.preference(), Preference::dark);
            QCOMPARE(scheme.source(), Source::xsettings);
            portal.changeColorScheme(2);
            QTRY_COMPARE(scheme.preference(), Preference::light);
            QCOMPARE(scheme.source(), Source::portal);
            QCOMPARE(scheme.xsettingsPreference(), Preference::dark);
            portal.changeColorScheme(0);
            QTRY_COMPARE(scheme.preference(), Preference::dark);
            manager.publish("Adwaita");
            QTRY_COMPARE(scheme.preference(), Preference::light);
            QCOMPARE(scheme.source(), Source::xsettings);
        }
        manager.destroyWindow();
        QDBusConnection::disconnectFromBus(bus.name());
    }
};

int main(int argc, char** argv)
{
    XvfbSession session;
    if (const QString failure = session.start(); !failure.isEmpty()) {
        std::printf("skipped: %s\n", failure.toLocal8Bit().constData());
        std::fflush(stdout);
        return XvfbSession::skipExitCode;
    }
    PrivateSessionBus bus;
    if (const QString failure = bus.start(); failure.isEmpty())
        busAddress = bus.address();
    else
        std::printf("no private session bus: %s\n", failure.toLocal8Bit().constData());
    QApplication app(argc, argv);
    XSettingsSchemeTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xsettingsscheme.moc"
