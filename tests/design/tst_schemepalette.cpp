#include "design/DesignEnvironment.h"
#include "design/SchemePalette.h"
#include "support/SchemePalette.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace mv;

Q_DECLARE_METATYPE(std::optional<mv::ColorScheme>)

namespace {

ColorScheme applicationScheme()
{
    return DesignEnvironment::colorSchemeFromPalette(QApplication::palette());
}

} // namespace

class SchemePaletteTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QApplication::setPalette(paletteFor(ColorScheme::light)); }

    void followingTheDesktop_data()
    {
        QTest::addColumn<ColorScheme>("own");
        QTest::newRow("light palette") << ColorScheme::light;
        QTest::newRow("dark palette") << ColorScheme::dark;
    }

    // The desktop's scheme reaches the application palette, and through it every environment
    // that follows the desktop and Qt's own widgets, both ways; the palette of the same scheme is
    // left as it is, and the application's own palette comes back exactly once the desktop goes
    // back to it, stops saying, or the follower ends.
    void followingTheDesktop()
    {
        QFETCH(ColorScheme, own);
        const ColorScheme other = own == ColorScheme::light ? ColorScheme::dark : ColorScheme::light;
        const QPalette ownPalette = paletteFor(own);
        QApplication::setPalette(ownPalette);
        DesignEnvironment environment;
        environment.followDesktop();
        QCOMPARE(environment.colorScheme(), own);
        // Reads the palette once, as the quick-look panel's does; it is not told of new ones.
        DesignEnvironment readOnce;
        readOnce.readFromDesktop();
        QSignalSpy changes(&environment, &DesignEnvironment::changed);
        QWidget window;
        auto* field = new QLineEdit(&window);
        window.show();

        {
            ApplicationSchemePalette follower;
            follower.follow(own);
            QVERIFY(!follower.isStandingIn());
            QCOMPARE(QApplication::palette(), ownPalette);
            QVERIFY(changes.isEmpty());

            follower.follow(other);
            QVERIFY(follower.isStandingIn());
            QCOMPARE(applicationScheme(), other);
            QCOMPARE(environment.colorScheme(), other);
            QCOMPARE(changes.size(), 1);
            // Widgets hear of it on the next pass of the event loop.
            QTRY_COMPARE(DesignEnvironment::colorSchemeFromPalette(field->palette()), other);
            QCOMPARE(readOnce.colorScheme(), own);
            // Every role is of the scheme: no light tooltip or button left in a dark palette.
            const QPalette palette = QApplication::palette();
            for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button,
                                                   QPalette::ToolTipBase, QPalette::AlternateBase}) {
                QCOMPARE((palette.color(role).lightness() < 128), other == ColorScheme::dark);
                QCOMPARE((palette.color(QPalette::Disabled, role).lightness() < 128), other == ColorScheme::dark);
            }
            for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                                   QPalette::ToolTipText})
                QCOMPARE((palette.color(role).lightness() > 128), other == ColorScheme::dark);

            follower.follow(other);
            QCOMPARE(changes.size(), 1);

            follower.follow(own);
            QVERIFY(!follower.isStandingIn());
            QCOMPARE(QApplication::palette(), ownPalette);
            QCOMPARE(environment.colorScheme(), own);
            QCOMPARE(changes.size(), 2);

            follower.follow(other);
            QCOMPARE(environment.colorScheme(), other);
            follower.follow(std::nullopt);
            QCOMPARE(QApplication::palette(), ownPalette);
            QCOMPARE(environment.colorScheme(), own);

            follower.follow(other);
            QCOMPARE(environment.colorScheme(), other);
        }
        // The follower is gone: the application's own palette is back.
        QCOMPARE(QApplication::palette(), ownPalette);
        QCOMPARE(environment.colorScheme(), own);
    }

    // An environment that follows the desktop takes a new palette's scheme however it came
    // (a platform theme that follows the desktop itself sets one).
    void aNewApplicationPaletteIsFollowed()
    {
        DesignEnvironment environment;
        environment.followDesktop();
        environment.followDesktop(); // once is enough; twice changes nothing
        QSignalSpy changes(&environment, &DesignEnvironment::changed);
        QApplication::setPalette(paletteFor(ColorScheme::dark));
        QVERIFY(environment.isDark());
        QCOMPARE(changes.size(), 1);
        QApplication::setPalette(paletteFor(ColorScheme::light));
        QVERIFY(!environment.isDark());
        QCOMPARE(changes.size(), 2);
    }
};

QTEST_MAIN(SchemePaletteTest)
#include "tst_schemepalette.moc"
