/*
 * Tests that installing the glass look on the application sets the design font, shows scroll bars
 * only when there is something to scroll, and draws menus as rounded, translucent panels in both
 * colour schemes. The PortalFence fixture builds a compact-list portal fence over a folder of
 * generated files. sampleMenu and shownMenu produce a popped-up menu and its image, and near
 * compares sampled colours. Each scroll and menu test saves screenshots into a gallery folder
 * under the build directory. cleanup puts the light palette back after every test, because several
 * tests switch to dark.
 */
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/DesignFonts.h"
#include "design/FenceNoteEditorView.h"
#include "design/GlassStyle.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/content/MacFenceContentView.h"
#include "desktop/content/PortalEntryListView.h"
#include "desktop/content/PortalEntryModel.h"
#include "desktop/content/PortalTabView.h"
#include "support/FakeDesktopServices.h"
#include "support/SchemePalette.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A portal fence over a folder of `count` files, shown as a compact list.
struct PortalFence : TwoWorkspaceStore {
    // Passed by reference into the view; the screenshot loop changes its colour scheme to recolour
    // the fence.
    DesignEnvironment environment;
    DesktopCommands commands;
    FakeDesktopServices services;
    std::unique_ptr<MacFenceContentView> view;

    // File names carry the index padded to two digits, so index 3 becomes 03 and the names sort in
    // number order.
    explicit PortalFence(int count)
    {
        const QString folder = path(u"portal"_s);
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i)
            StoreFixture::writeFile(folder + u"/文件 %1.txt"_s.arg(i, 2, 10, QChar(u'0')), "x");
        // The fence is appended, switched to the compact list and written back before the view is
        // built, so the view reads the final style from its first paint.
        FenceTab tab = plainTab(FenceKind::portal, u"下载"_s);
        tab.portalPath = folder;
        FenceModel fence = appendFence(desk, u"下载"_s, {tab});
        fence.style.displayDensity = FenceDisplayDensity::compactList;
        store->updateFence(fence);
        view = std::make_unique<MacFenceContentView>(*store, fence.id, commands, services,
                                                     environment);
        // At 320 by 360, the tests expect sixty compact rows to overflow the list and three to
        // fit.
        view->resize(320, 360);
    }

    // rows() counts the entry model, which fills from the folder after construction, so callers
    // poll it with QTRY rather than reading it once.
    PortalEntryListView* list() const { return view->portalTab()->entryList(); }
    int rows() const { return view->portalTab()->entryModel()->rowCount(); }
};

