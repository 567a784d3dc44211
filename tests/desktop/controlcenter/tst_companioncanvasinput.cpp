#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/FenceChecklistListView.h"
#include "design/FenceHeaderView.h"
#include "design/FenceItemGridTile.h"
#include "design/FenceNoteEditorView.h"
#include "design/LiquidGlassButton.h"
#include "design/LiquidGlassPillButton.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/controlcenter/CompanionBentoGrid.h"
#include "desktop/controlcenter/CompanionCanvasPreviewTabView.h"
#include "desktop/controlcenter/CompanionDeviceScreen.h"
#include "desktop/controlcenter/CompanionDeviceStage.h"
#include "desktop/controlcenter/CompanionFenceCard.h"
#include "desktop/controlcenter/CompanionSegmentedPicker.h"
#include "desktop/controlcenter/CompanionSpatialCanvas.h"
#include "desktop/controlcenter/ControlCenterPages.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "support/FakeDesktopServices.h"
#include "support/XTestPointer.h"
#include "support/XvfbSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(mv::CompanionDeviceKind)

namespace {

// What the X server, the window manager and the event loop are given to deliver input.
constexpr int deliveryTimeout = 8000;
// The wheel as the X server gives it: buttons 4 and 5.
constexpr uint8_t wheelDown = 5;

FenceChecklistTask task(const QString& title)
{
    FenceChecklistTask t;
    t.id = mv::newUuid();
    t.title = title;
    return t;
}

FenceItem item(const QString& title)
{
    FenceItem i;
    i.id = mv::newUuid();
    i.title = title;
    i.kind = FenceItemKind::url;
    i.target = u"https://example.org/"_s + title;
    i.symbolName = u"link"_s;
    return i;
}

// The real companion page in a window of its own on a real X server with a window manager,
// given input by a pointer of another client.
struct Page : TwoWorkspaceStore {
    DesignEnvironment environment;
    DesktopCommands commands;
    FakeDesktopServices services;
    std::unique_ptr<DesktopPanelManager> manager;
    std::unique_ptr<QWidget> page;
    XTestPointer pointer;

    FenceModel addFence(const QString& title, const QList<FenceTab>& tabs, const FenceFrameRect& canvasFrame)
    {
        FenceModel fence = appendFence(desk, title, tabs);
        fence.canvasFrame = canvasFrame;
        fence.bentoOrder = int(store->activeFences().size());
        QList<FenceModel> fences = store->fences();
        fences.last() = fence;
        if (!restoreWith(*store, [&](auto& state) { state.fences = fences; }))
            qFatal("the store refused a test fence");
        store->save();
        return fence;
    }

    void preferLayout(iOSLayoutMode layout)
    {
        GlobalPreferences preferences = store->preferences();
        preferences.preferrediOSLayout = layout;
        restoreWith(*store, [&](auto& state) { state.preferences = preferences; });
    }

    // Large enough that either device is drawn at scale 1: a pointer move of a pixel is a
    // point on the canvas.
    [[nodiscard]] bool show(CompanionDeviceKind device = CompanionDeviceKind::iPhone)
    {
        manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
        ControlCenterPageInputs inputs{*store, *manager, environment, {}, commands, services};
        page.reset(makeControlCenterPage(ControlCenterTab::companion, inputs));
        if (!page)
            return false;
        view()->setDevice(device);
        page->setWindowTitle(u"companion"_s);
        page->resize(1380, 870);
        page->move(20, 0);
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            return false;
        page->activateWindow();
        QTest::qWait(200);
        return view()->stage()->deviceScale() == 1;
    }

    CompanionCanvasPreviewTabView* view() const { return static_cast<CompanionCanvasPreviewTabView*>(page.get()); }
    CompanionDeviceScreen* screen() const { return view()->screen(); }
    CompanionDeviceStage* stage() const { return view()->stage(); }
    CompanionSpatialCanvas* canvas() const { return screen()->canvas(); }
    CompanionFenceCard* card(const QUuid& id) const { return screen()->card(id); }

    // A point of a widget on the device screen, on the X screen: through the screen's graphics
    // proxy and the view that draws it.
    QPoint global(const QWidget* widget, const QPointF& local) const
    {
        QPointF onScreen = local;
        for (const QWidget* w = widget; w != screen(); w = w->parentWidget()) {
            if (!w)
                qFatal("the widget is not on the device screen");
            onScreen += QPointF(w->pos());
        }
        const QPointF scene = screen()->graphicsProxyWidget()->mapToScene(onScreen);
        return stage()->viewport()->mapToGlobal(stage()->mapFromScene(scene));
    }
    QPoint globalCentre(const QWidget* widget) const { return global(widget, QRectF(widget->rect()).center()); }

