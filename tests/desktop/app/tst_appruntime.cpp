#include "core/models/DeepLink.h"
#include "core/models/Uuid.h"
#include "core/store/support/StoreFixture.h"
#include "desktop/controlcenter/ControlCenterView.h"
#include "design/DesignEnvironment.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassSurfaceFrame.h"
#include "desktop/content/CuratedTabView.h"
#include "desktop/content/MacFenceContentView.h"
#include "desktop/preview/QuickLookPresenter.h"
#include "desktop/app/ControlCenterHostView.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/app/MorvanteelAppRuntime.h"
#include "desktop/spotsearch/SpotSearchHUDPanel.h"
#include "desktop/spotsearch/SpotSearchWindowController.h"

#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A runtime over a fresh store, and a small text file for its preview to show.
struct PreviewDesk {
    StoreFixture fixture;
    QTemporaryDir dir;
    QUrl file;
    std::unique_ptr<MorvanteelAppRuntime> runtime;

    PreviewDesk()
    {
        QFile notes(dir.filePath(u"notes.txt"_s));
        if (notes.open(QIODevice::WriteOnly) && notes.write("notes\n") == 6)
            file = QUrl::fromLocalFile(notes.fileName());
        runtime = std::make_unique<MorvanteelAppRuntime>(fixture.makeStore());
    }
    bool isReady() const { return dir.isValid() && file.isValid(); }
};

// The top-level windows in the order they were shown, from the moment it is made.
class ShowRecorder final : public QObject {
public:
    ShowRecorder() { qApp->installEventFilter(this); }
    ~ShowRecorder() override { qApp->removeEventFilter(this); }

    QList<QPointer<QWidget>> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            shown.append(static_cast<QWidget*>(watched));
        return false;
    }
};

// What a launch shows: each fence's panel as it ends (by fence title: visible, frame, opacity),
// and which windows were shown first.
struct LaunchOutcome {
    QMap<QString, QString> panels;
    bool anyShownBeforeStart = false;
    // The windows shown by start(), in order: "control center" or a fence's title.
    QStringList shownAtStart;
};

LaunchOutcome launch(MorvanteelAppRuntime::FirstShow firstShow)
{
    StoreFixture fixture;
    MorvanteelAppRuntime runtime(fixture.makeStore(), firstShow);
    LaunchOutcome outcome;
    const QList<FenceModel> fences = runtime.store().activeFences();
    for (const FenceModel& fence : fences) {
        if (const DesktopFencePanel* panel = runtime.panelManager().panel(fence.id))
            outcome.anyShownBeforeStart = outcome.anyShownBeforeStart || panel->isVisible();
    }
    ShowRecorder recorder;
    runtime.start();
    for (const QPointer<QWidget>& window : std::as_const(recorder.shown)) {
        if (window && window == runtime.controlCenterController().window()) {
            outcome.shownAtStart.append(u"control center"_s);
            continue;
        }
        for (const FenceModel& fence : fences) {
            if (window && window == runtime.panelManager().panel(fence.id))
                outcome.shownAtStart.append(fence.title);
        }
    }
    for (const FenceModel& fence : fences) {
        const DesktopFencePanel* panel = runtime.panelManager().panel(fence.id);
        outcome.panels.insert(fence.title, panel ? u"%1 %2,%3 %4x%5 %6"_s.arg(panel->isVisible())
                                                       .arg(panel->x())
                                                       .arg(panel->y())
                                                       .arg(panel->width())
                                                       .arg(panel->height())
                                                       .arg(panel->windowOpacity())
                                                 : u"none"_s);
    }
    return outcome;
}

} // namespace

class AppRuntimeTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The launch opens the control center on the workspaces page, whatever page it showed; a
    // second start does nothing.
    void startOpensTheControlCenterOnce()
    {
        StoreFixture fixture;
        MorvanteelAppRuntime runtime(fixture.makeStore());
        QVERIFY(!runtime.didStart());
        QVERIFY(!runtime.panelManager().shownFenceIDs().isEmpty()); // the seed's fences are up
        runtime.setControlCenterTab(ControlCenterTab::appearance);
        runtime.start();
        QVERIFY(runtime.didStart());
        QCOMPARE(runtime.controlCenterTab(), ControlCenterTab::workspaces);
        QWidget* window = runtime.controlCenterController().window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), u"Morvanteel 控制中心"_s);
        // 920 × 600 of its own, but never smaller than the control center in it needs: the
        // view would be cut off at the window's edges.
        auto* host = qobject_cast<ControlCenterHostView*>(window);
        QVERIFY(host);
        QCOMPARE(host->view()->minimumSize(), QSize(960, 640));
        QCOMPARE(window->minimumSize(), QSize(960, 640));

        window->close();
        QVERIFY(!window->isVisible());
        runtime.start();
        QVERIFY(!window->isVisible());
    }

    // As the program launches: the fences are made with the runtime but shown only at start,
    // after the control center, so that the window manager takes the control center first.
    // Each fence ends as when shown as it is made.
    void fencesHeldUntilStartComeAfterTheControlCenter()
    {
        const LaunchOutcome asMade = launch(MorvanteelAppRuntime::FirstShow::asMade);
        const LaunchOutcome atStart = launch(MorvanteelAppRuntime::FirstShow::atStart);
        QVERIFY(asMade.anyShownBeforeStart);
        QVERIFY(!atStart.anyShownBeforeStart);
        QVERIFY(!asMade.panels.isEmpty());
        QCOMPARE(asMade.shownAtStart, QStringList{u"control center"_s});

        // The control center first, then every fence once.
        QCOMPARE(atStart.shownAtStart.value(0), u"control center"_s);
        QStringList fencesShown = atStart.shownAtStart.mid(1);
        fencesShown.sort();
        QCOMPARE(fencesShown, atStart.panels.keys());
        for (auto it = atStart.panels.cbegin(); it != atStart.panels.cend(); ++it)
            QVERIFY2(it.value().startsWith(u"1 "_s), qPrintable(it.key() + u": "_s + it.value()));
        QCOMPARE(atStart.panels, asMade.panels);
    }

    // Closing only hides: the same window comes back, on the page given or the page it showed.
    void showReusesTheWindow()
    {
        StoreFixture fixture;
        MorvanteelAppRuntime runtime(fixture.makeStore());
        ControlCenterWindowController& controller = runtime.controlCenterController();
        controller.show(ControlCenterTab::smartRules);
        QPointer<QWidget> window = controller.window();
        window->close();
        controller.show();
        controller.show();
        QCOMPARE(controller.window(), window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(runtime.controlCenterTab(), ControlCenterTab::smartRules);

        // The page list and the runtime's page follow each other.
        auto* host = qobject_cast<ControlCenterHostView*>(window.data());
        QVERIFY(host);
        QCOMPARE(host->pageList()->currentRow(), 1);
        host->pageList()->setCurrentRow(3);
        QCOMPARE(runtime.controlCenterTab(), ControlCenterTab::companion);
        runtime.setControlCenterTab(ControlCenterTab::workspaces);
        QCOMPARE(host->pageList()->currentRow(), 0);
    }

    // The control center, the tray and deep links only show the search panel; Super+K and a
    // fence's search action toggle it.
    void searchPanelRoads()
    {
        StoreFixture fixture;
        MorvanteelAppRuntime runtime(fixture.makeStore());
        SpotSearchWindowController& search = runtime.spotSearchController();
        runtime.showSpotSearch();
        QVERIFY(search.isVisible());
        runtime.showSpotSearch();
        QVERIFY(search.isVisible());
        runtime.commands().showSpotSearch();
        QVERIFY(search.isVisible());
        // The hot key, as its router takes it.
        runtime.panelManager().hotKeys().handleHotKey(HotKeyRouter::spotSearchHotKey);
        QTRY_VERIFY(!search.isVisible());
        runtime.commands().toggleSpotSearch();
        QTRY_VERIFY(search.isVisible());
        runtime.handleDeepLinkURL(QUrl(u"morvanteel://smart-tidy"_s));
        QCOMPARE(runtime.controlCenterTab(), ControlCenterTab::smartRules);
        QVERIFY(runtime.controlCenterController().window()->isVisible());
    }

    // Presenting, as SpotSearch's preview button asks: asked again for the file shown, the
    // preview never closes (a fence's Space key is the one that toggles).
    void searchPreviewPresents()
    {
        StoreFixture fixture;
        const QString notes = fixture.dir.filePath(u"notes.txt"_s);
        QVERIFY(StoreFixture::writeFile(notes, "notes\n"));
        const QUrl file = QUrl::fromLocalFile(notes);
        MorvanteelAppRuntime runtime(fixture.makeStore());
        QuickLookPresenter& preview = runtime.quickLookPresenter();
        runtime.commands().presentPreview(file, u"会议记录"_s);
        runtime.commands().presentPreview(file, u"会议记录"_s);
        QVERIFY(preview.isVisible());
        QVERIFY(!preview.isFadingOut());
        QCOMPARE(preview.currentURL(), std::optional<QUrl>(file));
        QTest::qWait(QuickLookPresenter::fadeOutMs + 60);
        QVERIFY(preview.isVisible());
    }

    // A fence asking for a page opens the control center there: its menu's appearance item,
    // and a quick-launch tile holding the smart-tidy link.
    void fencesOpenTheControlCenter()
    {
        StoreFixture fixture;
        MorvanteelAppRuntime runtime(fixture.makeStore());
        const QList<QUuid> shown = runtime.panelManager().shownFenceIDs();
        QVERIFY(!shown.isEmpty());
        auto* fence = qobject_cast<MacFenceContentView*>(runtime.panelManager().contentView(shown.first())->hostedView());
        QVERIFY(fence);
        QVERIFY(!runtime.controlCenterController().window());

        const std::unique_ptr<QMenu> menu(fence->createFenceMenu(nullptr));
        QVERIFY(menu);
        QAction* appearance = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == u"外观与玻璃实验室…"_s)
                appearance = action;
        }
        QVERIFY(appearance);
        appearance->trigger();
        QTRY_VERIFY(runtime.controlCenterController().window());
        QVERIFY(runtime.controlCenterController().window()->isVisible());
        QCOMPARE(runtime.controlCenterTab(), ControlCenterTab::appearance);

        runtime.controlCenterController().window()->close();
        FenceItem tidy;
        tidy.id = newUuid();
        tidy.title = u"整理"_s;
        tidy.kind = FenceItemKind::command;
        tidy.target = MorvanteelDeepLink::smartTidy().urlString();
        fence->curatedTab()->launch(tidy);
        QVERIFY(runtime.controlCenterController().window()->isVisible());
        QCOMPARE(runtime.controlCenterTab(), ControlCenterTab::smartRules);
    }

    // An entry menu's preview item presents: asked twice for the file it shows, the preview
    // stays open.
    void entryMenuPreviewPresents()
    {
        PreviewDesk d;
        QVERIFY(d.isReady());
        const QUrl file = d.file;
        auto& runtime = d.runtime;
        QuickLookPresenter& preview = runtime->quickLookPresenter();
        runtime->commands().presentPreview(file, u"笔记"_s);
        runtime->commands().presentPreview(file, u"笔记"_s);
        QVERIFY(preview.isVisible());
        QVERIFY(!preview.isFadingOut());
        QCOMPARE(preview.currentURL(), std::optional<QUrl>(file));
        QCOMPARE(preview.headerStrip()->title(), u"笔记"_s);
    }

    // A fence's Space key, an entry menu's preview item and SpotSearch's preview button show
    // files in the runtime's own preview, which goes with the runtime.
    void previewsBelongToTheRuntime()
    {
        PreviewDesk d;
        QVERIFY(d.isReady());
        const QUrl file = d.file;
        auto& runtime = d.runtime;
        QuickLookPresenter& preview = runtime->quickLookPresenter();
        QVERIFY(!preview.panel());

        runtime->commands().togglePreview(file);
        QVERIFY(preview.isVisible());
        QCOMPARE(preview.currentURL(), std::optional<QUrl>(file));
        QCOMPARE(preview.headerStrip()->title(), u"notes.txt"_s);
        runtime->commands().togglePreview(file);
        QVERIFY(preview.isFadingOut());
        QTRY_VERIFY(!preview.isVisible());

        runtime->commands().presentPreview(file, u"会议记录"_s);
        QVERIFY(preview.isVisible());
        QCOMPARE(preview.headerStrip()->title(), u"会议记录"_s);

        // An entry menu's preview item presents: asked again for the file it shows, it stays open.
        runtime->commands().presentPreview(file, u"笔记"_s);
        runtime->commands().presentPreview(file, u"笔记"_s);
        QVERIFY(preview.isVisible());
        QVERIFY(!preview.isFadingOut());
        QCOMPARE(preview.headerStrip()->title(), u"笔记"_s);

        const QPointer<QuickLookHUDPanel> panel = preview.panel();
        runtime.reset();
        QVERIFY(!panel);
    }

    // Every window the runtime shows is drawn in its one design environment: reduce
    // transparency set there makes the glass of the fences, SpotSearch and the control center
    // opaque (a glass surface then clips its content to its shape), and redraws the preview's
    // header, which is dark in either scheme.
    void everyWindowTakesTheRuntimesEnvironment()
    {
        PreviewDesk d;
        QVERIFY(d.isReady());
        MorvanteelAppRuntime& runtime = *d.runtime;
        runtime.start();
        runtime.showSpotSearch();
        runtime.commands().presentPreview(d.file, u"笔记"_s);
        QList<std::pair<QString, QWidget*>> windows{{u"control center"_s, runtime.controlCenterController().window()},
                                                    {u"SpotSearch"_s, runtime.spotSearchController().panel()}};
        for (const FenceModel& fence : runtime.store().activeFences()) {
            if (DesktopFencePanel* panel = runtime.panelManager().panel(fence.id))
                windows.append({fence.title, panel});
        }
        QVERIFY(windows.size() > 2);
        QWidget* header = runtime.quickLookPresenter().headerStrip();
        QVERIFY(header);
        const QImage headerBefore = header->grab().toImage();
        const auto shownSurfaces = [](QWidget* window) {
            QList<LiquidGlassSurfaceFrame*> shown;
            for (LiquidGlassSurfaceFrame* frame : window->findChildren<LiquidGlassSurfaceFrame*>()) {
                if (!frame->rect().isEmpty())
                    shown.append(frame);
            }
            return shown;
        };
        for (const auto& [name, window] : windows) {
            QVERIFY2(window, qPrintable(name));
            QVERIFY2(!shownSurfaces(window).isEmpty(), qPrintable(name));
            for (const LiquidGlassSurfaceFrame* frame : shownSurfaces(window))
                QVERIFY2(frame->mask().isEmpty(), qPrintable(name));
        }

        runtime.designEnvironment().setReduceTransparency(true);
        for (const auto& [name, window] : windows) {
            for (const LiquidGlassSurfaceFrame* frame : shownSurfaces(window))
                QVERIFY2(!frame->mask().isEmpty(), qPrintable(name + u" "_s + QLatin1StringView(frame->metaObject()->className())));
        }
        QVERIFY(header->grab().toImage() != headerBefore);
    }

    void quitFromTheControlCenter_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("Ctrl+Q") << true;
        QTest::newRow("quit button") << false;
    }

    // Without a tray host the control center is the way out: Ctrl+Q and its button end the
    // event loop, and a fence moved a moment before, whose save still waits for its timer, is
    // in the state file.
    void quitFromTheControlCenter()
    {
        QFETCH(bool, byShortcut);
        StoreFixture fixture;
        auto runtime = std::make_unique<MorvanteelAppRuntime>(fixture.makeStore());
        // No magnetic snap: the moved fence stays where it was put, whichever fence it is and
        // whoever its neighbours are.
        GlobalPreferences preferences = runtime->store().preferences();
        preferences.snapThreshold = 0;
        QVERIFY(restoreWith(runtime->store(), [&](auto& state) { state.preferences = preferences; }));
        runtime->start();
        auto* host = qobject_cast<ControlCenterHostView*>(runtime->controlCenterController().window());
        QVERIFY(host);
        QVERIFY(QTest::qWaitForWindowActive(host));
        QCOMPARE(host->view()->quitButton()->title(), u"退出 Morvanteel"_s);

        const QList<QUuid> shown = runtime->panelManager().shownFenceIDs();
        QVERIFY(!shown.isEmpty());
        const QUuid fenceID = shown.first();
        DesktopFencePanel* panel = runtime->panelManager().panel(fenceID);
        QVERIFY(panel);
        const int writesBefore = fixture.savedStateWrites();
        Q_EMIT panel->userMoveOrResizeStarted();
        panel->move(panel->pos() + QPoint(40, 0));
        Q_EMIT panel->frameChanged(true);
        const double movedX = runtime->store().fence(fenceID)->desktopFrame.x;
        QCOMPARE(fixture.savedStateWrites(), writesBefore); // the save waits for the end of the burst

        QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
        QTimer::singleShot(0, host, [host, byShortcut] {
            if (byShortcut)
                QTest::keyClick(host, Qt::Key_Q, Qt::ControlModifier);
            else
                QTest::mouseClick(host->view()->quitButton(), Qt::LeftButton);
        });
        QTimer watchdog; // a quit that never comes
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
        watchdog.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(aboutToQuit.count(), 1);
        QVERIFY(fixture.savedStateWrites() > writesBefore);

        const std::unique_ptr<MorvanteelStore> reread = fixture.makeStore();
        QVERIFY(reread->fence(fenceID));
        QCOMPARE(reread->fence(fenceID)->desktopFrame.x, movedX);
    }

    void anEditRightBeforeQuitIsOnDisk_data()
    {
        QTest::addColumn<bool>("throughRuntime");
        QTest::newRow("the program's quit") << true;
        QTest::newRow("the event loop ended elsewhere") << false;
    }

    // The disk is slow, the edit comes just before the end: the state file holds it once the
    // event loop has ended, without anyone waiting for the saves afterwards.
    void anEditRightBeforeQuitIsOnDisk()
    {
        QFETCH(bool, throughRuntime);
        StoreFixture fixture;
        StoreEnvironment environment = fixture.environment();
        const QString state = fixture.statePath();
        environment.writeFile = [state](const QString& path, const QByteArray& bytes) {
            if (path == state)
                QThread::msleep(150);
            return platform::writeFileAtomically(path, bytes);
        };
        auto runtime = std::make_unique<MorvanteelAppRuntime>(
            std::make_unique<MorvanteelStore>(fixture.locations(), Seeding::enabled, environment));
        MorvanteelStore& store = runtime->store();
        const QUuid fenceID = store.activeFences().first().id;

        QTimer::singleShot(0, runtime.get(), [&runtime, &store, fenceID, throughRuntime] {
            store.renameFence(fenceID, u"退出前改的名字"_s);
            if (throughRuntime)
                runtime->quit();
            else
                QCoreApplication::quit();
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
        watchdog.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);

        const auto saved = decodeDocument(StoreFixture::readFile(state));
        QVERIFY(saved);
        const auto renamed = std::find_if(saved.value().fences.cbegin(), saved.value().fences.cend(),
                                          [&](const FenceModel& fence) { return fence.id == fenceID; });
        QVERIFY(renamed != saved.value().fences.cend());
        QCOMPARE(renamed->title, u"退出前改的名字"_s);
    }
};

QTEST_MAIN(AppRuntimeTest)
#include "tst_appruntime.moc"
