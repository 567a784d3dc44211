#include "platform/gui/DesktopColorScheme.h"
#include "platform/gui/support/PrivateSessionBus.h"
#include "platform/gui/support/StandInPortal.h"
#include "platform/gui/support/XSettingsManager.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>

using namespace mv::platform;
using namespace Qt::StringLiterals;
using Preference = DesktopColorScheme::Preference;
using Source = DesktopColorScheme::Source;

namespace {

QString busAddress;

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
    if (!session.startOrSaySkipped())
        return XvfbSession::skipExitCode;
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
