// The frosted glass of the whole desktop that every fence panel paints its rectangle of: frosted
// from the wallpaper pixmap the test names on the root window of its own X server, as wallpaper
// setters do; made once and shared while nothing it depends on changes, made anew when the colour
// scheme, the pixel ratio or the wallpaper does; and none at all where no wallpaper pixmap is
// named, rather than glass frosted from some picture the desktop does not show.

#include "desktop/panels/FrostedDesktop.h"

#include "design/FrostedGlass.h"
#include "support/X11DesktopClient.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

using namespace mv;

namespace {

const QRect desktop(0, 0, 640, 400);
const QColor wash(255, 255, 255, 70);
constexpr int radius = 28;
constexpr int followTimeout = 8000;

QImage frostedWith(ColorScheme scheme, qreal ratio = 1.0)
{
    return frostedDesktopImage(desktop, ratio, scheme, radius, wash);
}

// A wallpaper with something to blur: a diagonal of two colours.
QImage wallpaperOf(QSize size, QColor first, QColor second)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(first);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(second);
    painter.drawPolygon(QPolygon({QPoint(0, size.height()), QPoint(size.width(), 0), QPoint(size.width(), size.height())}));
    return image;
}

} // namespace

class FrostedDesktopTest final : public QObject {
    Q_OBJECT

private:
    X11DesktopClient m_desktop;
    QImage m_wallpaper;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_desktop.isConnected());
        m_wallpaper = wallpaperOf(m_desktop.screenSize(), QColor(40, 90, 170), QColor(230, 160, 60));
    }

    void init()
    {
        m_desktop.setWallpaper(m_wallpaper);
        // The wallpaper source hears of the change through the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!frostedWith(ColorScheme::light).isNull(), followTimeout);
    }

    void theGlassIsTheFrostedWallpaperOfTheWholeDesktop()
    {
        const QImage frosted = frostedWith(ColorScheme::light);
        // Kept at the size the blur leaves it, a fifth of the desktop's for this radius: the
        // panels draw it scaled up.
        const QImage expected = reducedFrostedGlassImage(m_wallpaper.copy(desktop), radius, wash);
        QCOMPARE(frosted.size(), desktop.size() / 5);
        QCOMPARE(frosted, expected);
    }

    // Every panel asking for the same glass gets the one image, not a copy of its own.
    void panelsShareOneImage()
    {
        const QImage first = frostedWith(ColorScheme::dark);
        const QImage second = frostedWith(ColorScheme::dark);
        QVERIFY(!first.isNull());
        QCOMPARE(second.cacheKey(), first.cacheKey());
        QCOMPARE(second.constBits(), first.constBits());
    }

    void aChangeOfWhatTheGlassDependsOnMakesItAnew_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("the other colour scheme") << int(ColorScheme::dark) << 1.0;
        QTest::newRow("another pixel ratio") << int(ColorScheme::light) << 2.0;
    }

    void aChangeOfWhatTheGlassDependsOnMakesItAnew()
    {
        QFETCH(int, scheme);
        QFETCH(qreal, ratio);
        const QImage before = frostedWith(ColorScheme::light);
        const QImage after = frostedWith(ColorScheme(scheme), ratio);
        QVERIFY(!after.isNull());
        QVERIFY(after.cacheKey() != before.cacheKey());
        // And going back finds the first again, unchanged.
        QCOMPARE(frostedWith(ColorScheme::light).cacheKey(), before.cacheKey());
    }

    void aNewWallpaperMakesItAnew()
    {
        const QImage before = frostedWith(ColorScheme::light);
        const QImage next = wallpaperOf(m_desktop.screenSize(), QColor(20, 150, 80), QColor(230, 120, 150));
        m_desktop.setWallpaper(next);
        const QImage expected = reducedFrostedGlassImage(next.copy(desktop), radius, wash);
        QTRY_COMPARE_WITH_TIMEOUT(frostedWith(ColorScheme::light), expected, followTimeout);
        QVERIFY(frostedWith(ColorScheme::light).cacheKey() != before.cacheKey());
    }

    // No wallpaper pixmap named (a desktop that draws its wallpaper in a window of its own):
    // there is nothing to frost, and no image stands in for it.
    void withoutAWallpaperPixmapThereIsNoGlass()
    {
        m_desktop.setPlainBackground(QColor(200, 40, 30));
        QTRY_VERIFY_WITH_TIMEOUT(frostedWith(ColorScheme::light).isNull(), followTimeout);
        QVERIFY(frostedWith(ColorScheme::dark).isNull());
    }

    void anEmptyDesktopHasNoGlass()
    {
        QVERIFY(frostedDesktopImage(QRect(), 1.0, ColorScheme::light, radius, wash).isNull());
    }
};

MORVANTEEL_X11_TEST_MAIN(FrostedDesktopTest)

#include "tst_frosteddesktop.moc"
