/*
 * Tests that links in the program's own scheme become the right effects: fences revealed,
 * workspaces switched, items run, tasks toggled and commands raised. A fixture builds a
 * two-workspace store with collapsed fences, a panel manager and the handler. It wires command
 * signals, fake desktop services and store signals into one ordered log of effects. A data-driven
 * test expands placeholders into real ids, runs one link, and compares the log and whether a save
 * was requested with the expected row. Further tests cover a cross-workspace panel appearing,
 * items left untouched by running, several links in order, commands nobody listens to, and opening
 * through the real desktop services.
 */
#include "core/models/DeepLink.h"
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/app/DeepLinkHandler.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "platform/gui/SystemDesktopServices.h"
#include "support/FakeDesktopServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QtTest>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// A single screen area given by two rectangles, handed to the panel manager's screen callback so
// panel placement does not depend on the machine's real screens.
const QList<panelgeometry::ScreenArea> testScreens{{{0, 0, 800, 600}, {0, 25, 800, 575}}};

// Builds a url-kind item with a fresh id on every call; titles in the fixture are unique, because
// lookups by title return the first match.
FenceItem item(const QString& title, const QString& target)
{
    FenceItem item;
    item.id = newUuid();
    item.title = title;
    item.kind = FenceItemKind::url;
    item.target = target;
    item.symbolName = u"link"_s;
    return item;
}

FenceChecklistTask task(const QString& title)
{
    // A not-completed task with a fixed timestamp and a fresh id; the tests only look at its title
    // and completion flag.
    return FenceChecklistTask{newUuid(), title, false, QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC), {}, false};
}

// Two workspaces; in the active one the rolled-up fence "工具" with items spread over three
// tabs (one a checklist), in the other the rolled-up fence "归档". A rolled-up fence makes a
// reveal visible in the store: it comes back expanded.
//
// Every effect is written to `log` as it happens: "workspace:<name>", "expanded:<fence>",
// "collapsed:<fence>", "task:<title>:done|open", "items:<fence>" (any change to a fence's
// items), "open:<url>", and the commands: "spot-search" (shown), "spot-search toggled" and
// "control-center:<page>".
struct Links : TwoWorkspaceStore {
    // Copies taken when the fences were added, before they were collapsed, so tests use only their
    // ids and read current state through the store.
    FenceModel tools;
    FenceModel archived;
    // A fresh id that no fence, workspace, item or task has.
    QUuid unknown = newUuid();
    DesktopCommands commands;
    FakeDesktopServices services;
    DesignEnvironment environment;
    // Held by pointer so both are built only after the store holds the collapsed fences, and so
    // tests can swap in a handler over other commands or services.
    std::unique_ptr<DesktopPanelManager> manager;
    std::unique_ptr<DeepLinkHandler> handler;
    QStringList log;
    // Snapshot of the fences as of the last fencesChanged, diffed to turn each change into log
    // entries.
    QList<FenceModel> lastFences;

