/*
 * Checks the pure frame arithmetic that places fences, with every screen passed in by hand so that
 * no real display is needed. Stored model frames are turned into the frames shown on the given
 * screens, moved between the model's y-up coordinates and Qt's y-down window geometry, and folded
 * back into frames to store. A ModelOrigin is driven through sequences of screen layouts to see
 * where the model's origin lands after each one. A tolerance check tells real moves from sub-pixel
 * noise.
 */
#include "desktop/panels/PanelGeometry.h"

#include <QtTest>

using namespace mv;
using namespace mv::panelgeometry;
using namespace Qt::StringLiterals;

// QTest's data columns and QFETCH need the frame type registered as a metatype.
Q_DECLARE_METATYPE(mv::FenceFrameRect)

namespace {

// One 1440 × 900 screen at the origin whose bottom 25 points are taken by a panel.
const QList<ScreenArea> laptop{{{0, 0, 1440, 900}, {0, 25, 1440, 875}}};
// The laptop and a second screen to its right, 1920 × 1080, bottoms aligned.
const QList<ScreenArea> twoScreens{laptop.first(), {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}};

} // namespace

class PanelGeometryTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no screens given, only the minimum height and the pill shape apply. For a pill, the top
    // edge of the raised frame is kept: 100 + 120 = 220 = 174 + 46.
    void presentedFrames_data()
    {
        QTest::addColumn<FenceFrameRect>("stored");
        QTest::addColumn<bool>("asPill");
        QTest::addColumn<QList<ScreenArea>>("screens");
        QTest::addColumn<FenceFrameRect>("expected");
        const QList<ScreenArea> none;
        QTest::newRow("low frame raised to 120") << FenceFrameRect{100, 100, 300, 80} << false << none << FenceFrameRect{100, 100, 300, 120};
        QTest::newRow("pill keeps the top edge") << FenceFrameRect{100, 100, 300, 80} << true << none << FenceFrameRect{100, 174, 300, 46};
        QTest::newRow("tall pill keeps the top edge") << FenceFrameRect{100, 100, 300, 400} << true << none << FenceFrameRect{100, 454, 300, 46};
        const QList<ScreenArea> bare{{{0, 0, 1440, 875}, {0, 0, 1440, 875}}};
        // An 8-point margin is kept from each edge: 1440 − 2·8 gives the width 1416, and x and y
        // are pushed in to 8.
        QTest::newRow("too wide and off the left") << FenceFrameRect{-50, 0, 2000, 400} << false << bare << FenceFrameRect{8, 8, 1416, 400};
        // The laptop's usable top is 25 + 875 = 900. The frame's top must stay at or below 892, so
        // y = 892 − 400 = 492.
        QTest::newRow("off the top") << FenceFrameRect{200, 800, 300, 400} << false << laptop << FenceFrameRect{200, 492, 300, 400};
        // The usable area starts 25 up, so y is raised to 25 + 8.
        QTest::newRow("below the dock") << FenceFrameRect{200, 0, 300, 300} << false << laptop << FenceFrameRect{200, 33, 300, 300};
        // The second screen's right edge is 1440 + 1920 = 3360, so x = 3360 − 8 − 300 = 3052.
        QTest::newRow("on the second screen") << FenceFrameRect{3200, 100, 300, 300} << false << twoScreens << FenceFrameRect{3052, 100, 300, 300};
        // The midpoint at 5150 lies on no screen, so the first screen's right limit applies: 1440
        // − 8 − 300 = 1132.
        QTest::newRow("midpoint off every screen goes to the first") << FenceFrameRect{5000, 100, 300, 300} << false << twoScreens << FenceFrameRect{1132, 100, 300, 300};
        const QList<ScreenArea> tiny{{{0, 0, 200, 100}, {0, 0, 200, 100}}};
        // Narrower than the least width: the right and top limits win.
        QTest::newRow("screen smaller than the frame") << FenceFrameRect{0, 0, 300, 300} << false << tiny << FenceFrameRect{-48, 8, 240, 76};
    }

    void presentedFrames()
    {
        QFETCH(FenceFrameRect, stored);
        QFETCH(bool, asPill);
        QFETCH(QList<ScreenArea>, screens);
        QFETCH(FenceFrameRect, expected);
        // presentedFrame is checked against the expected rectangle field by field.
        QCOMPARE(presentedFrame(stored, asPill, screens), expected);
    }

    // Model frames are y-up from the primary screen's lower left; Qt's are y-down from its top
    // left. A round trip changes nothing, also with the primary screen away from Qt's origin.
    void windowGeometry_data()
    {
        QTest::addColumn<QRect>("primary");
        QTest::addColumn<FenceFrameRect>("frame");
        QTest::addColumn<QRect>("geometry");
        // For the y-down geometry, y = primary top + primary height − frame y − frame height, so 0
        // + 900 − 0 − 200 = 700.
        QTest::newRow("bottom left") << QRect(0, 0, 1440, 900) << FenceFrameRect{0, 0, 300, 200} << QRect(0, 700, 300, 200);
        QTest::newRow("top right") << QRect(0, 0, 1440, 900) << FenceFrameRect{1140, 700, 300, 200} << QRect(1140, 0, 300, 200);
        // Here 180 + 900 − 20 − 200 = 860, and x gains the primary's 1920.
        QTest::newRow("primary offset") << QRect(1920, 180, 1440, 900) << FenceFrameRect{10, 20, 300, 200} << QRect(1930, 860, 300, 200);
        // A frame above the primary gives a negative Qt y: 900 − 1000 − 200 = −300.
        QTest::newRow("above the primary") << QRect(0, 0, 1440, 900) << FenceFrameRect{0, 1000, 300, 200} << QRect(0, -300, 300, 200);
    }

    void windowGeometry()
    {
        QFETCH(QRect, primary);
        QFETCH(FenceFrameRect, frame);
        QFETCH(QRect, geometry);
        // Both directions are checked, so each row is a round trip.
        QCOMPARE(toWindowGeometry(frame, primary), geometry);
        QCOMPARE(fromWindowGeometry(geometry, primary), frame);
    }

    void framesToStore_data()
    {
        QTest::addColumn<FenceFrameRect>("panel");
        QTest::addColumn<FenceFrameRect>("stored");
        QTest::addColumn<bool>("pill");
        QTest::addColumn<FenceFrameRect>("expected");
        QTest::newRow("expanded: the panel's frame") << FenceFrameRect{50, 60, 320, 410} << FenceFrameRect{0, 0, 300, 400} << false << FenceFrameRect{50, 60, 320, 410};
        // A pill stores its left edge, its top (600 + 46 = 646) and the stored width. The height
        // is raised to 160, so y = 646 − 160 = 486.
        QTest::newRow("pill of a low fence: 160 from its top") << FenceFrameRect{50, 600, 300, 46} << FenceFrameRect{0, 0, 280, 90} << true << FenceFrameRect{50, 486, 280, 160};
        // A stored height above 160 is kept, so y = 646 − 400 = 246.
        QTest::newRow("pill of a tall fence keeps its height") << FenceFrameRect{50, 600, 300, 46} << FenceFrameRect{0, 0, 280, 400} << true << FenceFrameRect{50, 246, 280, 400};
    }

    void framesToStore()
    {
        QFETCH(FenceFrameRect, panel);
        QFETCH(FenceFrameRect, stored);
        QFETCH(bool, pill);
        QFETCH(FenceFrameRect, expected);
        QCOMPARE(frameToStore(panel, stored, pill), expected);
    }

    // The model's frames are measured from the primary screen. While the primary screen is
    // unplugged its place stays the origin, so that the frames stored against it keep their
    // meaning and come back with it; a primary chosen while the old one stays is the new origin.
    void modelOriginFollowsThePrimaryScreen_data()
    {
        // Each step is a full screen list; ModelOrigin is fed them in order and keeps its state
        // between steps.
        QTest::addColumn<QList<QList<NamedScreen>>>("steps"); // Qt's screens, the primary first
        QTest::addColumn<QList<QRect>>("origins");            // the origin after each step
        const NamedScreen left{u"left"_s, QRect(0, 0, 1440, 900)};
        const NamedScreen right{u"right"_s, QRect(1440, 0, 1920, 1080)};
        const NamedScreen rightAtZero{u"right"_s, QRect(0, 0, 1920, 1080)};
        const NamedScreen leftTaller{u"left"_s, QRect(0, 0, 1440, 1024)};
        const QList<NamedScreen> none;
        QTest::newRow("the primary screen")
            << QList<QList<NamedScreen>>{{left, right}} << QList<QRect>{left.geometry};
        QTest::newRow("another screen goes and comes")
            << QList<QList<NamedScreen>>{{left, right}, {left}, {left, right}}
            << QList<QRect>{left.geometry, left.geometry, left.geometry};
        QTest::newRow("the primary screen goes and comes back as the primary")
            << QList<QList<NamedScreen>>{{left, right}, {right}, {left, right}}
            << QList<QRect>{left.geometry, left.geometry, left.geometry};
        QTest::newRow("the primary screen comes back, the primary stays elsewhere")
            << QList<QList<NamedScreen>>{{left, right}, {right}, {right, left}, {right, left}}
            << QList<QRect>{left.geometry, left.geometry, left.geometry, left.geometry};
        // The origin keeps the old primary's rectangle even after another screen takes the place
        // at 0,0.
        QTest::newRow("the others move while the primary screen is away")
            << QList<QList<NamedScreen>>{{left, right}, {rightAtZero}, {rightAtZero, left}}
            << QList<QRect>{left.geometry, left.geometry, left.geometry};
        QTest::newRow("the user makes another screen the primary")
            << QList<QList<NamedScreen>>{{left, right}, {right, left}, {left, right}}
            << QList<QRect>{left.geometry, right.geometry, left.geometry};
        // Same name, new size: the origin follows the new geometry of the screen that stays the
        // primary.
        QTest::newRow("the primary screen changes its resolution")
            << QList<QList<NamedScreen>>{{left, right}, {leftTaller, right}}
            << QList<QRect>{left.geometry, leftTaller.geometry};
        QTest::newRow("no screens for a while")
            << QList<QList<NamedScreen>>{{left, right}, none, {right, left}}
            << QList<QRect>{left.geometry, left.geometry, left.geometry};
        // With no screen yet, the origin is an empty rectangle until the first primary appears.
        QTest::newRow("no screens at first") << QList<QList<NamedScreen>>{none, {right}}
                                             << QList<QRect>{QRect(), right.geometry};
    }

    void modelOriginFollowsThePrimaryScreen()
    {
        QFETCH(QList<QList<NamedScreen>>, steps);
        QFETCH(QList<QRect>, origins);
        ModelOrigin origin;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QRect before = origin.geometry();
            // follow reports true exactly when the origin's geometry changed in that step.
            QCOMPARE(origin.follow(steps.at(i)), origins.at(i) != before);
            QCOMPARE(origin.geometry(), origins.at(i));
        }
    }

    void differences()
    {
        const FenceFrameRect a{10, 10, 300, 200};
        // Each field is compared on its own. Gaps of 0.7, 0.7 and 0.74 stay under 0.75, even
        // though the right edge moves by 1.44.
        QVERIFY(!differs(a, {10.7, 9.3, 300.74, 200}, 0.75));
        // A gap of exactly 0.75 already counts as a change.
        QVERIFY(differs(a, {10, 10, 300, 200.75}, 0.75));
        QVERIFY(differs(a, {9.25, 10, 300, 200}, 0.75));
    }
};

// No GUI application object is needed, because every screen comes from the test data.
QTEST_GUILESS_MAIN(PanelGeometryTest)
#include "tst_panelgeometry.moc"
