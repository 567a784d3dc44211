/*
 * Tests the fence tab strip view by building it through a fixture, then checking capsule order and
 * spacing, selection reporting and its transition kind, when the add button and the close item
 * appear, reuse of capsules by ID, scrolling that keeps every tab reachable, and the reduce
 * transparency look. Every test slot builds its own fixture, and the fixture's handlers only
 * record what the strip reports, so assertions compare those records against the tab IDs. Tests
 * that depend on real geometry first check that the window was exposed. Some tests also save
 * screenshots under the build directory.
 */
#include "design/FenceTabStripView.h"
#include "design/GlassTransition.h"
#include "design/LiquidGlassButton.h"
#include "support/DesignTestSupport.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>
#include <QMenu>
#include <QDir>
#include <QtTest>

using namespace mv;
using namespace mv::testing;
using namespace Qt::StringLiterals;

namespace {

// The environment is declared before the window, so it is constructed first and destroyed last,
// outliving the strip that was built with it.
struct StripFixture {
    DesignEnvironment environment;
    QWidget window;
    FenceTabStripView* strip = nullptr;
    QList<FenceTab> tabs;
    QList<QUuid> selected;
    QList<QUuid> closed;
    // adds counts add-button presses; ok holds whether the window was exposed, and geometry tests
    // assert it first.
    int adds = 0;
    bool ok = false;

    explicit StripFixture(int count)
    {
        // The strip is a child of the window, so the window deletes it; the fixture only keeps a
        // pointer.
        strip = new FenceTabStripView(environment, &window);
        // Titles cycle by index modulo three, so with nine tabs, tab four gets titles[1] and
        // titles repeat while IDs stay distinct.
        const QStringList titles{QStringLiteral("暂存桌面"), QStringLiteral("工作文档"), QStringLiteral("截屏归档")};
        for (int i = 0; i < count; ++i)
            tabs.append(makeTab(titles[i % titles.size()], QStringLiteral("doc.text.fill")));
        strip->setTabs(tabs);
        // value(0) yields a default-constructed tab instead of reading out of range when count is
        // zero.
        strip->setActiveTabID(tabs.value(0).id);
        strip->setTint(FenceTintPalette::mint);
        // The handler only records the ID and never calls setActiveTabID, so the first tab stays
        // active unless a test changes it.
        strip->onSelectTab = [this](const QUuid& id) { selected.append(id); };
        window.resize(420, 40);
        // The strip is not in a layout, so it is sized by hand to match the window.
        strip->resize(420, 40);
        window.show();
        ok = QTest::qWaitForWindowExposed(&window);
    }

    QMenu* openMenu(FenceTabCapsule* capsule)
    {
        const QPoint at = capsule->rect().center();
        // The event position is at the capsule's centre in capsule coordinates, with the matching
        // global point.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, capsule->mapToGlobal(at));
        QApplication::sendEvent(capsule, &event);
        // sendEvent runs the handler synchronously, so any menu it opened is already the active
        // popup; a null result means no menu was offered.
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
};

} // namespace

class TabStripTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode keeps QStandardPaths away from the user's real locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void capsulesInListOrder()
    {
        StripFixture f(3);
        QVERIFY(f.ok);
        const auto capsules = f.strip->capsules();
        QCOMPARE(capsules.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(capsules[i]->tabID(), f.tabs[i].id);
            QCOMPARE(capsules[i]->text(), f.tabs[i].title);
            QCOMPARE(capsules[i]->accessibleName(), QString()); // the visible title serves
            QCOMPARE(capsules[i]->toolTip(), QString());
            QCOMPARE(capsules[i]->isActive(), i == 0);
        }
        QVERIFY(capsules[0]->geometry().right() < capsules[1]->x());
        // QRect::right() is left + width - 1, hence the extra 1 when measuring the 6-pixel gap
        // between capsules.
        QCOMPARE(capsules[1]->x() - capsules[0]->geometry().right() - 1, 6);
        // The first capsule sits 12 pixels in from the strip's left edge.
        QCOMPARE(capsules[0]->x(), 12);
    }