// Alpha is ignored. Each RGB channel must differ by at most tolerance, so (200,200,200) against
// (220,190,210) differs by 20, 10 and 10 and matches at the default 24.
bool near(QColor a, QColor b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A menu like the program's: plain, checked, with a shortcut, a separator and a submenu.
std::unique_ptr<QMenu> sampleMenu()
{
    // The returned pointer owns the menu; the submenu made by addMenu is a child of it and goes
    // with it.
    auto menu = std::make_unique<QMenu>();
    menu->addAction(u"打开控制中心"_s);
    // The text after the tab character appears in the menu's shortcut column.
    menu->addAction(u"新建 Fence\tCtrl+N"_s);
    QAction* checked = menu->addAction(u"锁定全部 Fence"_s);
    checked->setCheckable(true);
    checked->setChecked(true);
    menu->addSeparator();
    QMenu* sub = menu->addMenu(u"切换工作区"_s);
    sub->addAction(u"桌面"_s);
    menu->addAction(u"退出 Morvanteel"_s);
    return menu;
}

// Pops the menu up at (40,40) and returns a null image if the window is never exposed, which
// callers check with isNull before sampling.
QImage shownMenu(QMenu& menu)
{
    menu.popup(QPoint(40, 40));
    if (!QTest::qWaitForWindowExposed(&menu))
        return {};
    return menu.grab().toImage();
}

// Called for each screenshot; mkpath also succeeds when the folder already exists.
QString shotFolder()
{
    const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/gallery");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

class GlassLookTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode keeps QStandardPaths away from the user's real locations; the look is installed
    // once, before any test runs.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        installGlassLook(*qApp);
    }

    void cleanup() { QApplication::setPalette(paletteFor(ColorScheme::light)); }

    void theApplicationFontIsTheDesignFont()
    {
        // The requested family; the next check compares the face that was resolved.
        QCOMPARE(QApplication::font().family(), designFont(13).family());
        // The face Qt really found, so a missing font cannot pass for the right one.
        QCOMPARE(QFontInfo(QApplication::font()).family(), designFont(13).family());
        // A freshly made menu must resolve to the same face, so the look reaches popups as well as
        // the application font.
        QMenu menu;
        QCOMPARE(QFontInfo(menu.font()).family(), designFont(13).family());
    }

    void noteEditorShowsABarOnlyWithSomethingToScroll_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("two lines") << 2 << false;
        QTest::newRow("sixty lines") << 60 << true;
    }
    // In a 300 by 220 note, two lines fit and sixty do not; only the sixty-line row expects a
    // vertical bar.
    void noteEditorShowsABarOnlyWithSomethingToScroll()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        DesignEnvironment environment;
        FenceNoteEditorView note(environment);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text.append(u"第 %1 行便笺"_s.arg(i + 1));
        note.setText(text.join(u'\n'));
        note.resize(300, 220);
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        const QScrollBar* bar = note.editor()->verticalScrollBar();
        // Polled, because the bar's visibility settles only after the editor has laid out its
        // text.
        QTRY_COMPARE(bar->isVisible(), scrolls);
        QVERIFY(!note.editor()->horizontalScrollBar()->isVisible());
        if (scrolls)
            QCOMPARE(bar->width(), GlassStyle::scrollBarThickness);
    }

    void portalListShowsABarOnlyWithSomethingToScroll_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("few entries") << 3 << false;
        QTest::newRow("many entries") << 60 << true;
    }
    void portalListShowsABarOnlyWithSomethingToScroll()
    {
        QFETCH(int, entries);
        QFETCH(bool, scrolls);
        PortalFence fence(entries);
        fence.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(fence.view.get()));
        QTRY_COMPARE(fence.rows(), entries);
        const QScrollBar* bar = fence.list()->verticalScrollBar();
        // The list's bar follows the same rule as the note's: visible only for the sixty-entry
        // row.
        QTRY_COMPARE(bar->isVisible(), scrolls);
        if (!scrolls)
            return;
        QCOMPARE(bar->width(), GlassStyle::scrollBarThickness);
        // Translucent thumb, nothing else: the bar's pixels away from the thumb are untouched.
        const QImage image = fence.list()->grab().toImage();
        // The list starts scrolled to the top, so a point 10 px down the middle of the bar lies on
        // the thumb; it is mapped through global coordinates into the list's own image.
        const QPoint thumb = fence.list()->mapFromGlobal(bar->mapToGlobal(QPoint(bar->width() / 2, 10)));
        const QColor drawn = image.pixelColor(thumb);
        // A point 12 px to the left of the thumb sample.
        const QColor beside = image.pixelColor(thumb - QPoint(12, 0));
        QVERIFY2(drawn != beside, "the thumb is drawn");
        // Fails only when both samples are within 8 of white.
        QVERIFY2(!near(drawn, Qt::white, 8) || !near(beside, Qt::white, 8), "no stock white groove");
        // Both the application palette and the fence's environment change, so each screenshot
        // shows one scheme throughout.
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            QApplication::setPalette(paletteFor(scheme));
            fence.environment.setColorScheme(scheme);
            QVERIFY(fence.view->grab().save(shotFolder() + u"/glass-fence-long-list-"_s
                                             + (scheme == ColorScheme::dark ? u"dark"_s : u"light"_s) + u".png"_s));
        }
    }

    void menusAreGlass_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }
    void menusAreGlass()
    {
        QFETCH(ColorScheme, scheme);
        QApplication::setPalette(paletteFor(scheme));
        const std::unique_ptr<QMenu> menu = sampleMenu();
        // As its glass marks it where a compositor blurs behind it.
        menu->setProperty(GlassStyle::blurredBackdropProperty, true);
        // The first item is hovered and the second, the one with a shortcut, stays plain.
        QAction* hovered = menu->actions().at(0);
        QAction* plain = menu->actions().at(1);
        QImage image = shownMenu(*menu);
        QVERIFY(!image.isNull());
        // The hover is set after the popup is exposed, and the image is grabbed again so it shows
        // the highlight.
        menu->setActiveAction(hovered);
        image = menu->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // The grab is at device pixel ratio, so logical points are scaled; at ratio 2 the point
        // (10,5) reads pixel (20,10).
        auto pixel = [&](QPoint at) { return image.pixelColor(QPoint(int(at.x() * ratio), int(at.y() * ratio))); };

        // Rounded: the corner is clear; translucent: the panel lets some of what is behind through.
        QCOMPARE(pixel(QPoint(0, 0)).alpha(), 0);
        // Sampled at the top centre, 2 px down, above the first row.
        const QColor panel = pixel(QPoint(menu->width() / 2, 2));
        // An alpha strictly between 150 and 250 shows a panel that is neither clear nor opaque.
        QVERIFY2(panel.alpha() > 150 && panel.alpha() < 250, qPrintable(QString::number(panel.alpha())));
        const bool dark = scheme == ColorScheme::dark;
        QVERIFY2(dark ? panel.lightness() < 80 : panel.lightness() > 200, qPrintable(panel.name()));

        // The hovered row in the accent colour, an ordinary row on the panel.
        const QRect hoveredRow = menu->actionGeometry(hovered);
        // Sampled 10 px in from the right end of the hovered row at its vertical centre, inside
        // the highlight.
        const QColor rowColour = pixel(QPoint(hoveredRow.right() - 10, hoveredRow.center().y()));
        QVERIFY2(near(rowColour, GlassPalette::systemBlue(scheme)), qPrintable(rowColour.name()));
        const QRect plainRow = menu->actionGeometry(plain);
        // Sampled 4 px in and 1 px down from the plain row's top-right corner; it must match the
        // panel within 6.
        const QColor plainColour = pixel(QPoint(plainRow.right() - 4, plainRow.top() + 1));
        QVERIFY2(near(plainColour, panel, 6), qPrintable(plainColour.name()));

        QCOMPARE(QFontInfo(menu->font()).family(), designFont(13).family());
        const QString suffix = dark ? u"dark"_s : u"light"_s;
        QVERIFY(image.save(shotFolder() + u"/glass-menu-"_s + suffix + u".png"_s));

        // Where nothing blurs behind it, the same panel is opaque; the corners stay clear.
        menu->setProperty(GlassStyle::blurredBackdropProperty, false);
        image = menu->grab().toImage();
        QCOMPARE(pixel(QPoint(0, 0)).alpha(), 0);
        const QColor opaquePanel = pixel(QPoint(menu->width() / 2, 2));
        QCOMPARE(opaquePanel.alpha(), 255);
        // Opaque means exactly the style's non-blurred panel colour for this scheme.
        QCOMPARE(opaquePanel.rgb(), GlassStyle::menuPanelColor(scheme, false).rgb());

        // The fence menu, as a fence's title opens it.
        PortalFence fence(3);
        fence.environment.setColorScheme(scheme);
        // The caller owns the returned menu.
        const std::unique_ptr<QMenu> fenceMenu(fence.view->createFenceMenu(nullptr));
        const QImage fenceShot = shownMenu(*fenceMenu);
        QVERIFY(!fenceShot.isNull());
        QCOMPARE(fenceShot.pixelColor(0, 0).alpha(), 0);
        QVERIFY(fenceShot.save(shotFolder() + u"/glass-fence-menu-"_s + suffix + u".png"_s));
    }
};

QTEST_MAIN(GlassLookTest)
#include "tst_glasslook.moc"
