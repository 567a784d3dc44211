#include "platform/gui/DesktopColorScheme.h"
#include "platform/gui/XSettingsData.h"
#include "platform/gui/support/PrivateSessionBus.h"
#include "platform/gui/support/StandInPortal.h"
#include "platform/gui/support/XSettingsWriter.h"

#include <QDBusVariant>
#include <QApplication>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <cstdio>

using namespace mv::platform;
using namespace Qt::StringLiterals;
using Preference = DesktopColorScheme::Preference;
using Source = DesktopColorScheme::Source;

namespace {


} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(StandInPortal::Version)

class DesktopColorSchemeTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 1 prefers dark, 2 light; 0 and values the portal does not define say nothing, and so does
    // a value of a type the portal does not send, whatever it reads like.
    void portalValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Preference>("preference");
        QTest::newRow("1") << QVariant(1u) << Preference::dark;
        QTest::newRow("2") << QVariant(2u) << Preference::light;
        QTest::newRow("0") << QVariant(0u) << Preference::none;
        QTest::newRow("3") << QVariant(3u) << Preference::none;
        QTest::newRow("signed 1") << QVariant(1) << Preference::dark;
        QTest::newRow("wrapped once") << QVariant::fromValue(QDBusVariant(1u)) << Preference::dark;
        QTest::newRow("wrapped twice (Read)")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(2u)))) << Preference::light;
        QTest::newRow("text \"1\"") << QVariant(u"1"_s) << Preference::none;
        QTest::newRow("true") << QVariant(true) << Preference::none;
        QTest::newRow("nothing") << QVariant() << Preference::none;
    }
    void portalValues()
    {
        QFETCH(QVariant, value);
        QFETCH(Preference, preference);
        QCOMPARE(DesktopColorScheme::preferenceFromPortalValue(value), preference);
    }

    // A GTK theme is dark when a word of its name is "dark", or it names its dark variant.
    void themeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Preference>("preference");
        QTest::newRow("Adwaita") << u"Adwaita"_s << Preference::light;
        QTest::newRow("Adwaita-dark") << u"Adwaita-dark"_s << Preference::dark;
        QTest::newRow("Arc-Dark") << u"Arc-Dark"_s << Preference::dark;
        QTest::newRow("Greybird-dark") << u"Greybird-dark"_s << Preference::dark;
        QTest::newRow("Mint-Y-Dark-Aqua") << u"Mint-Y-Dark-Aqua"_s << Preference::dark;
        QTest::newRow("Materia_dark_compact") << u"Materia_dark_compact"_s << Preference::dark;
        QTest::newRow("Adwaita:dark") << u"Adwaita:dark"_s << Preference::dark;
        QTest::newRow("Adwaita:light") << u"Adwaita:light"_s << Preference::light;
        QTest::newRow("Arc-Darker") << u"Arc-Darker"_s << Preference::light;
        QTest::newRow("Darkroom") << u"Darkroom"_s << Preference::light;
        QTest::newRow("Xfce-dusk") << u"Xfce-dusk"_s << Preference::light;
        QTest::newRow("empty") << QString() << Preference::none;
    }
    void themeNames()
    {
        QFETCH(QString, name);
        QFETCH(Preference, preference);
        QCOMPARE(DesktopColorScheme::preferenceFromThemeName(name), preference);
    }

    // The theme name is found among settings of every type, in either byte order; data that
    // ends inside a record, or claims more records than it holds, gives nothing and reads
    // nothing beyond its end.
    void xsettingsData_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<std::optional<QString>>("theme");
        for (const auto order : {QSysInfo::LittleEndian, QSysInfo::BigEndian}) {
            const char* tag = order == QSysInfo::BigEndian ? "big-endian" : "little-endian";
            const auto full = [order] {
                return SettingsWriter(order)
                    .integer("Net/DoubleClickTime", 400)
                    .color("Gtk/Color")
                    .string("Net/IconThemeName", "Tango")
                    .string("Net/ThemeName", "Adwaita-dark")
                    .string("Gtk/FontName", "Noto Sans 10");
            };
            QTest::addRow("%s: among others", tag) << full().data() << std::optional(u"Adwaita-dark"_s);
            QTest::addRow("%s: name of four bytes", tag)
                << SettingsWriter(order).string("Net/ThemeName", "Arc!").data() << std::optional(u"Arc!"_s);
            QTest::addRow("%s: absent", tag)
                << SettingsWriter(order).string("Net/IconThemeName", "Adwaita").data() << std::optional<QString>();
            QTest::addRow("%s: a longer name only", tag)
                << SettingsWriter(order).string("Net/ThemeNameX", "Adwaita-dark").data() << std::optional<QString>();
            const QByteArray whole = full().data();
            QTest::addRow("%s: cut inside the value", tag) << whole.left(whole.indexOf("Adwaita-dark") + 4)
                                                           << std::optional<QString>();
            QTest::addRow("%s: more records claimed", tag)
                << SettingsWriter(order).string("Gtk/FontName", "Sans").data(40) << std::optional<QString>();
        }
        QByteArray huge = SettingsWriter(QSysInfo::LittleEndian).string("Net/ThemeName", "Adwaita").data();
        // The value's length, past the end of the data.
        qToLittleEndian<uint32_t>(0xfffffff0u, huge.data() + huge.indexOf("Adwaita") - 4);
        QTest::newRow("value length past the end") << huge << std::optional<QString>();
        QByteArray unknownType = SettingsWriter(QSysInfo::LittleEndian).integer("A", 1).data();
        unknownType[12] = 9;
        QTest::newRow("unknown type") << unknownType << std::optional<QString>();
        QTest::newRow("bad byte order") << QByteArray("\x05\0\0\0", 4) << std::optional<QString>();
        QTest::newRow("empty") << QByteArray() << std::optional<QString>();
    }
    void xsettingsData()
    {
        QFETCH(QByteArray, data);
        QFETCH(std::optional<QString>, theme);
        // A copy of exactly the data's size, so reading past it is seen by the address sanitizer.
        const std::unique_ptr<char[]> exact(new char[std::max<qsizetype>(1, data.size())]);
        std::copy(data.cbegin(), data.cend(), exact.get());
        QCOMPARE(xsettingsString(QByteArrayView(exact.get(), data.size()), "Net/ThemeName"), theme);
    }

    void portalIsFollowed_data()
    {
        QTest::addColumn<StandInPortal::Version>("version");
        QTest::addColumn<bool>("runningBefore");
        QTest::newRow("ReadOne, running before") << StandInPortal::Version::withReadOne << true;
        QTest::newRow("ReadOne, starting after") << StandInPortal::Version::withReadOne << false;
        QTest::newRow("Read only, running before") << StandInPortal::Version::readOnly << true;
        QTest::newRow("Read only, starting after") << StandInPortal::Version::readOnly << false;
    }

    // The portal's choice is read at once when the portal runs, or as soon as it starts, and
    // then followed both ways through its signal; "no preference" and a portal that ends give
    // the choice up, a portal that starts again is asked again. Older portals have only Read.
    void portalIsFollowed()
    {
        QFETCH(StandInPortal::Version, version);
        QFETCH(bool, runningBefore);
        QDBusConnection bus = QDBusConnection::connectToBus(sessionBusAddress(), u"program"_s);
        const auto disconnect = qScopeGuard([&bus] { QDBusConnection::disconnectFromBus(bus.name()); });
        QVERIFY(bus.isConnected());
        StandInPortal portal(sessionBusAddress(), version);
        portal.setColorScheme(1);
        if (runningBefore)
            QCOMPARE(portal.start(), QString());

        DesktopColorScheme scheme(bus);
        QSignalSpy changes(&scheme, &DesktopColorScheme::preferenceChanged);
        if (runningBefore) {
            // Read before the first window shows, not on a later pass of the event loop.
            QCOMPARE(scheme.preference(), Preference::dark);
        } else {
            QCOMPARE(scheme.preference(), Preference::none);
            QCOMPARE(portal.start(), QString());
            QTRY_COMPARE(scheme.preference(), Preference::dark);
            QCOMPARE(changes.size(), 1);
        }
        QCOMPARE(scheme.source(), Source::portal);

        portal.changeColorScheme(2);
        QTRY_COMPARE(scheme.preference(), Preference::light);
        portal.changeColorScheme(1);
        QTRY_COMPARE(scheme.preference(), Preference::dark);
        // Other settings change without touching the scheme.
        portal.announceOther(u"org.freedesktop.appearance"_s, u"accent-color"_s, 2);
        portal.announceOther(u"org.gnome.desktop.interface"_s, u"color-scheme"_s, 2);
        portal.changeColorScheme(0);
        QTRY_COMPARE(scheme.preference(), Preference::none);
        QCOMPARE(scheme.source(), Source::none);
        QCOMPARE(changes.last().at(0).value<Preference>(), Preference::none);

        portal.changeColorScheme(2);
        QTRY_COMPARE(scheme.preference(), Preference::light);
        portal.stop();
        QTRY_COMPARE(scheme.preference(), Preference::none);
        portal.setColorScheme(1);
        QCOMPARE(portal.start(), QString());
        QTRY_COMPARE(scheme.preference(), Preference::dark);
    }

    // Without a bus, and with a bus but no portal, there is no preference and nothing waits.
    void noPortalNoPreference()
    {
        DesktopColorScheme unconnected(QDBusConnection(u"none"_s));
        QCOMPARE(unconnected.preference(), Preference::none);

        QDBusConnection bus = QDBusConnection::connectToBus(sessionBusAddress(), u"alone"_s);
        const auto disconnect = qScopeGuard([&bus] { QDBusConnection::disconnectFromBus(bus.name()); });
        DesktopColorScheme alone(bus);
        QSignalSpy changes(&alone, &DesktopColorScheme::preferenceChanged);
        // The bus answers for the missing name; nothing changes.
        QTest::qWait(200);
        QCOMPARE(alone.preference(), Preference::none);
        QCOMPARE(alone.source(), Source::none);
        QVERIFY(changes.isEmpty());
    }
};

MORVANTEEL_PRIVATE_BUS_TEST_MAIN(DesktopColorSchemeTest)

#include "tst_desktopcolorscheme.moc"
