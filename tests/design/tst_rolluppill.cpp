/*
 * Qt Test cases for FenceRollUpPillView, the capsule that stands in for a rolled-up fence. Each
 * test builds a PillFixture, which shows a 360 by 46 window holding one pill over a violet fence
 * of one to three tabs, counts onExpand calls and collects the tab ids passed to the switch
 * handler. Tests reach the pill's inner widgets by object name through part(), feed it changed
 * fences through setFence, and then check layout, marks, the tab menu, expansion animations and
 * in-place updates.
 */
#include "design/FenceRollUpPillView.h"
#include "design/GlassTextLabel.h"
#include "design/GlassTransition.h"
#include "support/DesignTestSupport.h"
#include "support/MenuTexts.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace mv::testing;

namespace {

struct PillFixture {
    // Members are destroyed in reverse order, so the window and its child pill go before the
    // environment the pill was built with.
    DesignEnvironment environment;
    QWidget window;
    FenceRollUpPillView* pill = nullptr;
    FenceModel fence;
    int expands = 0;
    QList<QUuid> switched;
    bool ok = false;

    // tabCount must be 0 to 3, since titles holds three entries; the first tab gets bolt.fill and
    // any later tab gets globe.
    explicit PillFixture(int tabCount)
    {
        QList<FenceTab> tabs;
        const QStringList titles{QStringLiteral("效率工具"), QStringLiteral("研发文档"), QStringLiteral("工作流")};
        for (int i = 0; i < tabCount; ++i)
            tabs.append(makeTab(titles[i], i == 0 ? QStringLiteral("bolt.fill") : QStringLiteral("globe")));
        fence = makeFence(QStringLiteral("高频启动台"), tabs, FenceTintPalette::violet);
        pill = new FenceRollUpPillView(environment, &window);
        pill->setFence(fence);
        // The lambda captures this, so the fixture must outlive every expansion the pill reports.
        pill->onExpand = [this] { ++expands; };
        window.resize(360, 46);
        pill->resize(360, 46);
        window.show();
        // isVisible checks in the tests only hold once the window is shown, so ok records whether
        // it was exposed in time.
        ok = QTest::qWaitForWindowExposed(&window);
    }

    // findChild searches all descendants and gives null for an unknown name, which the tests
    // dereference directly.
    template<class T>
    T* part(const char* name) const { return pill->findChild<T*>(QString::fromLatin1(name)); }
};

} // namespace

class RollUpPillTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test locations, so the run leaves the user's own settings
    // and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void structure()
    {
        PillFixture f(1);
        QVERIFY(f.ok);
        QCOMPARE(f.pill->height(), 46);
        QCOMPARE(f.part<QWidget>("iconBadge")->size(), QSize(28, 28));
        QCOMPARE(f.part<QWidget>("iconBadge")->x(), 12);
        QCOMPARE(f.pill->expandButton()->size(), QSize(26, 26));
        QCOMPARE(f.pill->expandButton()->symbolName(), QStringLiteral("chevron.down"));
        QCOMPARE(f.pill->expandButton()->toolTip(), QStringLiteral("展开围栏"));
        QCOMPARE(f.pill->expandButton()->accessibleName(), QStringLiteral("展开 高频启动台"));
        QCOMPARE(f.part<GlassTextLabel>("titleLabel")->text(), QStringLiteral("高频启动台"));
        QCOMPARE(f.part<GlassTextLabel>("activeTabLabel")->text(), QStringLiteral("效率工具"));
        QVERIFY(!f.part<QWidget>("pinMark")->isVisible());
        QVERIFY(!f.part<QWidget>("lockMark")->isVisible());
        // The capsule glass of the fence's tint and opacity, interactive, not highlighted.
        QCOMPARE(f.pill->modifier(), liquidGlassCapsule(FenceTintPalette::violet, 0.72, true, false));
    }

    void marksAndSecondLine()
    {
        PillFixture f(1);
        FenceModel fence = f.fence;
        fence.isPinned = true;
        fence.isLocked = true;
        f.pill->setFence(fence);
        QVERIFY(f.part<QWidget>("pinMark")->isVisible());
        QVERIFY(f.part<QWidget>("lockMark")->isVisible());
        // The pin mark is laid out to the left of the lock mark.
        QVERIFY(f.part<QWidget>("pinMark")->x() < f.part<QWidget>("lockMark")->x());
        // With no tabs there is no active tab title, so the second line must hide.
        fence.tabs.clear();
        f.pill->setFence(fence);
        QVERIFY(!f.part<QWidget>("activeTabLabel")->isVisible());
    }

    void tabMenuNeedsTwoTabsAndAHandler_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<bool>("handler");
        QTest::addColumn<bool>("menu");
        // A menu only for a fence of several tabs with a switch handler; otherwise the plain badge.
        QTest::newRow("one tab with handler") << 1 << true << false;
        QTest::newRow("two tabs without handler") << 2 << false << false;
        QTest::newRow("two tabs with handler") << 2 << true << true;
    }

    void tabMenuNeedsTwoTabsAndAHandler()
    {
        QFETCH(int, tabs);
        QFETCH(bool, handler);
        QFETCH(bool, menu);
        PillFixture f(tabs);
        if (handler)
            f.pill->setOnSwitchTab([&f](const QUuid& id) { f.switched.append(id); });
        QCOMPARE(f.pill->showsTabMenu(), menu);
        QCOMPARE(f.pill->tabMenuButton()->isVisible(), menu);
        // The widget named "badge" hides whenever the menu button shows, yet badge() stays visible
        // in every row.
        QCOMPARE(f.part<QWidget>("badge")->isVisible(), !menu);
        QCOMPARE(f.pill->badge()->isVisible(), true);
    }

    void pickingATabSwitches()
    {
        PillFixture f(3);
        f.pill->setOnSwitchTab([&f](const QUuid& id) { f.switched.append(id); });
        QTest::mouseClick(f.pill->tabMenuButton(), Qt::LeftButton);
        // The click opens the tab menu as the active popup, which is how the test finds it.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList items;
        for (QAction* a : menu->actions())
            items.append(a->text() + u'|' + a->property("symbolName").toString());
        QCOMPARE(items, (QStringList{QStringLiteral("效率工具|bolt.fill"), QStringLiteral("研发文档|globe"), QStringLiteral("工作流|globe")}));
        // Clicks the centre of the third action, so the handler should get the id of tabs[2]
        // (工作流).
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[2]).center());
        // QTRY_COMPARE waits, so the switch is also seen if it arrives on a later pass of the
        // event loop.
        QTRY_COMPARE(f.switched, QList<QUuid>{f.fence.tabs[2].id});
        QCOMPARE(f.expands, 0);
        QCOMPARE(f.pill->expandTransition().runCount(), 0); // switching is not animated
    }

    // Tab titles are user text: the menu shows them as typed, an "&" included.
    void tabMenuShowsTitlesAsTyped()
    {
        PillFixture f(2);
        FenceModel fence = f.fence;
        fence.tabs[0].title = QStringLiteral("R&D 研发");
        fence.tabs[1].title = QStringLiteral("Tom & Jerry");
        f.pill->setFence(fence);
        f.pill->setOnSwitchTab([&f](const QUuid& id) { f.switched.append(id); });
        // createTabMenu hands back a menu with no parent, and unique_ptr deletes it when the test
        // ends.
        const std::unique_ptr<QMenu> menu(f.pill->createTabMenu(nullptr));
        QVERIFY(menu);
        QStringList shown;
        QStringList iconTexts;
        for (QAction* a : menu->actions()) {
            shown.append(shownMenuText(a->text()));
            iconTexts.append(a->iconText());
        }
        const QStringList typed{QStringLiteral("R&D 研发"), QStringLiteral("Tom & Jerry")};
        // Qt treats a bare "&" in action text as a mnemonic marker, so both the shown text and
        // iconText must still equal the typed titles.
        QCOMPARE(shown, typed);
        QCOMPARE(iconTexts, typed);
    }

    void expanding_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<int>("kind");
        // Both roads expand with uiDefault, or crossfade under reduce motion.
        QTest::newRow("double click") << true << false << int(GlassAnimationKind::uiDefault);
        QTest::newRow("button") << false << false << int(GlassAnimationKind::uiDefault);
        QTest::newRow("double click reduced") << true << true << int(GlassAnimationKind::reducedCrossfade);
        QTest::newRow("button reduced") << false << true << int(GlassAnimationKind::reducedCrossfade);
    }

    void expanding()
    {
        QFETCH(bool, doubleClick);
        QFETCH(bool, reduceMotion);
        QFETCH(int, kind);
        PillFixture f(2);
        // Reduce motion is set after construction, so the pill must read it when expanding rather
        // than when it is built.
        f.environment.setReduceMotion(reduceMotion);
        if (doubleClick) {
            // Anywhere on the capsule, the title included.
            QTest::mouseDClick(f.part<QWidget>("titleLabel"), Qt::LeftButton);
        } else {
            QTest::mouseClick(f.pill->expandButton(), Qt::LeftButton);
        }
        QCOMPARE(f.expands, 1);
        // The transition records the kind of its last run, and that kind must match the row:
        // uiDefault normally, reducedCrossfade under reduce motion.
        QCOMPARE(int(*f.pill->expandTransition().lastKind()), kind);
    }

    void updatesInPlace()
    {
        PillFixture f(2);
        // The pointer is kept to prove that setFence reuses the title label instead of rebuilding
        // it.
        QWidget* title = f.part<QWidget>("titleLabel");
        FenceModel fence = f.fence;
        fence.title = QStringLiteral("新名字");
        // Moving activeTabID to the second tab must change the second line to 研发文档.
        fence.activeTabID = fence.tabs[1].id;
        f.pill->setFence(fence);
        QCOMPARE(f.part<QWidget>("titleLabel"), title);
        QCOMPARE(f.part<GlassTextLabel>("activeTabLabel")->text(), QStringLiteral("研发文档"));
        QCOMPARE(f.pill->expandButton()->accessibleName(), QStringLiteral("展开 新名字"));
    }
};

QTEST_MAIN(RollUpPillTest)
#include "tst_rolluppill.moc"
