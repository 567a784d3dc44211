// SpotSearch and the preview open on the screen the user works in, not on the primary one.

#include "desktop/preview/QuickLookPlacement.h"
#include "desktop/spotsearch/SpotSearchWindowController.h"
#include "platform/gui/WorkingScreen.h"
#include "support/OffscreenScreens.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// Two screens side by side on the offscreen platform; the left one is the primary.
const QRect leftScreen(0, 0, 1000, 700);
// The right screen is larger than the left one, so a result with the wrong screen's geometry
// cannot match by accident.
const QRect rightScreen(1000, 0, 1200, 800);

} // namespace

class WorkingScreenTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Checks that the setup written in main took effect, since every later test reads these
        // two screens.
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), leftScreen);
    }

    void choice_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<std::optional<QRect>>("focusedWindow");
        QTest::addColumn<std::optional<QPoint>>("pointer");
        QTest::addColumn<std::optional<qsizetype>>("chosen");
        const QList<QRect> two{leftScreen, rightScreen};
        const std::optional<QRect> noWindow;
        const std::optional<QPoint> noPointer;
        // Most of the focused window lies on the second screen, so it wins over a pointer that is
        // on the first.
        QTest::newRow("window on the second, pointer on the first")
            << two << std::optional(QRect(1200, 100, 400, 300)) << std::optional(QPoint(10, 10))
            << std::optional<qsizetype>(1);
        // The window spans x 600 to 1100, which is 400 pixels on the first screen against 100 on
        // the second, so the first wins although the pointer is on the second.
        QTest::newRow("window across both, most of it on the first")
            << two << std::optional(QRect(600, 100, 500, 300)) << std::optional(QPoint(1500, 10))
            << std::optional<qsizetype>(0);
        // Each screen holds 1000×700 of the window, which is a tie, so the pointer at x 1500 picks
        // index 1.
        QTest::newRow("window spanning both alike, the pointer decides")
            << QList<QRect>{QRect(0, 0, 1000, 700), QRect(1000, 0, 1000, 700)}
            << std::optional(QRect(0, 0, 2000, 700)) << std::optional(QPoint(1500, 10))
            << std::optional<qsizetype>(1);
        // (1999, 799) lies in the bottom row of the right screen, which spans y 0 to 799.
        QTest::newRow("no focused window: under the pointer")
            << two << noWindow << std::optional(QPoint(1999, 799)) << std::optional<qsizetype>(1);
        // A window overlapping no screen counts as no window, and the pointer at (1001, 0) picks
        // the right screen.
        QTest::newRow("focused window off every screen: under the pointer")
            << two << std::optional(QRect(-500, -500, 100, 100)) << std::optional(QPoint(1001, 0))
            << std::optional<qsizetype>(1);
        QTest::newRow("nothing known") << two << noWindow << noPointer << std::optional<qsizetype>();
        // x 150 falls in the gap from 100 to 199 between the two screens, so no screen is chosen.
        QTest::newRow("pointer between screens") << QList<QRect>{QRect(0, 0, 100, 100), QRect(200, 0, 100, 100)}
                                                 << noWindow << std::optional(QPoint(150, 50))
                                                 << std::optional<qsizetype>();
        // With no screens nothing can be chosen, even when a window and a pointer are known.
        QTest::newRow("no screens") << QList<QRect>() << std::optional(QRect(0, 0, 10, 10))
                                    << std::optional(QPoint(1, 1)) << std::optional<qsizetype>();
    }

    void choice()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(std::optional<QRect>, focusedWindow);
        QFETCH(std::optional<QPoint>, pointer);
        QFETCH(std::optional<qsizetype>, chosen);
        QCOMPARE(platform::chooseWorkingScreen(screens, focusedWindow, pointer), chosen);
    }

    // Off X11 no focused window is known: the pointer tells, on the primary screen or not.
    void searchOpensUnderThePointer_data() { pointerRows(); }

    void searchOpensUnderThePointer()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QRect, screen);
        QCursor::setPos(pointer);
        // Confirms that the offscreen platform moved the pointer, otherwise the comparisons below
        // would not test the pointer.
        QCOMPARE(QCursor::pos(), pointer);
        QCOMPARE(platform::workingScreen()->geometry(), screen);
        const std::optional<QRect> area = SpotSearchWindowController::mainScreenArea();
        QVERIFY(area);
        QCOMPARE(*area, screen);
    }

    void previewOpensUnderThePointer_data() { pointerRows(); }

    void previewOpensUnderThePointer()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QRect, screen);
        QCursor::setPos(pointer);
        const QSize size(600, 400);
        // For the second-screen row, the right screen's centre (1599, 399) minus half of 600×400
        // gives an origin of (1299, 199).
        const std::optional<QPoint> origin = quicklook::openingOrigin(size);
        QVERIFY(origin);
        // Centred on that screen.
        QCOMPARE(*origin, screen.center() - QPoint(size.width() / 2, size.height() / 2));
    }

private:
    // The rows are shared by both pointer tests, one on the primary screen and one off it, so that
    // a choice that always falls back to the primary fails.
    static void pointerRows()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("screen");
        QTest::newRow("second screen") << QPoint(1700, 400) << rightScreen;
        QTest::newRow("primary screen") << QPoint(300, 300) << leftScreen;
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform with two screens, written before Qt reads its platform.
    QTemporaryDir folder;
    // Without a writable temporary folder the screen setup cannot be written, so the test exits
    // with 1.
    if (!folder.isValid())
        return 1;
    // This must run before QApplication is constructed, because Qt reads its platform then, and
    // the folder declared above outlives the application.
    if (!useOffscreenScreens(folder.path(), {{u"left"_s, leftScreen}, {u"right"_s, rightScreen}}))
        return 1;
    QApplication application(argc, argv);
    WorkingScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_workingscreen.moc"