    // Runs the script and waits until it is done and what it caused has arrived.
    [[nodiscard]] bool play(XTestScript& script) const
    {
        script.start();
        if (!QTest::qWaitFor([&] { return script.isFinished(); }, deliveryTimeout))
            return false;
        QTest::qWait(150);
        return true;
    }

    // Chooses a layout with the picker "布局", as a user would.
    [[nodiscard]] bool chooseLayout(iOSLayoutMode layout)
    {
        LiquidGlassPillButton* segment = view()->layoutPicker()->segments().at(int(layout));
        XTestScript script(pointer);
        script.click(segment->mapToGlobal(segment->rect().center())).pause(2);
        return play(script) && store->preferences().preferrediOSLayout == layout;
    }
};

// The whole screen as the X server shows it.
QImage screenShot()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

} // namespace

// Real pointer input through XTEST on the companion preview, whose device screen is drawn in a
// graphics view: what reaches the cards comes through the view's proxy, as on a desktop.
class CompanionCanvasInputTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        XTestPointer pointer;
        if (!pointer.isReady())
            QSKIP("the X server offers no XTEST");
    }

    void hoverAfterTheCanvasWasLeft();
    void dragMovesTheCard_data();
    void dragMovesTheCard();
    void buttonStillClicks();
    void noteKeepsItsSelection();
};

// Cards that were on the canvas and went back to the grid are hovered and scrolled under a
// resting pointer: the canvas has let go of them.
void CompanionCanvasInputTest::hoverAfterTheCanvasWasLeft()
{
    Page p;
    QList<QUuid> ids;
    for (int i = 0; i < 5; ++i) {
        FenceTab checklist = plainTab(FenceKind::checklist, u"清单"_s);
        checklist.tasks = {task(u"整理桌面"_s), task(u"回复邮件"_s), task(u"备份"_s), task(u"续费"_s)};
        ids.append(p.addFence(u"待办 %1"_s.arg(i), {checklist}, {16.0 + 20 * i, 16.0 + 20 * i, 260, 220}).id);
    }
    QVERIFY(p.show());
    QVERIFY(p.chooseLayout(iOSLayoutMode::spatialCanvas));
    QCOMPARE(p.card(ids.first())->parentWidget(), p.canvas());
    QVERIFY(p.chooseLayout(iOSLayoutMode::bentoGrid));
    QCOMPARE(p.card(ids.first())->parentWidget(), p.screen()->bentoGrid());

    // The pointer rests on the device's grid while the wheel turns and the cards pass under it.
    QScrollArea* scroll = p.screen()->bentoScrollArea();
    const QPoint rest = p.globalCentre(scroll->viewport());
    XTestScript script(p.pointer);
    script.moveTo(rest).pause();
    for (int turn = 0; turn < 12; ++turn) {
        script.press(wheelDown).release(wheelDown).pause();
        script.moveTo(rest + QPoint(turn % 2 ? 6 : -6, 3));
    }
    for (int step = 0; step < 10; ++step)
        script.moveTo(rest + QPoint(-120 + 24 * step, -60 + 12 * step));
    QVERIFY(p.play(script));
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    QVERIFY(p.stage()->viewport()->underMouse() || p.page->underMouse());

    // The canvas, chosen again, drags them as before.
    QVERIFY(p.chooseLayout(iOSLayoutMode::spatialCanvas));
    QCOMPARE(p.card(ids.last())->parentWidget(), p.canvas());
}

void CompanionCanvasInputTest::dragMovesTheCard_data()
{
    QTest::addColumn<CompanionDeviceKind>("device");
    QTest::addColumn<bool>("byHeader");
    for (const CompanionDeviceKind device : allCases<CompanionDeviceKind>()) {
        QTest::newRow(qPrintable(rawValue(device) + u"-header"_s)) << device << true;
        QTest::newRow(qPrintable(rawValue(device) + u"-body"_s)) << device << false;
    }
}

