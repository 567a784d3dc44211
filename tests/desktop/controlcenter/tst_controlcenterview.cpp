/*
 * Drives ControlCenterView under QtTest, checking its sidebar, the shown page, the quick switches,
 * the status line, and the accent and backdrop. Each slot builds its own ViewFixture over a
 * two-workspace store, then acts through clicks, keys or store writes and checks the view and the
 * store. The selected tab belongs to a PageOwner, which the view reads and writes through a
 * binding made by bindControlCenterTab, so page changes can start from either side. An optional
 * page factory records every page request, so tests can count page builds and check the inputs
 * each page gets. The header test instead uses the real page factory and saves a screenshot for
 * each tab and size.
 */
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassIconBadge.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassWallpaperBackdrop.h"
#include "desktop/commands/support/CommandSpies.h"
#include "desktop/controlcenter/AppearanceLabTabView.h"
#include "desktop/controlcenter/CompanionCanvasPreviewTabView.h"
#include "desktop/controlcenter/CompanionSegmentedPicker.h"
#include "desktop/controlcenter/ControlCenterPages.h"
#include "desktop/controlcenter/ControlCenterView.h"
#include "desktop/controlcenter/SmartRulesAndDryRunTabView.h"
#include "desktop/controlcenter/support/HeaderFit.h"
#include "desktop/controlcenter/QuickControlSwitch.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "support/FakeDesktopServices.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

// Registers the tab enum with Qt's meta-type system, which QTest::addColumn and QFETCH need before
// they can carry it in data rows.
Q_DECLARE_METATYPE(mv::ControlCenterTab)

// Stands in for the runtime: keeps the page, and may refuse to change it.
class PageOwner final : public QObject {
    Q_OBJECT

public:
    ControlCenterTab page() const { return m_page; }
    // Counts every call in writes, including refused and no-op ones, so tests can tell whether the
    // view wrote back at all. It emits pageChanged only when changes are accepted and the page
    // really differs. A refused write therefore sends no signal, and the view must fall back to
    // what page() returns.
    void setPage(ControlCenterTab page)
    {
        ++writes;
        if (!acceptsChanges || m_page == page)
            return;
        m_page = page;
        Q_EMIT pageChanged();
    }

    // When false, setPage keeps m_page as it is, which models a runtime that refuses a new page.
    bool acceptsChanges = true;
    // Calls to setPage since the last reset, whether accepted or not; tests zero it before
    // counting.
    int writes = 0;

Q_SIGNALS:
    void pageChanged();

private:
    // Starts on workspaces, the page the tests expect the view to show when nothing has set
    // another.
    ControlCenterTab m_page = ControlCenterTab::workspaces;
};

namespace {

// Lets data rows name a switch; ViewFixture::quickSwitch maps each value to the view's accessor.
enum class QuickSwitch { peek, curtain, lock };

// What a page factory was asked for.
struct PageRequest {
    ControlCenterTab tab;
    // Kept as addresses so tests can compare them with the fixture's own store and manager,
    // proving each page got those very objects.
    MorvanteelStore* store;
    DesktopPanelManager* panelManager;
};

// The store, its panels, the page owner and the view over them, shown on the offscreen screen.
struct ViewFixture : TwoWorkspaceStore {
    // Declared before asked because members are initialised in declaration order and the spies
    // attach to commands when they are built.
    DesktopCommands commands;
    CommandSpies asked{commands};
    FakeDesktopServices services;
    DesignEnvironment environment;
    // Declared after the store, commands, services and environment it takes by reference, so those
    // already exist when it is made.
    std::unique_ptr<DesktopPanelManager> manager =
        std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
    // Held by unique_ptr so one test can destroy the owner while the view is still alive.
    std::unique_ptr<PageOwner> owner = std::make_unique<PageOwner>();
    // Filled only when the fixture has a page factory, with one entry, in order, for each page the
    // view asks for.
    QList<PageRequest> pageRequests;
    // Each workspaces page made gets a "调色" button for this fence.
    QUuid inspectedFence = mv::newUuid();
    // Declared last, so it is destroyed first, before the owner, manager, commands and store it
    // was built over.
    std::unique_ptr<ControlCenterView> view;