    Links()
    {
        FenceTab common = plainTab(FenceKind::curated, u"常用"_s);
        // Targets cover a web URL, the home shorthand, an absolute path, an empty target, and a
        // URL with a space in its host that cannot be opened.
        common.items = {item(u"主页"_s, u"https://example.org/home"_s), item(u"文稿"_s, u"~"_s),
                        item(u"根"_s, u"/etc/hosts"_s), item(u"空"_s, QString()),
                        item(u"坏"_s, u"http://exa mple.org"_s)};
        FenceTab todo = plainTab(FenceKind::checklist, u"待办"_s);
        todo.tasks = {task(u"回信"_s)};
        // A checklist tab may still carry items; the handler must find them there too.
        todo.items = {item(u"藏"_s, u"https://example.org/hidden"_s)};
        FenceTab more = plainTab(FenceKind::curated, u"更多"_s);
        // Items that lead back into the program itself.
        more.items = {item(u"后页"_s, u"https://example.org/second"_s), item(u"搜索"_s, u"morvanteel://spot-search"_s),
                      item(u"整理"_s, u"Morvanteel://Smart-Tidy/"_s), item(u"未知"_s, u"morvanteel://tidy-now"_s)};
        tools = appendFence(desk, u"工具"_s, {common, todo, more});

        FenceTab old = plainTab(FenceKind::curated, u"旧物"_s);
        old.items = {item(u"旧档"_s, u"https://example.org/old"_s)};
        old.tasks = {task(u"旧事"_s)};
        archived = appendFence(archive, u"归档"_s, {old});

        // Every fence starts collapsed so a reveal shows up as "expanded:", and each gets a frame
        // so its panel has a geometry on the test screen.
        QList<FenceModel> fences = store->fences();
        for (FenceModel& fence : fences) {
            fence.isCollapsed = true;
            fence.desktopFrame = fence.id == tools.id ? FenceFrameRect{100, 100, 300, 300} : FenceFrameRect{50, 50, 300, 300};
        }
        // Everything below depends on these fences, so a refused restore aborts the whole run.
        if (!restoreWith(*store, [&](auto& state) { state.fences = fences; }))
            qFatal("fences refused");
        // Saved here so the state on disk matches the fixture before a test records it for the
        // no-save comparison.
        store->save();

        manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
        manager->screens = [] { return testScreens; };
        // Creates panels only for the active workspace at this point; revealShowsThePanel relies
        // on the archived fence having none yet.
        manager->syncPanels(false);
        handler = std::make_unique<DeepLinkHandler>(*store, *manager, commands, services);
        // Connected with the commands object as context, so a handler built over another
        // DesktopCommands raises signals that nothing logs.
        QObject::connect(&commands, &DesktopCommands::spotSearchRequested, &commands,
                         [this] { log << u"spot-search"_s; });
        QObject::connect(&commands, &DesktopCommands::spotSearchToggleRequested, &commands,
                         [this] { log << u"spot-search toggled"_s; });
        QObject::connect(&commands, &DesktopCommands::controlCenterRequested, &commands,
                         [this](std::optional<ControlCenterTab> tab) {
                             log << u"control-center:"_s + (tab ? rawValue(*tab) : u"none"_s);
                         });
        services.onOpen = [this](const QUrl& url) { log << u"open:"_s + url.toString(); };
        // No expected row contains "start:", so any program launch makes a comparison fail.
        services.onStart = [this](const FakeDesktopServices::Start& start) { log << u"start:"_s + start.program; };

        // Taken after the initial save and before fencesChanged is connected, so the first diff is
        // against the saved fixture.
        lastFences = store->fences();
        QObject::connect(store.get(), &MorvanteelStore::activeWorkspaceIDChanged, store.get(), [this] {
            log << u"workspace:"_s + store->activeWorkspace()->name;
        });
        QObject::connect(store.get(), &MorvanteelStore::fencesChanged, store.get(), [this] { logFenceChanges(); });
    }

    // Diffs each current fence against the snapshot fence with the same id; fences absent from the
    // snapshot are skipped, and tabs and tasks are compared by index only up to the shorter list.
    // A changed tab logs one "items:" entry, so two changed tabs log it twice. Refreshing the
    // snapshot afterwards makes each change log once: toggling 回信 twice logs "task:回信:done" then
    // "task:回信:open".
    void logFenceChanges()
    {
        for (const FenceModel& now : store->fences()) {
            const auto before = std::find_if(lastFences.cbegin(), lastFences.cend(),
                                             [&](const FenceModel& f) { return f.id == now.id; });
            if (before == lastFences.cend())
                continue;
            if (before->isCollapsed != now.isCollapsed)
                log << (now.isCollapsed ? u"collapsed:"_s : u"expanded:"_s) + now.title;
            for (qsizetype t = 0; t < now.tabs.size() && t < before->tabs.size(); ++t) {
                if (now.tabs[t].items != before->tabs[t].items)
                    log << u"items:"_s + now.title;
                for (qsizetype k = 0; k < now.tabs[t].tasks.size() && k < before->tabs[t].tasks.size(); ++k) {
                    const FenceChecklistTask& task = now.tabs[t].tasks[k];
                    if (task.isCompleted != before->tabs[t].tasks[k].isCompleted)
                        log << u"task:%1:%2"_s.arg(task.title, task.isCompleted ? u"done"_s : u"open"_s);
                }
            }
        }
        lastFences = store->fences();
    }

