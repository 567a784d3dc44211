// Menus and floating panels over ordinary windows, on a real X server under xcompmgr: a
// compositor that blends see-through windows and blurs nothing. Each of the program's menus
// (an entry's context menu, the fence menu, the view menu, the tray's menu), the SpotSearch panel
// and the preview of a text file opens over a white, a black and a striped window (black and
// white stripes as thin as a glyph's strokes), in the light and the dark scheme. Read back from
// the screen, its text keeps 4.5:1 against every pixel of the fill beside it, and that fill is
// even: the window beneath does not run through it. Where a compositor announces that it blurs,
// the menus keep their see-through glass. Screenshots over the stripes go under the build folder.

#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/GlassStyle.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/content/MacFenceContentView.h"
#include "desktop/content/PortalEntryModel.h"
#include "desktop/content/PortalTabView.h"
#include "desktop/preview/QuickLookContainerView.h"
#include "desktop/preview/QuickLookHUDPanel.h"
#include "desktop/preview/QuickLookPresenter.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/spotsearch/SpotSearchHUDPanel.h"
#include "desktop/spotsearch/SpotSearchHUDView.h"
#include "desktop/spotsearch/SpotSearchResultDelegate.h"
#include "desktop/spotsearch/SpotSearchResultsModel.h"
#include "desktop/spotsearch/SpotSearchWindowController.h"
#include "desktop/app/StatusBarMenuController.h"
#include "platform/gui/CompositorWatch.h"
#include "platform/gui/WindowGlass.h"
#include "support/FakeDesktopServices.h"
#include "support/SchemePalette.h"
#include "support/X11DesktopClient.h"
#include "support/Xcompmgr.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

constexpr int exposeTimeout = 10000;
constexpr int followTimeout = 8000;
constexpr double bodyTextContrast = 4.5;
// Above this, what lies beneath shows through the fill as a pattern of its own.
constexpr double evenFill = 1.1;

enum class Below { white, black, stripes };
enum class Surface { contextMenu, fenceMenu, viewMenu, trayMenu, spotSearch, preview };

const char* nameOf(Below below)
{
    switch (below) {
    case Below::white:
        return "white";
    case Below::black:
        return "black";
    case Below::stripes:
        return "stripes";
    }
    return "";
}

const char* nameOf(Surface surface)
{
    switch (surface) {
    case Surface::contextMenu:
        return "context-menu";
    case Surface::fenceMenu:
        return "fence-menu";
    case Surface::viewMenu:
        return "view-menu";
    case Surface::trayMenu:
        return "tray-menu";
    case Surface::spotSearch:
        return "spotsearch";
    case Surface::preview:
        return "preview";
    }
    return "";
}

// An ordinary window over the whole screen, under everything the test opens.
class BelowWindow final : public QWidget {
public:
    BelowWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void setPattern(Below below)
    {
        m_below = below;
        update();
    }

    // What the window shows at `x` (its stripes are upright).
    QColor colourAt(int x) const
    {
        switch (m_below) {
        case Below::white:
            return Qt::white;
        case Below::black:
            return Qt::black;
        case Below::stripes:
            return (x / 2) % 2 == 0 ? Qt::black : Qt::white;
        }
        return Qt::white;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (int x = 0; x < width(); x += 2)
            painter.fillRect(QRect(x, 0, 2, height()), colourAt(x));
    }

private:
    Below m_below = Below::white;
};

// A line of a surface's text and, beside it, a patch of the fill it is drawn on (screen pixels).
struct TextOnFill {
    QString what;
    QRect text;
    QRect fill;
};

struct Reading {
    double contrast = 0; // the text against the fill pixel nearest to it in luminance
    double unevenness = 1; // the fill's lightest pixel against its darkest
};