    // With the default false the factory stays empty; the tests then expect a page whose pageTitle
    // label carries the tab's title.
    explicit ViewFixture(bool withPageFactory = false)
    {
        ControlCenterView::PageFactory factory;
        if (withPageFactory) {
            // Records each request, then gives a real page only for workspaces; for every other
            // tab it returns nullptr, and the view shows its placeholder instead.
            factory = [this](ControlCenterTab tab, const ControlCenterPageInputs& inputs) -> QWidget* {
                pageRequests.append({tab, &inputs.store, &inputs.panelManager});
                if (tab != ControlCenterTab::workspaces)
                    return nullptr; // the placeholder
                auto* page = new QPushButton(u"调色"_s);
                page->setObjectName(u"inspectButton"_s);
                // The lambda captures the inspect callback and the fence id by value, so a click
                // does not reach back into the fixture or the inputs. The page is the connection's
                // context, so the connection goes away when the page is deleted.
                QObject::connect(page, &QPushButton::clicked, page,
                                 [inspect = inputs.onInspectAppearance, id = inspectedFence] { inspect(id); });
                return page;
            };
        }
        // The binding is made from the owner's getter, setter and change signal; this is how the
        // view follows the owner and how a row click writes to it.
        view = std::make_unique<ControlCenterView>(
            *store, *manager, services,
            bindControlCenterTab(owner.get(), &PageOwner::page, &PageOwner::setPage, &PageOwner::pageChanged),
            commands, environment, factory);
        // 1080 by 700 is above the 960 by 640 minimum that the sidebar test checks.
        view->resize(1080, 700);
        view->show();
        // Geometry and item rects are only reliable once the window is exposed. If that never
        // happens no test can go on, so qFatal ends the whole run.
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("the control center was not exposed");
    }

    QuickControlSwitch* quickSwitch(QuickSwitch which) const
    {
        switch (which) {
        case QuickSwitch::peek: return view->peekSwitch();
        case QuickSwitch::curtain: return view->curtainSwitch();
        case QuickSwitch::lock: return view->lockSwitch();
        }
        // Reached only for a value outside the three enumerators, since every case returns.
        return nullptr;
    }