    void pressingATabSelectsIt_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<int>("kind");
        // Selecting springs with quickPress, or crossfades under reduce motion.
        QTest::newRow("motion") << false << int(GlassAnimationKind::quickPress);
        // The kind is carried as an int so the data column needs no registered enum type.
        QTest::newRow("reduced") << true << int(GlassAnimationKind::reducedCrossfade);
    }

    void pressingATabSelectsIt()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(int, kind);
        StripFixture f(3);
        // Reduce motion is set before the click because the transition kind is chosen when the
        // press happens.
        f.environment.setReduceMotion(reduceMotion);
        QTest::mouseClick(f.strip->capsules()[2], Qt::LeftButton);
        QCOMPARE(f.selected, QList<QUuid>{f.tabs[2].id});
        // lastKind() is dereferenced, so a press must have recorded a kind before this comparison.
        QCOMPARE(int(*f.strip->selectionTransition().lastKind()), kind);
        // The strip keeps no selection of its own.
        QVERIFY(f.strip->capsules()[0]->isActive());
        // Pressing the active tab reports it as well.
        QTest::mouseClick(f.strip->capsules()[0], Qt::LeftButton);
        QCOMPARE(f.selected.size(), 2);
        QCOMPARE(f.selected[1], f.tabs[0].id);
    }

    void addButtonOnlyWithAHandler()
    {
        StripFixture f(2);
        QVERIFY(!f.strip->addButton()->isVisible());
        f.strip->setOnAddTab([&f] { ++f.adds; });
        QVERIFY(f.strip->addButton()->isVisible());
        QCOMPARE(f.strip->addButton()->toolTip(), QStringLiteral("新建标签页"));
        QCOMPARE(f.strip->addButton()->accessibleName(), QStringLiteral("新建标签页"));
        QCOMPARE(f.strip->addButton()->size(), QSize(24, 24));
        QCOMPARE(f.strip->addButton()->symbolName(), QStringLiteral("plus"));
        QTest::mouseClick(f.strip->addButton(), Qt::LeftButton);
        QCOMPARE(f.adds, 1);
        // After the last tab.
        QVERIFY(f.strip->addButton()->x() > f.strip->capsules().last()->geometry().right());
    }

    void closeItemNeedsTwoTabsAndAHandler()
    {
        // With a single tab, no menu opens even though a close handler is set.
        StripFixture single(1);
        single.strip->setOnCloseTab([&single](const QUuid& id) { single.closed.append(id); });
        QVERIFY(!single.openMenu(single.strip->capsules()[0]));

        StripFixture f(2);
        QVERIFY(!f.openMenu(f.strip->capsules()[1])); // no handler yet
        f.strip->setOnCloseTab([&f](const QUuid& id) { f.closed.append(id); });
        // Capsule 1 is closed first, then capsule 0. The handler only records IDs and removes
        // nothing, so capsules[0] is still valid and the count goes to one and then two.
        for (int i : {1, 0}) {
            QMenu* menu = f.openMenu(f.strip->capsules()[i]);
            QVERIFY(menu);
            QCOMPARE(menu->actions().size(), 1);
            QAction* close = menu->actions().first();
            QCOMPARE(close->text(), QStringLiteral("关闭标签页"));
            QCOMPARE(close->property("symbolName").toString(), QStringLiteral("xmark"));
            // The click goes to the action's centre in menu coordinates; QTRY_COMPARE polls in
            // case the close is reported after events run.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(close).center());
            QTRY_COMPARE(f.closed.size(), i == 1 ? 1 : 2);
            QCOMPARE(f.closed.last(), f.tabs[i].id);
        }
    }

    void updatesInPlaceByID()
    {
        StripFixture f(3);
        FenceTabCapsule* second = f.strip->capsule(f.tabs[1].id);
        FenceTabCapsule* third = f.strip->capsule(f.tabs[2].id);
        // The new list reverses the last two tabs, drops the first and renames one, so pointer
        // equality below proves capsules are kept by ID rather than rebuilt.
        QList<FenceTab> changed{f.tabs[2], f.tabs[1]};
        changed[1].title = QStringLiteral("文档");
        f.strip->setTabs(changed);
        f.strip->setActiveTabID(changed[1].id);
        QApplication::processEvents();
        const auto capsules = f.strip->capsules();
        QCOMPARE(capsules.size(), 2);
        QCOMPARE(capsules[0], third);
        QCOMPARE(capsules[1], second);
        QCOMPARE(second->text(), QStringLiteral("文档"));
        QVERIFY(second->isActive() && !third->isActive());
        // The dropped capsule may linger until events run, so its absence is polled.
        QTRY_VERIFY(!f.strip->capsule(f.tabs[0].id));
    }

    // More tabs than the strip is wide: the wheel scrolls them into reach, and the active tab is
    // always scrolled into view.
    void everyTabStaysReachable()
    {
        StripFixture f(9);
        QVERIFY(f.ok);
        // At 240 pixels, nine capsules overflow and the last one starts out hidden.
        f.strip->resize(240, 40);
        QApplication::processEvents();
        QWidget* viewport = f.strip;
        // A tab counts as shown only when its whole capsule rectangle, mapped into the strip, lies
        // inside the strip.
        const auto shown = [&](const QUuid& id) {
            const FenceTabCapsule* capsule = f.strip->capsule(id);
            const QRect inViewport(capsule->mapTo(viewport, QPoint()), capsule->size());
            return viewport->rect().contains(inViewport);
        };
        QVERIFY(shown(f.tabs.first().id));
        QVERIFY(!shown(f.tabs.last().id));

        // Each wheel event is one downward notch of -120; forty turns bound the loop if scrolling
        // never reaches the end.
        for (int turn = 0; turn < 40 && !shown(f.tabs.last().id); ++turn) {
            const QPointF at(viewport->rect().center());
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        QVERIFY(shown(f.tabs.last().id));

        // A tab other than the current active one is chosen so the call is a real change that
        // should scroll.
        f.strip->setActiveTabID(f.tabs.first().id == f.strip->activeTabID() ? f.tabs[1].id : f.tabs.first().id);
        QTRY_VERIFY(shown(f.strip->activeTabID()));
        f.strip->setActiveTabID(f.tabs.last().id);
        QTRY_VERIFY(shown(f.tabs.last().id));
        const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(f.strip->grab().save(folder + QStringLiteral("/tabstrip-scrolled-to-the-last.png")));
        f.strip->setActiveTabID(f.tabs.first().id);
        QTRY_VERIFY(shown(f.tabs.first().id));

        // A tab the keyboard reaches comes into view too.
        QVERIFY(!shown(f.tabs.last().id));
        f.strip->capsule(f.tabs.last().id)->setFocus(Qt::TabFocusReason);
        // Checked without polling, so scrolling to a focused capsule must happen within setFocus.
        QVERIFY(shown(f.tabs.last().id));
    }

    void addButtonWholeAtRest_data()
    {
        QTest::addColumn<int>("tabCount");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("overflows");
        // The plus is whole and takes clicks at rest, beside the last tab while the tabs fit and
        // at the strip's right end when they overflow; only then does the cut edge fade.
        QTest::newRow("three tabs fit in 420") << 3 << 420 << false;
        QTest::newRow("two tabs fit in 260") << 2 << 260 << false;
        QTest::newRow("nine tabs overflow 420") << 9 << 420 << true;
        QTest::newRow("three tabs overflow 260") << 3 << 260 << true;
        // At 150 pixels even three tabs overflow, which leaves the least room beside the plus.
        QTest::newRow("three tabs overflow 150") << 3 << 150 << true;
    }

    void addButtonWholeAtRest()
    {
        QFETCH(int, tabCount);
        QFETCH(int, width);
        QFETCH(bool, overflows);
        StripFixture f(tabCount);
        QVERIFY(f.ok);
        f.strip->setOnAddTab([&f] { ++f.adds; });
        f.window.resize(width, 40);
        f.strip->resize(width, 40);
        QApplication::processEvents();

        LiquidGlassButton* add = f.strip->addButton();
        QVERIFY(add->isVisible());
        const QRect button(add->mapTo(f.strip, QPoint()), add->size());
        QCOMPARE(button.size(), QSize(24, 24));
        QVERIFY2(f.strip->rect().contains(button), qPrintable(u"%1,%2 %3x%4"_s.arg(button.x()).arg(button.y())
                                                                  .arg(button.width()).arg(button.height())));
        // The button keeps at least 12 pixels clear of the strip's right edge.
        QVERIFY(button.right() <= f.strip->width() - 12);
        // Nothing of the tabs shows over it.
        const QRect tabsShown = f.strip->tabViewportRect();
        QVERIFY(!tabsShown.intersects(button));
        for (FenceTabCapsule* capsule : f.strip->capsules()) {
            const QRect shown = QRect(capsule->mapTo(f.strip, QPoint()), capsule->size()) & tabsShown;
            QVERIFY(!shown.intersects(button));
        }
        // childAt confirms the plus is the topmost widget at its centre, so clicks reach it and
        // not a capsule.
        QCOMPARE(f.strip->childAt(button.center()), add);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(f.adds, 1);

        FenceTabCapsule* last = f.strip->capsules().last();
        const QRect lastTab(last->mapTo(f.strip, QPoint()), last->size());
        if (overflows) {
            QVERIFY(!tabsShown.contains(lastTab));
            QCOMPARE(f.strip->fadedEdges(), Qt::Edges(Qt::RightEdge));
            // When overflowing, the button is pinned to the right inset: at width 420, right() is
            // 407, so it spans 384 to 407.
            QCOMPARE(button.right(), f.strip->width() - 12 - 1);
        } else {
            QVERIFY(tabsShown.contains(lastTab));
            QCOMPARE(f.strip->fadedEdges(), Qt::Edges());
            // When the tabs fit, the plus follows the last tab with the same 6-pixel gap used
            // between capsules.
            QCOMPARE(button.left() - lastTab.right() - 1, 6);
        }

        // The fade shows: the row's ink at the cut edge is drawn faint in the strip.
        QWidget* row = f.strip->findChild<QWidget*>(QStringLiteral("tabRow"));
        const QImage rowImage = renderOver(*row, Qt::white);
        const QImage stripImage = renderOver(*f.strip, Qt::white);
        // Ink sums 255 minus grey down a column, so a pure white column scores zero.
        const auto ink = [](const QImage& image, int x) {
            int sum = 0;
            for (int y = 0; y < image.height(); ++y)
                sum += 255 - qGray(image.pixel(x, y));
            return sum;
        };
        const int edge = tabsShown.right() - 2;
        // The sample column sits 2 pixels inside the viewport's right edge; it is shifted by the
        // row's offset to read the row image at the same place.
        const int rowInk = ink(rowImage, edge - row->mapTo(f.strip, QPoint()).x());
        const int stripInk = ink(stripImage, edge);
        if (overflows && rowInk > 0)
            QVERIFY2(stripInk * 2 < rowInk, qPrintable(u"%1 of %2"_s.arg(stripInk).arg(rowInk)));
        else
            QVERIFY(std::abs(stripInk - rowInk) <= 2 * row->height());

        const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
        QVERIFY(QDir().mkpath(folder));
        // Spaces become hyphens for the file name, so "three tabs fit in 420" saves as
        // tabstrip-three-tabs-fit-in-420.png.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        QVERIFY(stripImage.save(folder + u"/tabstrip-"_s + tag + u".png"_s));

        if (overflows) {
            // Scrolled to the end, the other edge fades and the plus stays where it was.
            f.strip->setActiveTabID(f.tabs.last().id);
            QTRY_VERIFY(f.strip->fadedEdges() & Qt::LeftEdge);
            QVERIFY(!(f.strip->fadedEdges() & Qt::RightEdge));
            // The plus must not move when the tabs scroll.
            QCOMPARE(QRect(add->mapTo(f.strip, QPoint()), add->size()), button);
            QVERIFY(renderOver(*f.strip, Qt::white).save(folder + u"/tabstrip-"_s + tag + u"-at-the-end.png"_s));
        }
    }

    void opaqueActiveTab()
    {
        // Under reduce transparency the active tab is a tinted capsule (0.26) with a border; inactive ones are unchanged.
        StripFixture f(2);
        f.environment.setReduceTransparency(true);
        QWidget* row = f.strip->findChild<QWidget*>(QStringLiteral("tabRow"));
        // The row is laid out at its current size so the capsule geometry read below matches what
        // is rendered.
        layOut(*row, row->size());
        const QImage image = renderOver(*row, Qt::white);
        const QRect active = f.strip->capsules()[0]->geometry();
        // Expected fill is mint at 26 percent opacity composited over white.
        const QColor expected = blend(Qt::white, withOpacity(swiftUIColor(FenceTintPalette::mint), 0.26));
        // A spot inside the capsule, left of the symbol.
        const QColor actual = image.pixelColor(active.left() + 5, active.center().y());
        // Only red and green are compared, each within 2, to allow for rounding in blending.
        QVERIFY(std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2);
        const QRect inactive = f.strip->capsules()[1]->geometry();
        // An inactive capsule is expected as black at 6 percent over white; only red is checked.
        const QColor plain = blend(Qt::white, withOpacity(Qt::black, 0.06));
        QVERIFY(std::abs(image.pixelColor(inactive.left() + 5, inactive.center().y()).red() - plain.red()) <= 2);
    }
};

// QTEST_MAIN provides main, creating the application object the widget tests need and running
// every private slot.
QTEST_MAIN(TabStripTest)
#include "tst_tabstrip.moc"