// A card pressed on its header or on its body and moved past the threshold follows the
// pointer in view only; its frame is stored once, when the button is let go.
void CompanionCanvasInputTest::dragMovesTheCard()
{
    QFETCH(CompanionDeviceKind, device);
    QFETCH(bool, byHeader);
    Page p;
    FenceTab curated = plainTab(FenceKind::curated, u"启动台"_s);
    curated.items = {item(u"文档"_s), item(u"日历"_s)};
    const FenceModel fence = p.addFence(u"启动台"_s, {curated}, {40, 40, 260, 220});
    FenceTab notes = plainTab(FenceKind::notes, u"便笺"_s);
    notes.noteText = u"周五前交设计稿"_s;
    const FenceModel other = p.addFence(u"灵感"_s, {notes}, {340, 300, 260, 200});
    p.preferLayout(iOSLayoutMode::spatialCanvas);
    QVERIFY(p.show(device));
    CompanionFenceCard* card = p.card(fence.id);
    QCOMPARE(card->parentWidget(), p.canvas());

    // The header's title, or the body below the tiles: no button, no text field.
    const QPoint local = byHeader ? QPoint(60, 20) : QPoint(40, card->height() - 20);
    QWidget* under = card->childAt(local);
    QVERIFY(under);
    if (!byHeader)
        QVERIFY(!card->header()->isAncestorOf(under));
    for (QWidget* w = under; w != card; w = w->parentWidget()) {
        QVERIFY2(!qobject_cast<QAbstractButton*>(w) && !qobject_cast<FenceItemGridTile*>(w), w->metaObject()->className());
        QVERIFY(!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w));
    }

    const QPoint from = p.global(card, local);
    const QPoint by(70, 45);
    QSignalSpy fencesChanged(p.store.get(), &MorvanteelStore::fencesChanged);
    bool followedInView = false;
    bool storedDuringDrag = true;
    XTestScript script(p.pointer);
    script.moveTo(from).pause().press();
    for (int step = 1; step <= 8; ++step)
        script.moveTo(from + by * step / 8);
    script.pause().run([&] {
        followedInView = p.canvas()->dragOffsets().value(fence.id) == QPointF(by);
        storedDuringDrag = p.store->fence(fence.id)->canvasFrame != fence.canvasFrame || !fencesChanged.isEmpty();
    });
    script.release().pause(2);
    QVERIFY(p.play(script));

    QVERIFY(followedInView);
    QVERIFY(!storedDuringDrag);
    QCOMPARE(p.store->fence(fence.id)->canvasFrame, (FenceFrameRect{110, 85, 260, 220}));
    QCOMPARE(fencesChanged.size(), 1);
    QVERIFY(p.canvas()->dragOffsets().isEmpty());
    QCOMPARE(card->geometry().topLeft(), QPoint(110, 85));
    QCOMPARE(p.store->fence(other.id)->canvasFrame, other.canvasFrame);

    // What a user sees after the drop: the card where it was let go, over the wallpaper.
    if (device == CompanionDeviceKind::iPhone && byHeader) {
        const QString directory = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
        QVERIFY(QDir().mkpath(directory));
        const QImage shot = screenShot().copy(p.page->frameGeometry());
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(directory + u"/companion-canvas-after-drag.png"_s));
    }
}

// A button on a card that is pressed and let go without a drag clicks, and moves nothing.
void CompanionCanvasInputTest::buttonStillClicks()
{
    Page p;
    FenceTab curated = plainTab(FenceKind::curated, u"启动台"_s);
    curated.items = {item(u"文档"_s)};
    const FenceModel fence = p.addFence(u"启动台"_s, {curated}, {40, 40, 260, 220});
    p.preferLayout(iOSLayoutMode::spatialCanvas);
    QVERIFY(p.show());
    auto* collapse = p.card(fence.id)->header()->findChild<LiquidGlassButton*>(u"collapseButton"_s);
    QVERIFY(collapse);
    XTestScript script(p.pointer);
    const QPoint at = p.globalCentre(collapse);
    // A tremble of the hand under the threshold is no drag.
    script.moveTo(at).pause().press().moveTo(at + QPoint(3, 2)).pause().release().pause(2);
    QVERIFY(p.play(script));
    QVERIFY(p.store->fence(fence.id)->isCollapsed);
    QCOMPARE(p.store->fence(fence.id)->canvasFrame, fence.canvasFrame);
}

// A drag over a note's text selects it; the card stays where it is.
void CompanionCanvasInputTest::noteKeepsItsSelection()
{
    Page p;
    FenceTab notes = plainTab(FenceKind::notes, u"便笺"_s);
    notes.noteText = u"周五前交设计稿 记得备份 再发一封邮件"_s;
    const FenceModel fence = p.addFence(u"灵感"_s, {notes}, {40, 40, 300, 220});
    p.preferLayout(iOSLayoutMode::spatialCanvas);
    QVERIFY(p.show());
    QWidget* box = p.card(fence.id)->noteEditor()->findChild<QWidget*>(u"editorBox"_s);
    QVERIFY(box);
    const QPoint from = p.global(box, QPointF(14, 16));
    XTestScript script(p.pointer);
    script.moveTo(from).pause().press();
    for (int step = 1; step <= 6; ++step)
        script.moveTo(from + QPoint(20 * step, 0));
    script.pause().release().pause(2);
    QVERIFY(p.play(script));
    QVERIFY(p.card(fence.id)->noteEditor()->hasEditor());
    QVERIFY(p.card(fence.id)->noteEditor()->editor()->textCursor().hasSelection());
    QCOMPARE(p.store->fence(fence.id)->canvasFrame, fence.canvasFrame);
    QVERIFY(p.canvas()->dragOffsets().isEmpty());
}

MORVANTEEL_X11_TEST_MAIN(CompanionCanvasInputTest)
#include "tst_companioncanvasinput.moc"