    // Searches every fence and tab for the first item with this title; a missing title aborts,
    // since a bad placeholder would otherwise produce a misleading link.
    QUuid itemID(const QString& title) const
    {
        for (const FenceModel& fence : store->fences())
            for (const FenceTab& tab : fence.tabs)
                for (const FenceItem& item : tab.items)
                    if (item.title == title)
                        return item.id;
        qFatal("no such item");
    }

    // Same search over tasks; aborts when no task has the title.
    QUuid taskID(const QString& title) const
    {
        for (const FenceModel& fence : store->fences())
            for (const FenceTab& tab : fence.tabs)
                for (const FenceChecklistTask& task : tab.tasks)
                    if (task.title == title)
                        return task.id;
        qFatal("no such task");
    }

    // Fills in "{tools}", "{archived}", "{desk}", "{archive}", "{unknown}" (an id nothing
    // has), "{item:<title>}", "{task:<title>}" and "{home}"; "-lower" after a name writes the
    // id in lower case.
    QString expand(QString text) const
    {
        const QList<std::pair<QString, QUuid>> names{
            {u"tools"_s, tools.id}, {u"archived"_s, archived.id}, {u"desk"_s, desk},
            {u"archive"_s, archive}, {u"unknown"_s, unknown}};
        for (const auto& [name, id] : names) {
            text.replace(u'{' + name + u"-lower}"_s, uuidString(id).toLower());
            text.replace(u'{' + name + u'}', uuidString(id));
        }
        for (const QString& kind : {u"item"_s, u"task"_s}) {
            // Replaces each "{item:…}" or "{task:…}" until none is left. For "a/{item:主页}": at is
            // 2 and end is 10, so the title is mid(8, 2), "主页", and the nine characters from 2 are
            // replaced by that item's id.
            for (qsizetype at; (at = text.indexOf(u'{' + kind + u':')) >= 0;) {
                const qsizetype end = text.indexOf(u'}', at);
                const QString title = text.mid(at + kind.size() + 2, end - at - kind.size() - 2);
                text.replace(at, end - at + 1, uuidString(kind == u"item" ? itemID(title) : taskID(title)));
            }
        }
        // Lets an expected effect spell out the file URL that the "~" target should open as.
        text.replace(u"{home}"_s, QDir::homePath());
        return text;
    }
};

} // namespace

// Stands in for the desktop's handlers of the schemes it is registered for.
class OpenRecorder final : public QObject {
    Q_OBJECT

public:
    // URLs in the order the desktop handed them over.
    QList<QUrl> opened;

public Q_SLOTS:
    // Must be a slot, because QDesktopServices::setUrlHandler invokes the handler by method name.
    void open(const QUrl& url) { opened << url; }
};

class DeepLinkHandlerTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What each link does, as the effects it has in order; whether the state was saved.
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("effects");
        // True when the store requested a save; false rows must also leave the state on disk
        // byte-for-byte unchanged.
        QTest::addColumn<bool>("saves");

        // Opening a fence brings it forward: switched to, expanded.
        QTest::newRow("open fence") << u"morvanteel://open-fence/{tools}"_s << QStringList{u"expanded:工具"_s} << true;
        QTest::newRow("open fence, capitals and lower-case id")
            << u"MORVANTEEL://OPEN-FENCE/{tools-lower}"_s << QStringList{u"expanded:工具"_s} << true;
        QTest::newRow("open fence of the other workspace")
            << u"morvanteel://open-fence/{archived}"_s << QStringList{u"workspace:归档"_s, u"expanded:归档"_s} << true;
        QTest::newRow("open unknown fence") << u"morvanteel://open-fence/{unknown}"_s << QStringList{} << false;
        QTest::newRow("open fence, extra parts ignored")
            << u"morvanteel://open-fence/{tools}/more/parts"_s << QStringList{u"expanded:工具"_s} << true;

        QTest::newRow("switch workspace")
            << u"morvanteel://switch-workspace/{archive}"_s << QStringList{u"workspace:归档"_s} << true;
        QTest::newRow("switch to an unknown workspace")
            << u"morvanteel://switch-workspace/{unknown}"_s << QStringList{} << false;
        // A fence's id names no workspace, so nothing switches.
        QTest::newRow("a fence id is no workspace")
            << u"morvanteel://switch-workspace/{archived}"_s << QStringList{} << false;

        // Running an item opens its target and changes nothing: no reveal, no save.
        QTest::newRow("run item") << u"morvanteel://run-item/{tools}/{item:主页}"_s
                                  << QStringList{u"open:https://example.org/home"_s} << false;
        // Items are found in any tab of the fence, not only the first.
        QTest::newRow("run item of a later tab") << u"morvanteel://run-item/{tools}/{item:后页}"_s
                                                 << QStringList{u"open:https://example.org/second"_s} << false;
        QTest::newRow("run item of a checklist tab") << u"morvanteel://run-item/{tools}/{item:藏}"_s
                                                     << QStringList{u"open:https://example.org/hidden"_s} << false;
        QTest::newRow("run item under the home folder") << u"morvanteel://run-item/{tools}/{item:文稿}"_s
                                                        << QStringList{u"open:file://{home}"_s} << false;
        QTest::newRow("run item at an absolute path")
            << u"morvanteel://run-item/{tools}/{item:根}"_s << QStringList{u"open:file:///etc/hosts"_s} << false;
        // Running an item does not switch workspaces, unlike a reveal.
        QTest::newRow("run item of another workspace, no switch")
            << u"morvanteel://run-item/{archived}/{item:旧档}"_s << QStringList{u"open:https://example.org/old"_s} << false;
        // An item whose target is one of the program's own links acts here, never through the
        // desktop's opener (which would start a second program only to hand the link back).
        QTest::newRow("run item that shows the search panel")
            << u"morvanteel://run-item/{tools}/{item:搜索}"_s << QStringList{u"spot-search"_s} << false;
        QTest::newRow("run item that opens the tidy page")
            << u"morvanteel://run-item/{tools}/{item:整理}"_s << QStringList{u"control-center:smartRules"_s} << false;
        // An unknown verb of our own scheme does nothing and is not passed to the desktop either.
        QTest::newRow("run item with a link of ours the program does not know")
            << u"morvanteel://run-item/{tools}/{item:未知}"_s << QStringList{} << false;
        // An item that cannot be opened, or is not in the fence, shows the fence instead.
        QTest::newRow("run item with an empty target")
            << u"morvanteel://run-item/{tools}/{item:空}"_s << QStringList{u"expanded:工具"_s} << true;
        QTest::newRow("run item with an invalid target")
            << u"morvanteel://run-item/{tools}/{item:坏}"_s << QStringList{u"expanded:工具"_s} << true;
        QTest::newRow("run item of another fence")
            << u"morvanteel://run-item/{tools}/{item:旧档}"_s << QStringList{u"expanded:工具"_s} << true;
        // The fallback reveal for an unknown item behaves like opening the fence, workspace switch
        // included.
        QTest::newRow("run unknown item of the other workspace's fence")
            << u"morvanteel://run-item/{archived}/{unknown}"_s << QStringList{u"workspace:归档"_s, u"expanded:归档"_s}
            << true;
        // Without a fence there is nothing to reveal, so nothing happens.
        QTest::newRow("run item of an unknown fence") << u"morvanteel://run-item/{unknown}/{item:主页}"_s
                                                      << QStringList{} << false;
        // Not a link at all: not even a reveal.
        QTest::newRow("run item with one id") << u"morvanteel://run-item/{tools}"_s << QStringList{} << false;
        QTest::newRow("run item with a malformed item id")
            << u"morvanteel://run-item/{tools}/not-an-id"_s << QStringList{} << false;
        // The trailing "x" makes the fence id unparseable, so the whole link is rejected.
        QTest::newRow("run item with a malformed fence id")
            << u"morvanteel://run-item/{tools}x/{item:主页}"_s << QStringList{} << false;

        QTest::newRow("toggle task") << u"morvanteel://toggle-task/{tools}/{task:回信}"_s
                                     << QStringList{u"task:回信:done"_s} << true;
        QTest::newRow("toggle task of the other workspace, no switch")
            << u"morvanteel://toggle-task/{archived}/{task:旧事}"_s << QStringList{u"task:旧事:done"_s} << true;
        // The task id has to belong to the named fence.
        QTest::newRow("toggle a task of another fence")
            << u"morvanteel://toggle-task/{tools}/{task:旧事}"_s << QStringList{} << false;
        QTest::newRow("toggle unknown task") << u"morvanteel://toggle-task/{tools}/{unknown}"_s << QStringList{} << false;
        QTest::newRow("toggle task of an unknown fence")
            << u"morvanteel://toggle-task/{unknown}/{task:回信}"_s << QStringList{} << false;

        QTest::newRow("spot search") << u"morvanteel://spot-search"_s << QStringList{u"spot-search"_s} << false;
        // Extra path parts and a query do not change the command.
        QTest::newRow("spot search with more parts")
            << u"morvanteel://spot-search/extra/parts?q=1"_s << QStringList{u"spot-search"_s} << false;
        // The smart tidy link only opens its page; nothing is planned or moved.
        QTest::newRow("smart tidy") << u"morvanteel://smart-tidy"_s << QStringList{u"control-center:smartRules"_s}
                                    << false;
        QTest::newRow("smart tidy, capitals") << u"Morvanteel://Smart-Tidy/"_s
                                              << QStringList{u"control-center:smartRules"_s} << false;

        QTest::newRow("another scheme") << u"https://open-fence/{tools}"_s << QStringList{} << false;
        // Without "//" the URL has no host, which is where the verb is read from.
        QTest::newRow("no host") << u"morvanteel:open-fence/{tools}"_s << QStringList{} << false;
        QTest::newRow("unknown verb") << u"morvanteel://tidy-now"_s << QStringList{} << false;
        QTest::newRow("empty") << QString() << QStringList{} << false;
        // A bare path has no scheme and is ignored.
        QTest::newRow("a file path") << u"/home/user/file.txt"_s << QStringList{} << false;
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, effects);
        QFETCH(bool, saves);
        // A fresh fixture per row, so no row sees another row's effects.
        Links l;
        for (QString& effect : effects)
            effect = l.expand(effect);
        // Recorded before handling so both the file contents and the save-request count can be
        // compared afterwards.
        const QByteArray stateBefore = l.stateOnDisk();
        const int savesBefore = l.reloader->requestCount();

        l.handler->handleDeepLinkURL(QUrl(l.expand(link)));

        QCOMPARE(l.log, effects);
        QCOMPARE(l.reloader->requestCount() > savesBefore, saves);
        if (!saves)
            QCOMPARE(l.stateOnDisk(), stateBefore);
    }

    // A revealed fence of the other workspace is shown once the panels have followed.
    void revealShowsThePanel()
    {
        Links l;
        QVERIFY(!l.manager->panel(l.archived.id));
        l.handler->handleDeepLinkURL(QUrl(l.expand(u"morvanteel://open-fence/{archived}"_s)));
        // Polls the event loop, since the panels follow the workspace change only after the
        // handler returns.
        QTRY_VERIFY(l.manager->panel(l.archived.id));
        QVERIFY(l.manager->panel(l.archived.id)->isVisible());
        QCOMPARE(l.store->activeWorkspaceID(), l.archive);
        // The reveal also expanded the fence in the store, not just on screen.
        QVERIFY(!l.store->fence(l.archived.id)->isCollapsed);
    }

    void itemStaysAsItWasAfterRunning()
    {
        Links l;
        // Compares the whole fence model, including every item, not only the collapsed flag.
        const FenceModel before = *l.store->fence(l.tools.id);
        l.handler->handleDeepLinkURL(QUrl(l.expand(u"morvanteel://run-item/{tools}/{item:主页}"_s)));
        QCOMPARE(*l.store->fence(l.tools.id), before);
        // Running an item leaves no status message behind.
        QCOMPARE(l.store->lastStatusMessage(), std::nullopt);
    }

    // Links delivered together are carried out one after another, in the order given.
    void severalLinksInOrder()
    {
        Links l;
        // "not a link" is skipped without stopping the links after it. Opening tools from the
        // archive workspace switches back to the desk first, each spot-search is raised
        // separately, and two toggles of the same task undo each other in order.
        l.handler->handleDeepLinkURLs({l.expand(u"morvanteel://switch-workspace/{archive}"_s),
                                       u"not a link"_s,
                                       l.expand(u"morvanteel://open-fence/{tools}"_s),
                                       u"morvanteel://spot-search"_s,
                                       u"morvanteel://spot-search"_s,
                                       l.expand(u"morvanteel://toggle-task/{tools}/{task:回信}"_s),
                                       l.expand(u"morvanteel://toggle-task/{tools}/{task:回信}"_s)});
        QCOMPARE(l.log, (QStringList{u"workspace:归档"_s, u"workspace:桌面"_s, u"expanded:工具"_s, u"spot-search"_s,
                                     u"spot-search"_s, u"task:回信:done"_s, u"task:回信:open"_s}));
    }

    // Links whose command nothing carries out (yet) do nothing rather than fail.
    void unconnectedCommandsDoNothing()
    {
        // Declared before the fixture so it outlives the handler that refers to it, which is
        // destroyed with the fixture.
        DesktopCommands unconnected;
        Links l;
        l.handler = std::make_unique<DeepLinkHandler>(*l.store, *l.manager, unconnected, l.services);
        // Opens are no longer logged, so the log can only reflect the commands; the collapsed
        // check below shows the run did not fall back to a reveal.
        l.services.onOpen = nullptr;
        l.handler->handleDeepLinkURLs({u"morvanteel://spot-search"_s, u"morvanteel://smart-tidy"_s,
                                       l.expand(u"morvanteel://run-item/{tools}/{item:主页}"_s)});
        QCOMPARE(l.log, QStringList{});
        QVERIFY(l.store->fence(l.tools.id)->isCollapsed);
    }

    // Over the desktop's own services, items open through the desktop's URL handlers.
    void itemsOpenThroughTheDesktop()
    {
        OpenRecorder recorder;
        Links l;
        // The handler now opens through QDesktopServices; the fixture's fake services are no
        // longer involved.
        platform::SystemDesktopServices desktop;
        l.handler = std::make_unique<DeepLinkHandler>(*l.store, *l.manager, l.commands, desktop);
        // Routes https and file URLs to the recorder instead of the system's applications.
        QDesktopServices::setUrlHandler(u"https"_s, &recorder, "open");
        QDesktopServices::setUrlHandler(u"file"_s, &recorder, "open");
        l.handler->handleDeepLinkURL(QUrl(l.expand(u"morvanteel://run-item/{tools}/{item:主页}"_s)));
        l.handler->handleDeepLinkURL(QUrl(l.expand(u"morvanteel://run-item/{tools}/{item:根}"_s)));
        // Removed before the recorder goes away so the routing does not outlive this test.
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"file"_s);
        // The absolute-path target reaches the desktop as a local file URL.
        QCOMPARE(recorder.opened, (QList<QUrl>{QUrl(u"https://example.org/home"_s), QUrl::fromLocalFile(u"/etc/hosts"_s)}));
    }
};

// Runs each private slot as a test under an application object, which the panels and desktop
// services need.
QTEST_MAIN(DeepLinkHandlerTest)
#include "tst_deeplinkhandler.moc"