    void clickRow(int row) const
    {
        QListWidget* list = view->pageList();
        // Clicks the centre of the row's visual rect on the viewport, which is where a list
        // receives mouse events, so selection takes the same path a user click does.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    QString placeholderTitle() const
    {
        // Gives an empty string when there is no current page or no child named pageTitle, so a
        // wrong page fails the compare instead of crashing.
        auto* label = view->currentPage() ? view->currentPage()->findChild<GlassTextLabel*>(u"pageTitle"_s) : nullptr;
        return label ? label->text() : QString();
    }

    // The preferences as the state file holds them.
    QJsonObject savedPreferences() const
    {
        // If the state file does not parse, the document is null and the object is empty; each
        // flag then reads as false in the compares.
        return QJsonDocument::fromJson(stateOnDisk()).object().value(u"preferences"_s).toObject();
    }

    // isHidden reflects an explicit hide, independent of whether the parent is currently visible.
    bool statusBoxShown() const { return !view->statusBox()->isHidden(); }
};

int rowOf(ControlCenterTab tab)
{
    // Relies on the list rows following allCases order, which the sidebar test checks; indexOf
    // gives -1 for a tab not in the list.
    return int(allCases<ControlCenterTab>().indexOf(tab));
}

// Adds a "tab" column and one row per tab, named by its raw value; several data functions share
// it.
void addPageRows()
{
    QTest::addColumn<ControlCenterTab>("tab");
    for (const ControlCenterTab tab : allCases<ControlCenterTab>())
        QTest::newRow(rawValue(tab).toUtf8().constData()) << tab;
}

} // namespace

// Each slot builds its own fixture, so no state carries from one test to the next apart from files
// on disk.
class ControlCenterViewTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations, so anything the store saves there
        // stays out of the user's real directories.
        QStandardPaths::setTestModeEnabled(true);
    }

    // -- the sidebar --------------------------------------------------------------------------

    void sidebarShowsThePagesAndTheirControls()
    {
        ViewFixture fixture;
        QListWidget* list = fixture.view->pageList();
        // Four rows, one per tab; the loop then checks text, raw value and symbol name row by row
        // against allCases.
        QCOMPARE(list->count(), 4);
        const QList<ControlCenterTab> tabs = allCases<ControlCenterTab>();
        for (int row = 0; row < tabs.size(); ++row) {
            QCOMPARE(list->item(row)->text(), title(tabs.at(row)));
            QCOMPARE(list->item(row)->data(ControlCenterView::pageTabRole).toString(), rawValue(tabs.at(row)));
            QCOMPARE(list->item(row)->data(ControlCenterView::pageSymbolRole).toString(), symbolName(tabs.at(row)));
        }
        QCOMPARE(fixture.view->peekSwitch()->text(), u"Peek 桌面透视 (Alt+Space)"_s);
        QCOMPARE(fixture.view->curtainSwitch()->text(), u"隐身隐藏围栏 (Alt+H)"_s);
        QCOMPARE(fixture.view->lockSwitch()->text(), u"全局锁定布局"_s);
        QCOMPARE(fixture.view->spotSearchButton()->title(), u"SpotSearch 检索 (Super+K)"_s);
        QCOMPARE(fixture.view->spotSearchButton()->systemImage(), std::optional(u"magnifyingglass"_s));
        QVERIFY(fixture.view->spotSearchButton()->isCompact());
        QVERIFY(!fixture.view->spotSearchButton()->isProminent());
        QCOMPARE(fixture.view->headerBadge()->systemName(), u"sparkles.rectangle.stack.fill"_s);
        QCOMPARE(fixture.view->headerBadge()->badgeSize(), 34.0);

        QStringList texts;
        for (const GlassTextLabel* label : fixture.view->findChildren<GlassTextLabel*>())
            texts.append(label->text());
        QVERIFY(texts.contains(u"Morvanteel"_s));
        QVERIFY(texts.contains(u"澄栩围栏控制中心"_s));
        QVERIFY(texts.contains(u"桌面快捷控制"_s));

        const QWidget* sidebar = fixture.view->findChild<QWidget*>(u"sidebar"_s);
        QVERIFY(sidebar);
        // The sidebar must keep its width between 220 and 280 at the fixture's 1080-wide window.
        QVERIFY(sidebar->width() >= 220 && sidebar->width() <= 280);
        QVERIFY(fixture.view->minimumSize() == QSize(960, 640));
    }

    // -- the selected page, both ways ---------------------------------------------------------

    // Any writer of the owner's page (a deep link, the status menu) moves the list and the page.
    void thePageFollowsItsOwner_data() { addPageRows(); }
    void thePageFollowsItsOwner()
    {
        QFETCH(ControlCenterTab, tab);
        ViewFixture fixture;
        fixture.owner->setPage(tab);
        // The list row, the view's tab and the page's title must all agree after a change that
        // came only from the owner.
        QCOMPARE(fixture.view->pageList()->currentRow(), rowOf(tab));
        QCOMPARE(fixture.view->currentPageTab(), tab);
        QCOMPARE(fixture.placeholderTitle(), title(tab));
    }

    // A click on a row writes the owner's page; the page shown then follows the owner.
    void choosingARowWritesTheOwner_data() { addPageRows(); }
    void choosingARowWritesTheOwner()
    {
        QFETCH(ControlCenterTab, tab);
        ViewFixture fixture;
        // Starts the owner somewhere other than tab so the click is a real change. For the
        // smartRules row, the usual start would equal tab, so companion is used instead.
        fixture.owner->setPage(tab == ControlCenterTab::smartRules ? ControlCenterTab::companion
                                                                   : ControlCenterTab::smartRules);
        fixture.clickRow(rowOf(tab));
        QCOMPARE(fixture.owner->page(), tab);
        QCOMPARE(fixture.view->currentPageTab(), tab);
        QCOMPARE(fixture.placeholderTitle(), title(tab));
    }

    // Following the owner is not a choice: it writes nothing back.
    void followingTheOwnerWritesNothingBack()
    {
        ViewFixture fixture;
        // Zeroes the count after construction, so the only write counted is the test's own
        // setPage; a result of 1 shows that following pageChanged never calls setPage back.
        fixture.owner->writes = 0;
        fixture.owner->setPage(ControlCenterTab::appearance);
        QCOMPARE(fixture.owner->writes, 1);
    }

    // The owner decides: when it keeps its page, the list goes back to that page.
    void anOwnerThatKeepsItsPageWins()
    {
        ViewFixture fixture;
        fixture.owner->setPage(ControlCenterTab::smartRules);
        // The QPointer would become null if the refused click destroyed the page; the last compare
        // also demands the very same object, not a rebuilt one.
        QPointer<QWidget> page = fixture.view->currentPage();
        fixture.owner->acceptsChanges = false;
        fixture.clickRow(rowOf(ControlCenterTab::companion));
        QCOMPARE(fixture.owner->page(), ControlCenterTab::smartRules);
        QCOMPARE(fixture.view->pageList()->currentRow(), rowOf(ControlCenterTab::smartRules));
        QCOMPARE(fixture.view->currentPage(), page.data());
    }

    // The binding holds its owner weakly: once the owner is gone, rows do nothing harmful.
    void anOwnerGoneLeavesTheViewWorking()
    {
        ViewFixture fixture;
        fixture.owner->setPage(ControlCenterTab::companion);
        // With the owner gone, the checks expect workspaces and row 0 rather than the companion
        // page the owner last held, so the view falls back to the first tab.
        fixture.owner.reset();
        fixture.clickRow(rowOf(ControlCenterTab::smartRules));
        QCOMPARE(fixture.view->currentPageTab(), ControlCenterTab::workspaces);
        QCOMPARE(fixture.view->pageList()->currentRow(), 0);
    }

    // One page at a time: leaving a page discards it, coming back builds it anew, each time
    // with the store and the panel manager.
    void switchingPagesBuildsThemAnew()
    {
        ViewFixture fixture(true);
        // One request already at construction: the view builds its first page, workspaces, at
        // once.
        QCOMPARE(fixture.pageRequests.size(), 1);
        QPointer<QWidget> first = fixture.view->currentPage();
        QCOMPARE(first->objectName(), u"inspectButton"_s);

        fixture.owner->setPage(ControlCenterTab::smartRules);
        // The old page is hidden at once but deleted later. Flushing DeferredDelete events lets
        // the QPointer show that it really is gone.
        QVERIFY(first->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QCOMPARE(fixture.view->currentPage()->objectName(), u"pagePlaceholder"_s); // the factory gave none

        fixture.owner->setPage(ControlCenterTab::workspaces);
        QVERIFY(fixture.view->currentPage());
        QCOMPARE(fixture.view->currentPage()->objectName(), u"inspectButton"_s);
        // Exactly one inspectButton among the view's children, so the earlier one did not linger
        // beside the new one.
        QCOMPARE(fixture.view->findChildren<QPushButton*>(u"inspectButton"_s).size(), 1);

        // Three requests: the first page, smartRules, then workspaces again. Each one carries the
        // fixture's store and panel manager.
        QCOMPARE(fixture.pageRequests.size(), 3);
        const QList<ControlCenterTab> asked{ControlCenterTab::workspaces, ControlCenterTab::smartRules,
                                            ControlCenterTab::workspaces};
        for (int i = 0; i < asked.size(); ++i) {
            QCOMPARE(fixture.pageRequests.at(i).tab, asked.at(i));
            QCOMPARE(fixture.pageRequests.at(i).store, fixture.store.get());
            QCOMPARE(fixture.pageRequests.at(i).panelManager, fixture.manager.get());
        }
    }

    // "调色" on the workspaces page selects the fence and opens the appearance page, from inside
    // the click handler of the very page that goes away.
    void inspectingAppearanceOpensTheAppearancePage()
    {
        ViewFixture fixture(true);
        auto* button = qobject_cast<QPushButton*>(fixture.view->currentPage());
        QVERIFY(button);
        // Tracks the button that raises the click, since that click leads to its own page being
        // replaced.
        QPointer<QPushButton> guard(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The selected fence is the id the factory captured, passed through onInspectAppearance.
        QCOMPARE(fixture.store->selectedFenceID(), std::optional(fixture.inspectedFence));
        QCOMPARE(fixture.owner->page(), ControlCenterTab::appearance);
        QCOMPARE(fixture.view->currentPageTab(), ControlCenterTab::appearance);
        QCOMPARE(fixture.view->pageList()->currentRow(), rowOf(ControlCenterTab::appearance));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Once deferred deletions have run, the page that handled the click must be gone.
        QVERIFY(!guard);
    }

    // -- SpotSearch -----------------------------------------------------------------------------

    void theSpotSearchButtonOpensSpotSearch()
    {
        ViewFixture fixture;
        QTest::mouseClick(fixture.view->spotSearchButton(), Qt::LeftButton);
        // Shown, never hidden.
        QCOMPARE(fixture.asked.spotSearchShown.count(), 1);
        // The spies show the button used the show command and never the toggle one.
        QVERIFY(fixture.asked.spotSearchToggled.isEmpty());
        // Nothing else happens: no page change, no store write.
        QCOMPARE(fixture.owner->page(), ControlCenterTab::workspaces);
    }

    void pagesReachSpotSearchThroughTheShell()
    {
        ViewFixture fixture;
        DesktopCommands* given = nullptr;
        // A second view over the same fixture parts, whose factory only records the commands it
        // was handed and returns nullptr.
        auto view = std::make_unique<ControlCenterView>(
            *fixture.store, *fixture.manager, fixture.services,
            bindControlCenterTab(fixture.owner.get(), &PageOwner::page, &PageOwner::setPage, &PageOwner::pageChanged),
            fixture.commands, fixture.environment,
            [&given](ControlCenterTab, const ControlCenterPageInputs& inputs) -> QWidget* {
                given = &inputs.commands;
                return nullptr;
            });
        // The view's own commands, which outlive it.
        QCOMPARE(given, &fixture.commands);
    }

    // -- the quick switches -------------------------------------------------------------------

    // A click stores the value the switch now shows (not a flip of what is stored) through the
    // store, with one save that reaches the state file. Peek on also lifts the curtain.
    void eachSwitchWritesTheStore_data()
    {
        QTest::addColumn<QuickSwitch>("control");
        QTest::addColumn<bool>("peekBefore");
        QTest::addColumn<bool>("curtainBefore");
        QTest::addColumn<bool>("lockBefore");
        QTest::addColumn<bool>("peekAfter");
        QTest::addColumn<bool>("curtainAfter");
        QTest::addColumn<bool>("lockAfter");
        // Columns are the switch, then peek, curtain and lock before the click and after it. For
        // example, "peek on lifts the curtain" starts with peek off and curtain on, and ends with
        // peek on and curtain off.
        QTest::newRow("peek on") << QuickSwitch::peek << false << false << false << true << false << false;
        QTest::newRow("peek on lifts the curtain") << QuickSwitch::peek << false << true << false << true << false << false;
        // Lock stays on while peek turns off, so switching peek off touches only its own flag.
        QTest::newRow("peek off") << QuickSwitch::peek << true << false << true << false << false << true;
        QTest::newRow("curtain on") << QuickSwitch::curtain << false << false << false << false << true << false;
        // Turning the curtain on while peeking leaves peek on; only peek turning on clears the
        // curtain, not the other way round.
        QTest::newRow("curtain on while peeking") << QuickSwitch::curtain << true << false << false << true << true << false;
        QTest::newRow("curtain off") << QuickSwitch::curtain << false << true << true << false << false << true;
        QTest::newRow("lock on") << QuickSwitch::lock << false << true << false << false << true << true;
        QTest::newRow("lock off") << QuickSwitch::lock << true << false << true << true << false << false;
    }

    void eachSwitchWritesTheStore()
    {
        QFETCH(QuickSwitch, control);
        QFETCH(bool, peekBefore);
        QFETCH(bool, curtainBefore);
        QFETCH(bool, lockBefore);
        QFETCH(bool, peekAfter);
        QFETCH(bool, curtainAfter);
        QFETCH(bool, lockAfter);

        ViewFixture fixture;
        GlobalPreferences preferences = fixture.store->preferences();
        preferences.isPeekActive = peekBefore;
        preferences.isDesktopCurtainHidden = curtainBefore;
        preferences.isLayoutLocked = lockBefore;
        // Sets the starting flags straight into the state through restoreWith, so they do not come
        // from a click; QVERIFY checks the restore succeeded.
        QVERIFY(restoreWith(*fixture.store, [&](auto& state) { state.preferences = preferences; }));
        // Taken after the restore, so only saves caused by the click are counted.
        const int savesBefore = fixture.reloader->requestCount();

        QTest::mouseClick(fixture.quickSwitch(control), Qt::LeftButton);

        const GlobalPreferences& stored = fixture.store->preferences();
        QCOMPARE(stored.isPeekActive, peekAfter);
        QCOMPARE(stored.isDesktopCurtainHidden, curtainAfter);
        QCOMPARE(stored.isLayoutLocked, lockAfter);
        // Exactly one save for one click, and the state file read back below holds the new values.
        QCOMPARE(fixture.reloader->requestCount(), savesBefore + 1);
        const QJsonObject saved = fixture.savedPreferences();
        QCOMPARE(saved.value(u"isPeekActive"_s).toBool(), peekAfter);
        QCOMPARE(saved.value(u"isDesktopCurtainHidden"_s).toBool(), curtainAfter);
        QCOMPARE(saved.value(u"isLayoutLocked"_s).toBool(), lockAfter);

        // After the click, the switches show what the store holds.
        QCOMPARE(fixture.view->peekSwitch()->isChecked(), peekAfter);
        QCOMPARE(fixture.view->curtainSwitch()->isChecked(), curtainAfter);
        QCOMPARE(fixture.view->lockSwitch()->isChecked(), lockAfter);
    }

    // The switches show the store's preferences, whoever changed them (hot keys, the menu).
    void switchesFollowTheStore()
    {
        ViewFixture fixture;
        fixture.store->toggleDesktopCurtain();
        QVERIFY(fixture.view->curtainSwitch()->isChecked());
        // Turning peek on here also clears the curtain, and the curtain switch follows that
        // indirect change too.
        fixture.store->togglePeek();
        QVERIFY(fixture.view->peekSwitch()->isChecked());
        QVERIFY(!fixture.view->curtainSwitch()->isChecked());
        fixture.store->toggleGlobalLayoutLock();
        QVERIFY(fixture.view->lockSwitch()->isChecked());
        // setPeek(false) leaves the lock alone, and the lock switch still shows it.
        fixture.store->setPeek(false);
        QVERIFY(!fixture.view->peekSwitch()->isChecked());
        QVERIFY(fixture.view->lockSwitch()->isChecked());
    }

    // Space on a focused switch is a click like any other.
    void switchesAnswerTheKeyboard()
    {
        ViewFixture fixture;
        QuickControlSwitch* lock = fixture.view->lockSwitch();
        lock->setFocus();
        // Two presses of Space flip the lock on and then off again, each through the store.
        QTest::keyClick(lock, Qt::Key_Space);
        QVERIFY(fixture.store->preferences().isLayoutLocked);
        QTest::keyClick(lock, Qt::Key_Space);
        QVERIFY(!fixture.store->preferences().isLayoutLocked);
    }

    // -- the status line ----------------------------------------------------------------------

    // The box shows only a set, non-empty message, exactly as the store holds it.
    void theStatusLineFollowsTheStore_data()
    {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<bool>("shown");
        // Both a missing message and an empty one hide the box.
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional(QString()) << false;
        QTest::newRow("text") << std::optional(u"已撤销：整理 3 个文件（可用 Ctrl+Z 撤销）"_s) << true;
        QTest::newRow("markup stays text") << std::optional(u"<b>报告.pdf</b> 已移动"_s) << true;
        // A single space still shows the box: only emptiness hides it, not whitespace.
        QTest::newRow("blank") << std::optional(u" "_s) << true;
    }

    void theStatusLineFollowsTheStore()
    {
        QFETCH(std::optional<QString>, message);
        QFETCH(bool, shown);
        ViewFixture fixture;
        // Shows a message first, so each row checks a change away from a visible box.
        fixture.store->setLastStatusMessage(u"之前的消息"_s);
        QVERIFY(fixture.statusBoxShown());
        fixture.store->setLastStatusMessage(message);
        QCOMPARE(fixture.statusBoxShown(), shown);
        // The label is compared only when the box is shown; the text must match the stored message
        // exactly, markup included.
        if (shown)
            QCOMPARE(fixture.view->statusLabel()->text(), *message);
    }

    // A message too long for three lines is cut at the third, with an ellipsis.
    void aLongStatusIsCutToThreeLines()
    {
        ViewFixture fixture;
        QString message;
        // Forty copies make a message far longer than three lines at the label's width.
        for (int i = 0; i < 40; ++i)
            message += u"移动失败：文件已不在原处 "_s;
        fixture.store->setLastStatusMessage(message);
        GlassTextLabel* label = fixture.view->statusLabel();
        // displayedText at the label's own width gives the text as laid out, with lines joined by
        // newlines.
        const QStringList lines = label->displayedText(label->width()).split(u'\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.last().endsWith(u'…'));
        // All three lines are shown, and no room for a fourth.
        const qreal lineHeight = QFontMetricsF(label->textFont()).height();
        // The height must hold three whole lines and not four. For example, a line height of 17
        // allows any height from 51 up to, but not including, 68.
        QVERIFY2(label->height() >= 3 * lineHeight && label->height() < 4 * lineHeight,
                 qPrintable(QString::number(label->height())));
    }

    // -- accent and wallpaper ---------------------------------------------------------------

    // The badge, the SpotSearch button and the backdrop follow the active workspace at once.
    void accentAndWallpaperFollowTheActiveWorkspace()
    {
        ViewFixture fixture;
        // The fixture's active workspace starts with the crystal tint over the tahoeAurora
        // wallpaper.
        QCOMPARE(fixture.view->headerBadge()->tint(), FenceTintPalette::crystal);
        QCOMPARE(fixture.view->backdropPreset(), WallpaperPreset::tahoeAurora);

        WorkspaceProfile desk = *fixture.store->activeWorkspace();
        desk.accentTint = FenceTintPalette::mint;
        desk.wallpaperPreset = WallpaperPreset::warmDusk;
        // Writes back an edited copy of the active workspace; the badge, button and backdrop must
        // change without any switch of workspace.
        fixture.store->updateWorkspace(desk);
        QCOMPARE(fixture.view->headerBadge()->tint(), FenceTintPalette::mint);
        QCOMPARE(fixture.view->spotSearchButton()->tint(), FenceTintPalette::mint);
        QCOMPARE(fixture.view->backdropPreset(), WallpaperPreset::warmDusk);

        QList<WorkspaceProfile> workspaces = fixture.store->workspaces();
        workspaces[1].accentTint = FenceTintPalette::rose;
        workspaces[1].wallpaperPreset = WallpaperPreset::midnightOcean;
        // Replaces the whole workspace list. The checks after the switch expect index 1 to be the
        // archive workspace.
        restoreWith(*fixture.store, [&](auto& state) { state.workspaces = workspaces; });
        fixture.store->switchWorkspace(fixture.archive);
        QCOMPARE(fixture.view->headerBadge()->tint(), FenceTintPalette::rose);
        QCOMPARE(fixture.view->spotSearchButton()->tint(), FenceTintPalette::rose);
        QCOMPARE(fixture.view->backdropPreset(), WallpaperPreset::midnightOcean);
    }

    // With no workspace at all the sidebar is cerulean over the aurora wallpaper; an id naming
    // no workspace falls back to the first, as the store's active workspace does.
    void withoutAWorkspaceTheFallbacksShow()
    {
        ViewFixture fixture;
        QList<WorkspaceProfile> workspaces = fixture.store->workspaces();
        workspaces[0].accentTint = FenceTintPalette::amber;
        workspaces[0].wallpaperPreset = WallpaperPreset::emeraldMist;
        restoreWith(*fixture.store, [&](auto& state) { state.workspaces = workspaces; });
        // An active id that names no workspace; the view falls back to the first entry's amber
        // tint and emeraldMist wallpaper.
        restoreWith(*fixture.store, [&](auto& state) { state.activeWorkspaceID = mv::newUuid(); });
        QCOMPARE(fixture.view->headerBadge()->tint(), FenceTintPalette::amber);
        QCOMPARE(fixture.view->backdropPreset(), WallpaperPreset::emeraldMist);

        // With an empty list there is no workspace at all, so the fixed fallbacks of cerulean and
        // tahoeAurora apply.
        restoreWith(*fixture.store, [&](auto& state) { state.workspaces = {}; });
        QCOMPARE(fixture.view->headerBadge()->tint(), FenceTintPalette::cerulean);
        QCOMPARE(fixture.view->spotSearchButton()->tint(), FenceTintPalette::cerulean);
        QCOMPARE(fixture.view->backdropPreset(), WallpaperPreset::tahoeAurora);
    }

    // The backdrop is the wallpaper at 0.2 over the window: a probe in the detail area sits a
    // fifth of the way from the window colour to the wallpaper's.
    void theBackdropIsAFaintWallpaper()
    {
        ViewFixture fixture;
        QWidget* detail = fixture.view->findChild<QWidget*>(u"detailArea"_s);
        QVERIFY(detail);
        // Lets pending layout and paint events run before the detail area is grabbed.
        QCoreApplication::processEvents();
        const QImage shot = detail->grab().toImage();
        QImage wallpaper(shot.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&wallpaper);
            // Paints the wallpaper at full strength at the shot's size, using the light scheme, so
            // the same point gives the colour to blend toward.
            LiquidGlassWallpaperBackdrop::paint(painter, QRectF(wallpaper.rect()), WallpaperPreset::tahoeAurora,
                                                ColorScheme::light);
        }
        // Twenty pixels in from the right edge at mid height.
        const QPoint probe(shot.width() - 20, shot.height() / 2); // right of the placeholder title
        const QColor seen = shot.pixelColor(probe);
        const QColor full = wallpaper.pixelColor(probe);
        const QColor window(0xf4, 0xf4, 0xf6);
        // For example, a window red of 244 and a wallpaper red of 100 give 244 + (100 - 244) * 0.2
        // = 215.2. The seen red must then lie within 3 of that, so anything from 213 to 218.
        const auto expected = [](int base, int top) { return base + (top - base) * 0.2; };
        QVERIFY2(std::abs(seen.red() - expected(window.red(), full.red())) <= 3, qPrintable(seen.name() + u" "_s + full.name()));
        QVERIFY2(std::abs(seen.green() - expected(window.green(), full.green())) <= 3, qPrintable(seen.name() + u" "_s + full.name()));
        QVERIFY2(std::abs(seen.blue() - expected(window.blue(), full.blue())) <= 3, qPrintable(seen.name() + u" "_s + full.name()));
    }

    // -- updates in place ---------------------------------------------------------------------

    // -- the pages' headers -------------------------------------------------------------------

    void everyPageHeaderReadsWhole_data()
    {
        // One row for each tab at each size from controlCenterSizes, named "tab, size name".
        QTest::addColumn<ControlCenterTab>("tab");
        QTest::addColumn<QSize>("size");
        for (const ControlCenterTab tab : allCases<ControlCenterTab>()) {
            for (const ControlCenterSize& size : controlCenterSizes())
                QTest::addRow("%s, %s", rawValue(tab).toUtf8().constData(), size.name) << tab << size.size;
        }
    }
    // From the size the control center opens with down to its least size, each page's header
    // shows its texts whole, no control over another or out of the page.
    void everyPageHeaderReadsWhole()
    {
        QFETCH(ControlCenterTab, tab);
        QFETCH(QSize, size);
        // Builds its own store with a portal fence and a notes fence on the desk, so the real
        // pages have content in their headers.
        TwoWorkspaceStore store;
        store.appendFence(store.desk, u"下载"_s, {plainTab(FenceKind::portal, u"下载"_s)});
        store.appendFence(store.desk, u"便签"_s, {plainTab(FenceKind::notes, u"便签"_s)});
        DesktopCommands commands;
        FakeDesktopServices services;
        DesignEnvironment environment;
        DesktopPanelManager manager(*store.store, commands, services, environment);
        // A fixed binding: it always returns tab and ignores writes, and its connect hook returns
        // an empty connection, so the page can never change during the test.
        const ControlCenterTabBinding page{[tab] { return tab; }, [](ControlCenterTab) {},
                                           [](QObject*, std::function<void()>) { return QMetaObject::Connection(); }};
        // Uses the real page factory, so the header widgets under test are the real ones.
        ControlCenterView view(*store.store, manager, services, page, commands, environment, &makeControlCenterPage);
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Checks that the window really took the row's size, so the header checks run at that size
        // and not one the window system chose.
        QCOMPARE(view.size(), size);
        QCoreApplication::processEvents();

        QWidget* shown = view.currentPage();
        QList<QWidget*> controls;
        switch (tab) {
        case ControlCenterTab::workspaces:
            controls = headerControls(shown->findChild<QWidget*>(u"pageHeader"_s));
            break;
        case ControlCenterTab::smartRules: {
            auto* rules = qobject_cast<SmartRulesAndDryRunTabView*>(shown);
            QVERIFY(rules);
            controls = headerControls(shown->findChild<QWidget*>(u"rulesHeader"_s));
            controls.removeOne(rules->sourcePathLabel()); // a path, cut in the middle when long
            controls.append(headerControls(shown->findChild<QWidget*>(u"planHeading"_s)));
            break;
        }
        case ControlCenterTab::appearance: {
            auto* lab = qobject_cast<AppearanceLabTabView*>(shown);
            QVERIFY(lab);
            controls = headerControls(lab->titleLabel());
            controls.append(headerControls(shown->findChild<QWidget*>(u"fenceLabHeader"_s)));
            break;
        }
        case ControlCenterTab::companion: {
            auto* companion = qobject_cast<CompanionCanvasPreviewTabView*>(shown);
            QVERIFY(companion);
            // On the companion page the header is spread over these four widgets, so each one is a
            // root for headerControls.
            for (QWidget* root : {static_cast<QWidget*>(companion->titleLabel()), static_cast<QWidget*>(companion->subtitleLabel()),
                                  static_cast<QWidget*>(companion->devicePicker()), static_cast<QWidget*>(companion->layoutPicker())})
                controls.append(headerControls(root));
            break;
        }
        }
        // Builds a path such as control-center-<tab>-1080x700.png under the build directory's
        // screens folder.
        const QString picture = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens/control-center-%1-%2x%3.png")
                                    .arg(rawValue(tab))
                                    .arg(size.width())
                                    .arg(size.height());
        // Creates the folder if needed; if the folder cannot be made or the picture cannot be
        // saved, the test fails.
        QVERIFY(QDir().mkpath(QFileInfo(picture).path()) && view.grab().save(picture));
        // Checks that the collected controls show their texts whole, do not overlap and stay
        // inside the page.
        verifyHeaderReadsWhole(shown, controls);
    }

    // Store changes update the widgets that are there: none is made or destroyed, the page stays
    // and the focused switch keeps the focus.
    void storeChangesRebuildNothing()
    {
        ViewFixture fixture(true);
        // Shows a message first, so the status box exists and is visible before the snapshot;
        // clearing and setting it again below may only change its visibility.
        fixture.store->setLastStatusMessage(u"开始"_s);
        // Snapshot of every descendant in order; the later compare demands the same widgets in the
        // same order.
        const QList<QWidget*> before = fixture.view->findChildren<QWidget*>();
        QList<QPointer<QWidget>> guards;
        for (QWidget* widget : before)
            guards.append(widget);
        QWidget* page = fixture.view->currentPage();
        // Focus can only land in an active window, so the window is activated before the switch
        // takes focus.
        fixture.view->activateWindow();
        fixture.view->curtainSwitch()->setFocus();
        QVERIFY(fixture.view->curtainSwitch()->hasFocus());

        fixture.store->setPeek(true);
        fixture.store->toggleGlobalLayoutLock();
        fixture.store->setLastStatusMessage(std::nullopt);
        fixture.store->setLastStatusMessage(u"再次"_s);
        WorkspaceProfile desk = *fixture.store->activeWorkspace();
        desk.accentTint = FenceTintPalette::violet;
        fixture.store->updateWorkspace(desk);
        fixture.store->switchWorkspace(fixture.archive);
        fixture.appendFence(fixture.archive, u"新围栏"_s, {plainTab(FenceKind::notes, u"便签"_s)});
        // Selects an id that matches no fence, as one more store change the view must absorb.
        fixture.store->selectFence(mv::newUuid());
        // Runs deferred deletions, so any widget scheduled for deletion is really gone before the
        // guards are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        for (const QPointer<QWidget>& guard : guards)
            QVERIFY(guard);
        QCOMPARE(fixture.view->findChildren<QWidget*>(), before);
        QCOMPARE(fixture.view->currentPage(), page);
        QVERIFY(fixture.view->curtainSwitch()->hasFocus());
        // Still only the first page request, so no store change caused a page to be rebuilt.
        QCOMPARE(fixture.pageRequests.size(), 1);
    }
};

// QTEST_MAIN supplies main, which creates the application and runs every private slot. The moc
// include is needed because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(ControlCenterViewTest)
#include "tst_controlcenterview.moc"