// As the contrast tests measure it: the text's colour is the pixel of its rect farthest from the
// fill. The fill is every pixel of its patch, not one: over a patterned window the worst counts.
Reading read(const QImage& screen, const TextOnFill& sample)
{
    const QRect fill = sample.fill & screen.rect();
    const QRect text = sample.text & screen.rect();
    if (fill.isEmpty() || text.isEmpty())
        return {};
    double red = 0;
    double green = 0;
    double blue = 0;
    QColor lightest = Qt::black;
    QColor darkest = Qt::white;
    for (int y = fill.top(); y <= fill.bottom(); ++y)
        for (int x = fill.left(); x <= fill.right(); ++x) {
            const QColor colour = screen.pixelColor(x, y);
            red += colour.redF();
            green += colour.greenF();
            blue += colour.blueF();
            if (contrastRatio(colour, Qt::black) > contrastRatio(lightest, Qt::black))
                lightest = colour;
            if (contrastRatio(colour, Qt::black) < contrastRatio(darkest, Qt::black))
                darkest = colour;
        }
    const double count = double(fill.width()) * fill.height();
    const QColor mean = QColor::fromRgbF(float(red / count), float(green / count), float(blue / count));
    QColor ink = mean;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x) {
            const QColor colour = screen.pixelColor(x, y);
            if (contrastRatio(colour, mean) > contrastRatio(ink, mean))
                ink = colour;
        }
    return {std::min(contrastRatio(ink, lightest), contrastRatio(ink, darkest)), contrastRatio(lightest, darkest)};
}

// Each enabled row of a menu with text (a disabled one, like the tray menu's heading, is drawn
// dimmed on purpose, and contrast asks nothing of inactive items): the text from the row's left padding to its right one, along the
// glyphs' middle; the fill in the row's left padding, left of any check mark or symbol.
QList<TextOnFill> menuSamples(const QMenu& menu)
{
    QList<TextOnFill> samples;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || action->text().isEmpty() || !action->isVisible() || !action->isEnabled())
            continue;
        const QRect row = menu.actionGeometry(action).translated(menu.geometry().topLeft());
        samples.append({action->text(), QRect(row.left() + 10, row.center().y() - 5, row.width() - 20, 11),
                        QRect(row.left() + 3, row.top(), 5, row.height())});
    }
    return samples;
}

QString screensFolder()
{
    const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
    QDir().mkpath(folder);
    return folder;
}

// The program's menus and panels over a store with a portal fence onto a folder of files.
struct Desk : TwoWorkspaceStore {
    FenceModel portal;
    QString folder;
    QString textFile;
    DesignEnvironment environment;
    DesktopCommands commands;
    FakeDesktopServices services;
    std::unique_ptr<DesktopPanelManager> manager;
    std::unique_ptr<MacFenceContentView> fenceView;
    std::unique_ptr<StatusBarMenuController> tray;
    std::unique_ptr<SpotSearchWindowController> search;
    std::unique_ptr<QuickLookPresenter> preview;

    Desk()
    {
        folder = path(u"资料"_s);
        QDir().mkpath(folder);
        for (const QString& name : {u"report-2026.txt"_s, u"report-notes.md"_s, u"预算.xlsx"_s})
            StoreFixture::writeFile(folder + u'/' + name, "x");
        textFile = path(u"待办.txt"_s);
        StoreFixture::writeFile(textFile, "整理桌面\nreply to mail\n预算复核\ncall the plumber\n");
        FenceTab tab = plainTab(FenceKind::portal, u"资料"_s);
        tab.portalPath = folder;
        portal = appendFence(archive, u"项目资料"_s, {tab});
        FenceTab todo = plainTab(FenceKind::checklist, u"待办"_s);
        appendFence(desk, u"今日待办"_s, {todo});
        FenceTab files = plainTab(FenceKind::portal, u"资料"_s);
        files.portalPath = folder;
        appendFence(desk, u"资料"_s, {files});
        manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
        fenceView = std::make_unique<MacFenceContentView>(*store, portal.id, commands, services,
                                                          environment);
        fenceView->resize(320, 360);
        tray = std::make_unique<StatusBarMenuController>(*store, *manager, commands,
                                                         [] { return false; });
        search = std::make_unique<SpotSearchWindowController>(*store, *manager, commands, services, environment);
        preview = std::make_unique<QuickLookPresenter>(services, environment);
    }

    ~Desk()
    {
        preview.reset();
        search.reset();
        tray.reset();
        fenceView.reset();
        manager.reset();
    }

    std::unique_ptr<QMenu> menu(Surface surface) const
    {
        std::unique_ptr<QMenu> made;
        switch (surface) {
        case Surface::contextMenu: {
            PortalTabView* tab = fenceView->portalTab();
            if (tab && tab->entryModel()->rowCount() > 0)
                made.reset(tab->createEntryMenu(*tab->entryModel()->entry(0), nullptr));
            break;
        }
        case Surface::fenceMenu:
            made.reset(fenceView->createFenceMenu(nullptr));
            break;
        case Surface::viewMenu:
            if (PortalTabView* tab = fenceView->portalTab())
                made.reset(tab->createViewSettingsMenu(nullptr));
            break;
        case Surface::trayMenu:
            made = std::make_unique<QMenu>();
            tray->populateMenu(*made);
            break;
        default:
            break;
        }
        return made;
    }
};

} // namespace

