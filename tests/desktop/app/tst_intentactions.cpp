/*
 * Tests the named requests IntentActions accepts ("switch-workspace", "run-smart-tidy",
 * "open-spot-search") against a seeded MorvanteelAppRuntime over a StoreFixture store. Each test
 * builds a fresh IntentDesk and calls activate with a name and an optional parameter. It then
 * checks the returned bool, the single reported signal's message and success flag, the store's
 * active workspace and save count, and what reached the fixture's defaults and snapshot file. The
 * desk's record and snapshotFile flush pending saves before reading, so they see everything the
 * store wrote up to that point.
 */
#include "core/models/JsonCodec.h"
#include "core/models/Uuid.h"
#include "core/store/support/StoreFixture.h"
#include "desktop/app/IntentActions.h"
#include "desktop/app/MorvanteelAppRuntime.h"
#include "desktop/spotsearch/SpotSearchWindowController.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// The seeded runtime and the shortcuts over it, with the records in the fixture's defaults.
struct IntentDesk {
    StoreFixture fixture;
    // Declared after fixture, so the fixture exists before the runtime takes the store it makes;
    // the seeded store must hold at least three workspaces, since the switch rows index up to 2.
    std::unique_ptr<MorvanteelAppRuntime> runtime = std::make_unique<MorvanteelAppRuntime>(fixture.makeStore());
    IntentActions* actions = nullptr;

    IntentDesk()
    {
        PendingIntentEnvironment environment;
        environment.standardDefaults = fixture.defaults;
        environment.widgetReloader = fixture.reloader;
        // Reads fixture.clock on each call rather than copying the current value, so a test that
        // moves the fixture's clock moves the intent's time too.
        environment.now = [this] { return fixture.clock; };
        actions = new IntentActions(*runtime, environment);
    }
    MorvanteelStore& store() const { return runtime->store(); }
    QUuid workspace(int index) const { return store().workspaces().at(index).id; }
    std::optional<WidgetSnapshotPayload> snapshotFile() const
    {
        // Pending saves are written out first; without this the file could still hold the state
        // from before the intent ran.
        fixture.flushSaves();
        auto payload = json::decode<WidgetSnapshotPayload>(StoreFixture::readFile(fixture.snapshotPath()));
        // A file that fails to decode gives nullopt, which the callers check before dereferencing.
        return payload ? std::optional(payload.value()) : std::nullopt;
    }
    std::optional<QJsonValue> record(const QString& key) const
    {
        fixture.flushSaves();
        // A key the intent never wrote reads as nullopt, which the refusal tests compare against.
        return fixture.defaults->value(key);
    }
};

} // namespace

class IntentActionsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The switch is told only once the store has switched, saved and republished.
    void switchGoesThroughTheStore_data()
    {
        QTest::addColumn<int>("active");
        // With no parameter the target is the workspace after the active one, wrapping: active 0
        // gives 1, active 2 (the last) gives 0.
        QTest::addColumn<int>("parameter"); // -1: none
        QTest::addColumn<int>("target");
        QTest::newRow("named: the third") << 0 << 2 << 2;
        // Naming the already active workspace still counts as a switch: it returns true, saves
        // once and reports success.
        QTest::newRow("named: the one active") << 1 << 1 << 1;
        QTest::newRow("none: the next") << 0 << -1 << 1;
        QTest::newRow("none, from the last: the first") << 2 << -1 << 0;
    }

    void switchGoesThroughTheStore()
    {
        QFETCH(int, active);
        QFETCH(int, parameter);
        QFETCH(int, target);
        IntentDesk desk;
        // The starting workspace is set before writes is read, so the switch's own save is the
        // only one the comparison counts.
        desk.store().switchWorkspace(desk.workspace(active));
        const int writes = desk.fixture.savedStateWrites();
        QSignalSpy reported(desk.actions, &IntentActions::reported);

        // The id is sent in lower case, so the lookup must accept it in that case; the
        // pending-switch record is still expected in uuidString's own form.
        const std::optional<QString> id = parameter < 0 ? std::nullopt
                                                        : std::optional(uuidString(desk.workspace(parameter)).toLower());
        QVERIFY(desk.actions->activate(u"switch-workspace"_s, id));
        const QUuid expected = desk.workspace(target);
        QCOMPARE(desk.store().activeWorkspaceID(), expected);
        // Exactly one save: the switch is persisted once, not once per record or republish.
        QCOMPARE(desk.fixture.savedStateWrites(), writes + 1);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported[0][0].toString(), u"已切换到工作区「%1」。"_s.arg(desk.store().workspaces().at(target).name));
        QCOMPARE(reported[0][1].toBool(), true);
        // The records the intent leaves, and the snapshot as the store republished it.
        QCOMPARE(desk.record(u"Morvanteel.PendingWorkspaceSwitch"_s), std::optional(QJsonValue(uuidString(expected))));
        QCOMPARE(desk.record(u"Morvanteel.PendingDeepLinkURL"_s),
                 std::optional(QJsonValue(MorvanteelDeepLink::switchWorkspace(expected).urlString())));
        const auto snapshot = desk.snapshotFile();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->activeWorkspaceID, expected);
        QCOMPARE(snapshot->activeWorkspaceName, desk.store().workspaces().at(target).name);
        // The snapshot carries only the active workspace's fences, each tagged with the new
        // workspace's id.
        QCOMPARE(snapshot->fences.size(), desk.store().activeFences().size());
        for (const WidgetSnapshotFence& fence : snapshot->fences)
            QCOMPARE(fence.workspaceID, expected);
    }

    // A workspace that is not there is no request to cycle, and is never reported as done.
    void unknownWorkspaceChangesNothing_data()
    {
        QTest::addColumn<QString>("parameter");
        // Well formed as a UUID but matching no workspace, unlike the next two rows, which are not
        // UUIDs at all.
        QTest::newRow("an id no workspace has") << u"44444444-4444-4444-8444-444444444444"_s;
        QTest::newRow("no id at all") << u"工作"_s;
        QTest::newRow("empty") << QString();
    }

    void unknownWorkspaceChangesNothing()
    {
        QFETCH(QString, parameter);
        IntentDesk desk;
        const QUuid before = desk.store().activeWorkspaceID();
        const int writes = desk.fixture.savedStateWrites();
        // The raw bytes are kept so the check after the call proves the snapshot was not rewritten
        // at all.
        const QByteArray snapshot = StoreFixture::readFile(desk.fixture.snapshotPath());
        QSignalSpy reported(desk.actions, &IntentActions::reported);

        QVERIFY(!desk.actions->activate(u"switch-workspace"_s, parameter));
        QCOMPARE(desk.store().activeWorkspaceID(), before);
        QCOMPARE(desk.fixture.savedStateWrites(), writes);
        QCOMPARE(StoreFixture::readFile(desk.fixture.snapshotPath()), snapshot);
        QCOMPARE(desk.record(u"Morvanteel.PendingWorkspaceSwitch"_s), std::nullopt);
        QCOMPARE(desk.record(u"Morvanteel.PendingDeepLinkURL"_s), std::nullopt);
        QCOMPARE(reported.size(), 1);
        // The refusal message echoes the parameter exactly as given, including the empty one.
        QCOMPARE(reported[0][0].toString(), IntentActions::unknownWorkspaceMessage.arg(parameter));
        QCOMPARE(reported[0][1].toBool(), false);
    }

    // The snapshot named a workspace the store has since lost: the intent's records stand, but
    // nothing switched, nothing is reported as done, and the snapshot is the store's again.
    void workspaceTheStoreNoLongerHasIsNoSuccess()
    {
        IntentDesk desk;
        const QUuid before = desk.store().activeWorkspaceID();
        // A snapshot taken from the store, plus a workspace the store does not have, written back
        // to disk so the intent can find the id there while the store cannot switch to it.
        WidgetSnapshotPayload stale = desk.store().makeWidgetSnapshot();
        const QUuid gone = parseUuid(u"55555555-5555-4555-8555-555555555555").value();
        stale.workspaces.append({gone, u"已删除"_s, u"trash"_s, FenceTintPalette::rose});
        QVERIFY(StoreFixture::writeFile(desk.fixture.snapshotPath(), json::encode(stale).value()));
        QSignalSpy reported(desk.actions, &IntentActions::reported);

        QVERIFY(!desk.actions->activate(u"switch-workspace"_s, uuidString(gone)));
        QCOMPARE(desk.store().activeWorkspaceID(), before);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported[0][0].toString(), IntentActions::switchFailedMessage);
        QCOMPARE(reported[0][1].toBool(), false);
        // The pending-switch record is written before the store refuses and is left in place.
        QCOMPARE(desk.record(u"Morvanteel.PendingWorkspaceSwitch"_s), std::optional(QJsonValue(uuidString(gone))));
        // Reading the snapshot again shows the store's own active workspace, not the stale file
        // written above.
        QCOMPARE(desk.snapshotFile()->activeWorkspaceID, before);
    }

    void parameterlessActionsOpenTheirPlace()
    {
        IntentDesk desk;
        QSignalSpy reported(desk.actions, &IntentActions::reported);
        // run-smart-tidy opens the control center window on the smart rules tab and records its
        // deep link.
        QVERIFY(desk.actions->activate(u"run-smart-tidy"_s));
        QCOMPARE(desk.runtime->controlCenterTab(), ControlCenterTab::smartRules);
        QWidget* window = desk.runtime->controlCenterController().window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(desk.record(u"Morvanteel.PendingDeepLinkURL"_s), std::optional(QJsonValue(u"morvanteel://smart-tidy"_s)));

        QVERIFY(desk.actions->activate(u"open-spot-search"_s));
        QVERIFY(desk.runtime->spotSearchController().isVisible());
        // The later action overwrites the deep-link record, so only the last opened place is left
        // pending.
        QCOMPARE(desk.record(u"Morvanteel.PendingDeepLinkURL"_s), std::optional(QJsonValue(u"morvanteel://spot-search"_s)));

        // Both actions report; only the messages are compared here, not their success flags.
        QCOMPARE(reported.size(), 2);
        QCOMPARE(reported[0][0].toString(), u"正在打开 Morvanteel 智能整理。"_s);
        QCOMPARE(reported[1][0].toString(), u"正在打开 Morvanteel SpotSearch。"_s);
    }

    // Requests the actions do not know are refused with nothing written.
    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parameter"); // "-": none
        QTest::addColumn<QString>("message");
        // Names are matched case sensitively, so "Run-Smart-Tidy" is as unknown as "quit".
        QTest::newRow("unknown action") << u"quit"_s << u"-"_s << IntentActions::unknownActionMessage.arg(u"quit"_s);
        QTest::newRow("action in another case") << u"Run-Smart-Tidy"_s << u"-"_s
                                                << IntentActions::unknownActionMessage.arg(u"Run-Smart-Tidy"_s);
        // open-spot-search takes no parameter, and any value, even "x", refuses the request.
        QTest::newRow("parameter to SpotSearch") << u"open-spot-search"_s << u"x"_s
                                                 << IntentActions::unexpectedParameterMessage.arg(u"open-spot-search"_s);
    }

    void malformedRequestsAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, parameter);
        QFETCH(QString, message);
        IntentDesk desk;
        QSignalSpy reported(desk.actions, &IntentActions::reported);
        // The "-" marker becomes nullopt, so the unknown-name rows run with no parameter at all.
        QVERIFY(!desk.actions->activate(name, parameter == u"-" ? std::nullopt : std::optional(parameter)));
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported[0][0].toString(), message);
        QCOMPARE(desk.record(u"Morvanteel.PendingDeepLinkURL"_s), std::nullopt);
        QVERIFY(!desk.runtime->spotSearchController().isVisible());
    }
};

QTEST_MAIN(IntentActionsTest)
#include "tst_intentactions.moc"