Q_DECLARE_METATYPE(Below)
Q_DECLARE_METATYPE(Surface)
Q_DECLARE_METATYPE(mv::ColorScheme)

class FloatingGlassTest final : public QObject {
    Q_OBJECT

private:
    X11DesktopClient m_desktop;
    Xcompmgr m_compositor;
    std::unique_ptr<Desk> m_desk;
    std::unique_ptr<BelowWindow> m_below;

    bool compositorRunning(bool running)
    {
        return QTest::qWaitFor(
            [&] {
                return m_desktop.isComposited() == running
                    && platform::CompositorWatch::instance().isComposited() == running;
            },
            followTimeout);
    }

    // xcompmgr runs, or not; the windows have been painted for it.
    bool setComposited(bool composited)
    {
        if (m_desktop.isComposited() == composited)
            return true;
        if (!composited)
            m_compositor.stop();
        else if (!m_compositor.start())
            return false;
        if (!compositorRunning(composited))
            return false;
        QTest::qWait(300);
        return true;
    }

    // The window below shows `below` on the screen.
    bool showBelow(Below below)
    {
        m_below->setPattern(below);
        const QPoint probe(700, 880);
        return QTest::qWaitFor([&] { return m_desktop.screen().pixelColor(probe) == m_below->colourAt(probe.x()); },
                               followTimeout);
    }

    // Opens `surface`, lets the compositor show it, and says where its text lies; the screen
    // as it then is goes to `screen`, the surface's window to `frame`. Closed again by
    // closeSurface().
    QList<TextOnFill> openSurface(Surface surface, ColorScheme scheme, QImage& screen, QRect& frame)
    {
        QList<TextOnFill> samples;
        switch (surface) {
        case Surface::spotSearch: {
            SpotSearchWindowController& search = *m_desk->search;
            search.show();
            if (!QTest::qWaitForWindowExposed(search.panel(), exposeTimeout))
                return {};
            search.view()->environment().setColorScheme(scheme);
            QTest::keyClicks(search.view()->searchField(), u"report"_s);
            if (!QTest::qWaitFor([&] { return search.view()->results().size() >= 2; }, followTimeout))
                return {};
            if (!QTest::qWaitFor([&] { return search.panel()->windowOpacity() == 1.0; }, followTimeout))
                return {};
            QTest::qWait(400);
            // Row 1 (row 0 carries the highlight): its title and subtitle; the fill between
            // the symbol tile and the text.
            SpotSearchHUDView& view = *search.view();
            const QModelIndex index = view.model()->index(1);
            const SpotSearchRowGeometry g = SpotSearchRowGeometry::compute(
                QRectF(view.rowRect(1)), index.data(SpotSearchResultsModel::CategoryLabelRole).toString(),
                index.data(SpotSearchResultsModel::PreviewableRole).toBool());
            const QPoint origin = view.resultList()->viewport()->mapToGlobal(QPoint(0, 0));
            const QRect fill = QRect(QPoint(int(g.icon.right()) + 2, int(g.title.top())),
                                     QPoint(int(g.title.left()) - 2, int(g.subtitle.bottom())))
                                   .translated(origin);
            samples = {{u"title"_s, g.title.toAlignedRect().translated(origin), fill},
                       {u"subtitle"_s, g.subtitle.toAlignedRect().translated(origin), fill}};
            frame = search.panel()->geometry();
            break;
        }
        case Surface::preview: {
            QuickLookPresenter& preview = *m_desk->preview;
            preview.present(QUrl::fromLocalFile(m_desk->textFile));
            if (!QTest::qWaitFor([&] { return preview.panel() && preview.panel()->windowOpacity() == 1.0; },
                                 followTimeout))
                return {};
            QPlainTextEdit* editor = preview.previewContainer()->textView();
            if (!editor || !QTest::qWaitFor([&] { return editor->isVisible() && editor->blockCount() >= 4; }))
                return {};
            QTest::qWait(400);
            // Each line's text, and the fill right of its end.
            const QPoint origin = editor->viewport()->mapToGlobal(QPoint(0, 0));
            for (QTextBlock block = editor->document()->begin(); block.isValid() && !block.text().isEmpty();
                 block = block.next()) {
                QTextCursor cursor(block);
                const QRect start = editor->cursorRect(cursor);
                cursor.movePosition(QTextCursor::EndOfBlock);
                const QRect end = editor->cursorRect(cursor);
                const QRect line = QRect(start.topLeft(), end.bottomRight()).translated(origin);
                samples.append({block.text(), line.adjusted(0, 2, 0, -2),
                                QRect(line.right() + 12, line.top(), 40, line.height())});
            }
            frame = preview.panel()->geometry();
            break;
        }
        default: {
            m_menu = m_desk->menu(surface);
            if (!m_menu)
                return {};
            m_menu->popup(QPoint(200, 160));
            if (!QTest::qWaitForWindowExposed(m_menu.get(), exposeTimeout))
                return {};
            QTest::qWait(400);
            samples = menuSamples(*m_menu);
            frame = m_menu->geometry();
            break;
        }
        }
        screen = m_desktop.screen();
        return samples;
    }

    // Waits for the end of the fade even when the case has failed (where QTRY would not).
    void closeSurface(Surface surface)
    {
        switch (surface) {
        case Surface::spotSearch:
            m_desk->search->view()->searchField()->clear();
            m_desk->search->dismiss();
            if (!QTest::qWaitFor([&] { return !m_desk->search->panel()->isVisible(); }, followTimeout))
                qWarning("the search panel stayed open");
            break;
        case Surface::preview:
            m_desk->preview->dismiss();
            if (!QTest::qWaitFor([&] { return !m_desk->preview->isVisible(); }, followTimeout))
                qWarning("the preview stayed open");
            break;
        default:
            if (m_menu)
                m_menu->close();
            m_menu.reset();
            break;
        }
    }

    std::unique_ptr<QMenu> m_menu;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_desktop.isConnected());
        QStandardPaths::setTestModeEnabled(true);
        installGlassLook(*qApp);
        platform::installRoundedMenuGlass(GlassStyle::menuCornerRadius);
        // The window's painter and its glass name the mark alike.
        QCOMPARE(QByteArray(GlassStyle::blurredBackdropProperty),
                 QByteArray(platform::WindowGlass::blurredBackdropProperty));
        if (!Xcompmgr::isInstalled())
            QSKIP("xcompmgr is not installed (scripts/setup installs it)");
        m_desktop.announceOnRoot(platform::WindowGlass::blurBehindProperty, false);
        QVERIFY(m_compositor.start());
        QVERIFY2(compositorRunning(true), "xcompmgr did not take the compositor's selection");
        // The pointer away from where menus and panels open, so that no row is hovered.
        QCursor::setPos(1430, 890);
        m_below = std::make_unique<BelowWindow>();
        m_below->setGeometry(0, 0, 1440, 900);
        m_below->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_below.get(), exposeTimeout));
        m_desk = std::make_unique<Desk>();
        // The fence's entries come from a scan of its folder, which its showing starts.
        MacFenceContentView& fence = *m_desk->fenceView;
        fence.move(1100, 500);
        fence.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fence, exposeTimeout));
        QVERIFY(fence.portalTab());
        QTRY_VERIFY_WITH_TIMEOUT(fence.portalTab()->entryModel()->rowCount() > 0, followTimeout);
        fence.hide();
    }

    void cleanupTestCase()
    {
        m_menu.reset();
        m_desk.reset();
        m_below.reset();
        m_compositor.stop();
    }

    void cleanup() { QApplication::setPalette(paletteFor(ColorScheme::light)); }

    // Under xcompmgr over each window; without a compositor (where the windows were clean
    // before) over the stripes.
    void textStaysReadableOverAnyWindow_data()
    {
        QTest::addColumn<bool>("composited");
        QTest::addColumn<Surface>("surface");
        QTest::addColumn<Below>("below");
        QTest::addColumn<ColorScheme>("scheme");
        const QList<Surface> surfaces = {Surface::contextMenu, Surface::fenceMenu, Surface::viewMenu,
                                         Surface::trayMenu,    Surface::spotSearch, Surface::preview};
        for (const bool composited : {true, false})
            for (const Surface surface : surfaces)
                for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
                    for (const Below below : {Below::white, Below::black, Below::stripes})
                        if (composited || below == Below::stripes)
                            QTest::addRow("%s-%s-%s-%s", composited ? "xcompmgr" : "plain", nameOf(surface),
                                          scheme == ColorScheme::dark ? "dark" : "light", nameOf(below))
                                << composited << surface << below << scheme;
    }

    void textStaysReadableOverAnyWindow()
    {
        QFETCH(bool, composited);
        QFETCH(Surface, surface);
        QFETCH(Below, below);
        QFETCH(ColorScheme, scheme);
        QVERIFY(setComposited(composited));
        QApplication::setPalette(paletteFor(scheme));
        QVERIFY(showBelow(below));
        QImage screen;
        QRect frame;
        const QList<TextOnFill> samples = openSurface(surface, scheme, screen, frame);
        const auto close = qScopeGuard([&] { closeSurface(surface); });
        QVERIFY2(!samples.isEmpty(), "the surface did not open");
        QVERIFY(!screen.isNull());
        if (below == Below::stripes) {
            // For people to look at: the surface with what lies around it.
            QVERIFY(screen.copy(frame.adjusted(-24, -24, 24, 24) & screen.rect())
                        .save(screensFolder()
                              + u"/floating-%1-%2-%3.png"_s.arg(QString::fromLatin1(nameOf(surface)),
                                                                scheme == ColorScheme::dark ? u"dark"_s : u"light"_s,
                                                                composited ? u"xcompmgr"_s : u"plain"_s)));
        }
        for (const TextOnFill& sample : samples) {
            const Reading reading = read(screen, sample);
            QVERIFY2(reading.contrast >= bodyTextContrast,
                     qPrintable(u"「%1」 reads at %2:1 on its fill"_s.arg(sample.what).arg(reading.contrast, 0, 'f', 2)));
            QVERIFY2(reading.unevenness < evenFill,
                     qPrintable(u"beside 「%1」 the window beneath shows through the fill at %2:1"_s.arg(sample.what).arg(
                         reading.unevenness, 0, 'f', 2)));
        }
        // Rounded: the window's corners show the window beneath (two pixels apart, so on
        // stripes one of them is white and the other black).
        for (const QPoint corner : {frame.topLeft() + QPoint(1, 1), frame.topLeft() + QPoint(3, 1),
                                    frame.bottomRight() - QPoint(1, 1), frame.bottomRight() - QPoint(3, 1)})
            QVERIFY2(screen.pixelColor(corner) == m_below->colourAt(corner.x()),
                     qPrintable(u"the corner at %1,%2 is %3"_s.arg(corner.x()).arg(corner.y()).arg(
                         screen.pixelColor(corner).name())));
    }

    // A compositor that announces its blur: the glass stays see-through, for the compositor to
    // blur (xcompmgr only says so, and lets the stripes through as they are).
    void underABlurringCompositorTheGlassStaysSeeThrough_data()
    {
        QTest::addColumn<Surface>("surface");
        for (const Surface surface : {Surface::contextMenu, Surface::fenceMenu, Surface::viewMenu, Surface::trayMenu,
                                      Surface::spotSearch, Surface::preview})
            QTest::addRow("%s", nameOf(surface)) << surface;
    }

    void underABlurringCompositorTheGlassStaysSeeThrough()
    {
        QFETCH(Surface, surface);
        QVERIFY(setComposited(true));
        QVERIFY(showBelow(Below::stripes));
        m_desktop.announceOnRoot(platform::WindowGlass::blurBehindProperty);
        const auto forget = qScopeGuard([&] {
            m_desktop.announceOnRoot(platform::WindowGlass::blurBehindProperty, false);
            if (!QTest::qWaitFor([] { return !platform::CompositorWatch::instance().blursBehind(); }, followTimeout))
                qWarning("the blur's announcement stayed");
        });
        QTRY_VERIFY_WITH_TIMEOUT(platform::CompositorWatch::instance().blursBehind(), followTimeout);
        QImage screen;
        QRect frame;
        const QList<TextOnFill> samples = openSurface(surface, ColorScheme::light, screen, frame);
        const auto close = qScopeGuard([&] { closeSurface(surface); });
        QVERIFY(!samples.isEmpty());
        // The search panel's rows have a fill of their own: its glass is read below them.
        const QRect glass = surface == Surface::spotSearch
                                ? QRect(frame.left() + 40, frame.bottom() - 120, 200, 20)
                                : samples.first().fill;
        const Reading reading = read(screen, {u"glass"_s, glass, glass});
        QVERIFY2(reading.unevenness > evenFill, qPrintable(QString::number(reading.unevenness)));
    }
};

MORVANTEEL_X11_TEST_MAIN(FloatingGlassTest)
#include "tst_floatingglass.moc"
