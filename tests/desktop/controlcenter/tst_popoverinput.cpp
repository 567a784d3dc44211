// Drop-down pickers and popovers on a real X server with a window manager, used with a mouse
// through XTEST as a user would. Each picker opens a list at the picker that shows all its rows
// and takes a click; a click outside a popover closes it as "取消" would, while clicks in its
// own list or folder dialog do not; and the rounded corners of popovers and lists show what lies
// behind them, with and without a compositor. Screenshots of every list open, light and dark, go
// under the build folder for people to look at.

#include "core/engine/SmartRulesEngine.h"
#include "core/models/EnumTraits.h"
#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/GlassStyle.h"
#include "design/LiquidGlassButton.h"
#include "design/LiquidGlassPillButton.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/content/CuratedAddItemPopover.h"
#include "desktop/content/CuratedTabView.h"
#include "desktop/controlcenter/ControlCenterPages.h"
#include "desktop/controlcenter/FenceLabSectionView.h"
#include "desktop/controlcenter/NewFencePopover.h"
#include "desktop/controlcenter/NewWorkspacePopover.h"
#include "desktop/controlcenter/SmartRuleCard.h"
#include "desktop/controlcenter/WorkspacesAndFencesTabView.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "platform/gui/CompositorWatch.h"
#include "platform/gui/WindowGlass.h"
#include "support/FakeDesktopServices.h"
#include "support/SchemePalette.h"
#include "support/X11DesktopClient.h"
#include "support/Xcompmgr.h"
#include "support/XTestPointer.h"
#include "support/XvfbSession.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

constexpr int exposeTimeout = 10000;
constexpr int deliveryTimeout = 8000;

enum class Picker {
    workspaceTint,
    workspaceWallpaper,
    fenceKind,
    fenceTint,
    ruleMatchMode,
    ruleConditionField,
    labFence,
};
enum class Popover { newWorkspace, newFence, curatedAddItem, curatedAddItemOnTheDesktop };
// Where a click outside a popover lands.
enum class Outside { programWindow, bareDesktop };

QString screensFolder()
{
    const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
    QDir().mkpath(folder);
    return folder;
}

QString describe(QColor colour)
{
    return u"(%1, %2, %3)"_s.arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

QRect globalRect(const QWidget& widget)
{
    return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// Runs the script from the event loop (a list or a dialog may run a loop of its own meanwhile)
// and waits until it is done and what it caused has arrived.
[[nodiscard]] bool play(XTestScript& script)
{
    script.start();
    if (!QTest::qWaitFor([&] { return script.isFinished(); }, deliveryTimeout))
        return false;
    QTest::qWait(200);
    return true;
}

// A store of two workspaces with the control center's pieces over it, each made when a test
// asks for it: the workspaces page (with the real panel manager), a rule card, the appearance
// lab's fence section and a curated tab, each in a window of its own.
struct Desk : TwoWorkspaceStore {
    DesignEnvironment environment;
    DesktopCommands commands;
    FakeDesktopServices services;
    std::unique_ptr<DesktopPanelManager> manager;
    std::unique_ptr<WorkspacesAndFencesTabView> page;
    std::unique_ptr<QWidget> window;
    SmartRuleCard* ruleCard = nullptr;
    FenceLabSectionView* lab = nullptr;
    CuratedTabView* curated = nullptr;
    FenceModel curatedFence;
    // What the folder dialog of the new-fence popover does when asked.
    std::function<void(QWidget* parent)> folderDialog;

    explicit Desk(ColorScheme scheme = ColorScheme::light)
    {
        QApplication::setPalette(paletteFor(scheme));
        environment.setColorScheme(scheme);
    }

    bool showPage()
    {
        manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
        services.whileChoosing = [this](const FakeDesktopServices::Question& question) {
            if (folderDialog)
                folderDialog(question.parent);
        };
        const ControlCenterPageInputs inputs{*store, *manager, environment, [](const QUuid&) {}, commands, services};
        page = std::make_unique<WorkspacesAndFencesTabView>(inputs);
        page->setGeometry(120, 80, 960, 720);
        page->show();
        return QTest::qWaitForWindowExposed(page.get(), exposeTimeout);
    }

    bool showWindow(QWidget* content, QSize size)
    {
        window = std::make_unique<QWidget>();
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, environment.isDark() ? QColor(30, 32, 38) : QColor(232, 236, 242));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(content, 0, Qt::AlignTop);
        column->addStretch(1);
        window->setGeometry(QRect(QPoint(160, 100), size));
        window->show();
        return QTest::qWaitForWindowExposed(window.get(), exposeTimeout);
    }

    bool showRuleCard()
    {
        restoreWith(*store, [&](auto& state) { state.smartRules = {SmartRulesEngine::newCustomRule({})}; });
        ruleCard = new SmartRuleCard(*store, services, environment, store->smartRules().first().id);
        ruleCard->showRule(store->smartRules().first(), {});
        return showWindow(ruleCard, QSize(620, 420));
    }

    bool showLab()
    {
        for (const QString& title : {u"灵感便笺"_s, u"今日待办"_s, u"项目资料"_s})
            appendFence(desk, title, {plainTab(FenceKind::notes, u"便签"_s)});
        lab = new FenceLabSectionView(*store, environment);
        return showWindow(lab, QSize(1000, 640));
    }

    bool showCuratedTab()
    {
        curatedFence = appendFence(desk, u"快捷启动"_s, {plainTab(FenceKind::curated, u"常用"_s)});
        curated = new CuratedTabView(*store, curatedFence.id, commands, services, environment);
        curated->refresh(curatedFence, curatedFence.tabs.first());
        curated->setMinimumSize(420, 460);
        return showWindow(curated, QSize(480, 560));
    }

    // A curated fence shown by the panel manager on the desktop, as the program shows it.
    bool showCuratedFence()
    {
        curatedFence = appendFence(desk, u"快捷启动"_s, {plainTab(FenceKind::curated, u"常用"_s)});
        FenceModel fence = *store->fence(curatedFence.id);
        fence.desktopFrame = {200, 300, 380, 420}; // y-up on the 900-high screen
        store->updateFence(fence);
        manager = std::make_unique<DesktopPanelManager>(*store, commands, services, environment);
        QWidget* panel = manager->panel(curatedFence.id);
        if (!panel || !QTest::qWaitForWindowExposed(panel, exposeTimeout))
            return false;
        QTest::qWait(300);
        curated = panel->findChild<CuratedTabView*>();
        return curated != nullptr;
    }

    qsizetype curatedItemCount() const
    {
        const std::optional<FenceModel> fence = store->fence(curatedFence.id);
        return fence ? fence->tabs.first().items.size() : -1;
    }
};

// Counts the presses of the mouse on a window, for as long as it lives.
class PressCounter final : public QObject {
public:
    PressCounter(QWidget& window, int& count)
        : m_window(window)
        , m_count(count)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once per press: as the window system delivers it to the window, before the widgets.
        if (event->type() == QEvent::MouseButtonPress && watched == m_window.windowHandle())
            ++m_count;
        return false;
    }

private:
    QWidget& m_window;
    int& m_count;
};

// Clicks the middle of `widget` and waits until it has been delivered.
[[nodiscard]] bool clickOn(XTestPointer& pointer, const QWidget& widget)
{
    XTestScript script(pointer);
    script.click(globalRect(widget).center());
    return play(script);
}

} // namespace

Q_DECLARE_METATYPE(Picker)
Q_DECLARE_METATYPE(Popover)
Q_DECLARE_METATYPE(Outside)
Q_DECLARE_METATYPE(mv::ColorScheme)

class PopoverInputTest final : public QObject {
    Q_OBJECT

private:
    X11DesktopClient m_desktop;
    XTestPointer m_pointer;

    bool compositorRunning(bool running)
    {
        return QTest::qWaitFor([&] {
            return m_desktop.isComposited() == running
                && platform::CompositorWatch::instance().isComposited() == running;
        }, deliveryTimeout);
    }

    // The popover of `kind`, opened by a click on its button, as a user opens it.
    QWidget* openPopover(Desk& desk, Popover kind)
    {
        switch (kind) {
        case Popover::newWorkspace:
            if (!desk.showPage() || !clickOn(m_pointer, *desk.page->newWorkspaceButton()))
                return nullptr;
            return desk.page->newWorkspacePopover();
        case Popover::newFence:
            if (!desk.showPage() || !clickOn(m_pointer, *desk.page->newFenceButton()))
                return nullptr;
            return desk.page->newFencePopover();
        case Popover::curatedAddItem:
            if (!desk.showCuratedTab() || !clickOn(m_pointer, *desk.curated->addButton()))
                return nullptr;
            return desk.curated->popover();
        case Popover::curatedAddItemOnTheDesktop:
            if (!desk.showCuratedFence() || !clickOn(m_pointer, *desk.curated->addButton()))
                return nullptr;
            return desk.curated->popover();
        }
        return nullptr;
    }

    // The picker, in its window and shown; for a popover's picker, the popover opened.
    QComboBox* showPicker(Desk& desk, Picker picker)
    {
        switch (picker) {
        case Picker::workspaceTint:
        case Picker::workspaceWallpaper: {
            auto* popover = static_cast<NewWorkspacePopover*>(openPopover(desk, Popover::newWorkspace));
            if (!popover || !QTest::qWaitForWindowExposed(popover, exposeTimeout))
                return nullptr;
            popover->nameField()->setText(u"新工作区"_s);
            return picker == Picker::workspaceTint ? popover->tintPicker() : popover->wallpaperPicker();
        }
        case Picker::fenceKind:
        case Picker::fenceTint: {
            auto* popover = static_cast<NewFencePopover*>(openPopover(desk, Popover::newFence));
            if (!popover || !QTest::qWaitForWindowExposed(popover, exposeTimeout))
                return nullptr;
            popover->titleField()->setText(u"新围栏"_s);
            return picker == Picker::fenceKind ? popover->kindPicker() : popover->tintPicker();
        }
        case Picker::ruleMatchMode:
            return desk.showRuleCard() ? desk.ruleCard->matchModePicker() : nullptr;
        case Picker::ruleConditionField:
            return desk.showRuleCard() ? desk.ruleCard->findChild<QComboBox*>(u"conditionField"_s) : nullptr;
        case Picker::labFence:
            return desk.showLab() ? desk.lab->fencePicker() : nullptr;
        }
        return nullptr;
    }

    // What the store holds for the picker's value once the choice is written (a popover writes
    // when "创建" is clicked), in the form of the picker's item data.
    static QVariant written(Desk& desk, Picker picker)
    {
        switch (picker) {
        case Picker::workspaceTint:
        case Picker::workspaceWallpaper: {
            desk.page->newWorkspacePopover()->confirmButton()->click();
            const WorkspaceProfile made = desk.store->workspaces().last();
            if (made.name != u"新工作区"_s)
                return {};
            return picker == Picker::workspaceTint ? rawValue(made.accentTint) : rawValue(made.wallpaperPreset);
        }
        case Picker::fenceKind:
        case Picker::fenceTint: {
            desk.page->newFencePopover()->confirmButton()->click();
            const QList<FenceModel> fences = desk.store->fences();
            if (fences.isEmpty() || fences.last().title != u"新围栏"_s)
                return {};
            const FenceModel& made = fences.last();
            return picker == Picker::fenceKind ? rawValue(made.tabs.first().kind) : rawValue(made.style.tint);
        }
        case Picker::ruleMatchMode:
            return rawValue(desk.store->smartRules().first().matchMode);
        case Picker::ruleConditionField:
            return rawValue(desk.store->smartRules().first().conditions.first().field);
        case Picker::labFence:
            return desk.store->selectedFenceID().value_or(QUuid());
        }
        return {};
    }

    void saveScreen(const QString& name)
    {
        const QImage screen = m_desktop.screen();
        QVERIFY(!screen.isNull());
        QVERIFY(screen.save(QDir(screensFolder()).filePath(name)));
    }

    // Checks that the corners of `frame` on `screen` show what `before` showed there, but where
    // they lie over `changing` (a picker that looks pressed while its list is open).
    static void checkCorners(const QImage& screen, const QImage& before, const QRect& frame, int inset,
                             const QRect& changing = QRect())
    {
        int checked = 0;
        for (const QPoint corner : {frame.topLeft() + QPoint(inset, inset), frame.topRight() + QPoint(-inset, inset),
                                    frame.bottomLeft() + QPoint(inset, -inset),
                                    frame.bottomRight() + QPoint(-inset, -inset)}) {
            if (changing.contains(corner))
                continue;
            ++checked;
            QVERIFY2(screen.pixel(corner) == before.pixel(corner),
                     qPrintable(u"the corner at %1,%2 shows %3, behind it is %4"_s.arg(corner.x())
                                    .arg(corner.y())
                                    .arg(describe(screen.pixelColor(corner)), describe(before.pixelColor(corner)))));
        }
        QVERIFY(checked >= 2);
        QVERIFY2(screen.pixel(frame.center()) != before.pixel(frame.center()), "nothing is shown in the middle");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_desktop.isConnected());
        if (!m_pointer.isReady())
            QSKIP("the X server offers no XTEST");
        installGlassLook(*qApp);
        platform::installRoundedMenuGlass(GlassStyle::menuCornerRadius);
        m_desktop.setPlainBackground(QColor(70, 110, 90));
    }

    void cleanup() { QApplication::setPalette(paletteFor(ColorScheme::light)); }

    // Each picker opens, on a click, a list at the picker no taller than half the screen that
    // shows every row whole at the height of a line of text; a click on a row picks it and the
    // store gets it.
    void aPickerListsItsRowsAtItAndPicksByClick_data()
    {
        QTest::addColumn<Picker>("picker");
        QTest::addColumn<ColorScheme>("scheme");
        const struct {
            const char* name;
            Picker picker;
        } pickers[] = {
            {"workspace-tint", Picker::workspaceTint}, {"workspace-wallpaper", Picker::workspaceWallpaper},
            {"fence-kind", Picker::fenceKind},         {"fence-tint", Picker::fenceTint},
            {"rule-match-mode", Picker::ruleMatchMode}, {"rule-condition-field", Picker::ruleConditionField},
            {"lab-fence", Picker::labFence},
        };
        for (const auto& [name, picker] : pickers) {
            QTest::addRow("%s-light", name) << picker << ColorScheme::light;
            QTest::addRow("%s-dark", name) << picker << ColorScheme::dark;
        }
    }

    void aPickerListsItsRowsAtItAndPicksByClick()
    {
        QFETCH(Picker, picker);
        QFETCH(ColorScheme, scheme);
        Desk desk(scheme);
        QComboBox* combo = showPicker(desk, picker);
        QVERIFY(combo);
        QTest::qWait(200);
        QVERIFY(combo->count() >= 2);

        QVERIFY(clickOn(m_pointer, *combo));
        QAbstractItemView* view = combo->view();
        QWidget* list = view->window();
        QVERIFY2(QTest::qWaitFor([&] { return list->isVisible(); }, deliveryTimeout), "no list opened");
        QTest::qWait(300);
        saveScreen(u"picker-%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag())));

        const QRect frame = list->frameGeometry();
        const QRect screen = list->screen()->geometry();
        QVERIFY2(frame.height() <= screen.height() / 2,
                 qPrintable(u"the list is %1 high on a screen of %2"_s.arg(frame.height()).arg(screen.height())));
        const int line = QFontMetrics(combo->font()).height();
        int rows = 0;
        for (int row = 0; row < combo->count(); ++row) {
            const QRect item = view->visualRect(combo->model()->index(row, combo->modelColumn()));
            QVERIFY2(view->viewport()->rect().contains(item),
                     qPrintable(u"row %1 at %2,%3 %4×%5 is not all in the list"_s.arg(row).arg(item.x()).arg(item.y())
                                    .arg(item.width()).arg(item.height())));
            QVERIFY2(item.height() >= line && item.height() <= 3 * line,
                     qPrintable(u"row %1 is %2 high for a line of %3"_s.arg(row).arg(item.height()).arg(line)));
            rows += item.height();
        }
        QVERIFY(frame.height() >= rows);
        // At the picker: the list covers or touches it.
        QVERIFY2(frame.intersects(globalRect(*combo).adjusted(-4, -4, 4, 4)), "the list is away from its picker");

        const int chosen = (combo->currentIndex() + 1) % combo->count();
        const QVariant choice = combo->itemData(chosen);
        XTestScript script(m_pointer);
        script.click(view->viewport()->mapToGlobal(
            view->visualRect(combo->model()->index(chosen, combo->modelColumn())).center()));
        QVERIFY(play(script));
        QVERIFY2(QTest::qWaitFor([&] { return !list->isVisible(); }, deliveryTimeout), "the list stayed open");
        QCOMPARE(combo->currentIndex(), chosen);
        QCOMPARE(written(desk, picker), choice);
    }

    // A click outside a popover closes it as "取消" does: nothing is written. Clicks in its own
    // list and in its folder dialog leave it open.
    void aClickOutsideClosesAPopover_data()
    {
        QTest::addColumn<Popover>("kind");
        QTest::addColumn<Outside>("outside");
        QTest::newRow("new-workspace") << Popover::newWorkspace << Outside::programWindow;
        QTest::newRow("new-workspace-desktop") << Popover::newWorkspace << Outside::bareDesktop;
        QTest::newRow("new-fence") << Popover::newFence << Outside::programWindow;
        QTest::newRow("curated-add-item") << Popover::curatedAddItem << Outside::programWindow;
        QTest::newRow("curated-add-item-fence-desktop") << Popover::curatedAddItemOnTheDesktop << Outside::bareDesktop;
        QTest::newRow("curated-add-item-fence") << Popover::curatedAddItemOnTheDesktop << Outside::programWindow;
    }

    void aClickOutsideClosesAPopover()
    {
        QFETCH(Popover, kind);
        QFETCH(Outside, outside);
        Desk desk;
        QWidget* popover = openPopover(desk, kind);
        QVERIFY(popover);
        QVERIFY(QTest::qWaitForWindowExposed(popover, exposeTimeout));
        QTest::qWait(200);
        const qsizetype workspaces = desk.store->workspaces().size();
        const qsizetype fences = desk.store->fences().size();

        // Its own list: a row picked, the popover stays.
        // The last one: a new kind could take the folder row away.
        if (const QList<QComboBox*> pickers = popover->findChildren<QComboBox*>(); !pickers.isEmpty()) {
            QComboBox* picker = pickers.last();
            QVERIFY(clickOn(m_pointer, *picker));
            QWidget* list = picker->view()->window();
            QVERIFY(QTest::qWaitFor([&] { return list->isVisible(); }, deliveryTimeout));
            QTest::qWait(200);
            const int chosen = (picker->currentIndex() + 1) % picker->count();
            XTestScript script(m_pointer);
            script.click(picker->view()->viewport()->mapToGlobal(
                picker->view()->visualRect(picker->model()->index(chosen, 0)).center()));
            QVERIFY(play(script));
            QVERIFY(QTest::qWaitFor([&] { return !list->isVisible(); }, deliveryTimeout));
            QCOMPARE(picker->currentIndex(), chosen);
            QVERIFY(popover->isVisible());
        }
        // Its folder dialog: clicks in it, and the popover stays.
        if (kind == Popover::newFence) {
            auto* fencePopover = static_cast<NewFencePopover*>(popover);
            int dialogs = 0;
            int pressesInDialog = 0;
            desk.folderDialog = [&](QWidget* parent) {
                ++dialogs;
                QFileDialog dialog(parent, u"选择文件夹"_s);
                dialog.setOption(QFileDialog::DontUseNativeDialog, true);
                PressCounter counter(dialog, pressesInDialog);
                // Two clicks on the dialog's empty sides, wherever the window manager put it.
                const auto clickIn = [&](QPoint (*spot)(const QRect&)) {
                    return [&, spot] { m_pointer.moveTo(spot(dialog.geometry())); };
                };
                XTestScript inside(m_pointer, 80);
                inside.pause(8)
                    .run(clickIn([](const QRect& area) { return QPoint(area.center().x(), area.top() + 6); }))
                    .press()
                    .release()
                    .run(clickIn([](const QRect& area) { return QPoint(area.left() + 6, area.bottom() - 6); }))
                    .press()
                    .release()
                    .pause(2)
                    .run([&dialog] { dialog.reject(); });
                inside.start();
                dialog.exec();
            };
            QVERIFY(clickOn(m_pointer, *fencePopover->chooseFolderButton()));
            QVERIFY(QTest::qWaitFor([&] { return dialogs == 1 && !QApplication::activeModalWidget(); },
                                    deliveryTimeout));
            QTest::qWait(200);
            QCOMPARE(pressesInDialog, 2);
            QVERIFY(popover->isVisible());
        }
        QVERIFY(popover->isVisible());

        // What the user typed, then a click beside the popover.
        QLineEdit* field = popover->findChild<QLineEdit*>();
        QVERIFY(field);
        field->setText(u"未完成"_s);
        QWidget* host = desk.page ? static_cast<QWidget*>(desk.page.get())
                      : desk.window        ? desk.window.get()
                                           : desk.curated;
        const QRect area = globalRect(*host);
        // The lower right corner of the screen is clear of every window of the test.
        const QPoint spot =
            outside == Outside::bareDesktop ? QPoint(1420, 880) : QPoint(area.left() + 30, area.bottom() - 30);
        QVERIFY(!popover->frameGeometry().contains(spot));
        XTestScript script(m_pointer);
        script.click(spot);
        QVERIFY(play(script));
        QVERIFY2(QTest::qWaitFor([&] { return !popover->isVisible(); }, deliveryTimeout), "the popover stayed open");
        QCOMPARE(desk.store->workspaces().size(), workspaces);
        QCOMPARE(desk.store->fences().size(), fences);
        if (kind == Popover::curatedAddItem || kind == Popover::curatedAddItemOnTheDesktop)
            QCOMPARE(desk.curatedItemCount(), 0);
    }

    // The button that opened a popover closes it, as any click outside does, and does not open
    // it again with the same click.
    void theButtonOfAnOpenPopoverClosesIt_data()
    {
        QTest::addColumn<Popover>("kind");
        QTest::newRow("new-workspace") << Popover::newWorkspace;
        QTest::newRow("new-fence") << Popover::newFence;
        QTest::newRow("curated-add-item") << Popover::curatedAddItem;
    }

    void theButtonOfAnOpenPopoverClosesIt()
    {
        QFETCH(Popover, kind);
        Desk desk;
        QWidget* popover = openPopover(desk, kind);
        QVERIFY(popover);
        QVERIFY(QTest::qWaitForWindowExposed(popover, exposeTimeout));
        QTest::qWait(200);
        QWidget* button = kind == Popover::newWorkspace ? static_cast<QWidget*>(desk.page->newWorkspaceButton())
                        : kind == Popover::newFence     ? static_cast<QWidget*>(desk.page->newFenceButton())
                                                        : static_cast<QWidget*>(desk.curated->addButton());
        QVERIFY(clickOn(m_pointer, *button));
        QTest::qWait(300);
        QVERIFY(!popover->isVisible());
    }

    // The rounded corners of the popovers and of a picker's list show what lies behind them,
    // never black squares: without a compositor (the window is shaped) and with one.
    void cornersShowWhatLiesBehind_data()
    {
        QTest::addColumn<Popover>("kind");
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("composited");
        for (const bool composited : {false, true}) {
            const char* mode = composited ? "composited" : "plain";
            QTest::addRow("new-workspace-%s", mode) << Popover::newWorkspace << false << composited;
            QTest::addRow("new-fence-%s", mode) << Popover::newFence << false << composited;
            QTest::addRow("curated-add-item-%s", mode) << Popover::curatedAddItem << false << composited;
            QTest::addRow("picker-list-%s", mode) << Popover::newFence << true << composited;
        }
    }

    void cornersShowWhatLiesBehind()
    {
        QFETCH(Popover, kind);
        QFETCH(bool, list);
        QFETCH(bool, composited);
        Xcompmgr compositor;
        if (composited) {
            if (!Xcompmgr::isInstalled())
                QSKIP("xcompmgr is not installed (scripts/setup installs it)");
            QVERIFY(compositor.start());
            QVERIFY(compositorRunning(true));
        }
        Desk desk;
        QWidget* popover = openPopover(desk, kind);
        QVERIFY(popover);
        QVERIFY(QTest::qWaitForWindowExposed(popover, exposeTimeout));
        QTest::qWait(300);
        QWidget* shown = popover;
        QImage before;
        QRect changing;
        if (list) {
            auto* picker = popover->findChild<QComboBox*>();
            QVERIFY(picker);
            changing = globalRect(*picker);
            before = m_desktop.screen();
            QVERIFY(clickOn(m_pointer, *picker));
            shown = picker->view()->window();
            QVERIFY(QTest::qWaitFor([&] { return shown->isVisible(); }, deliveryTimeout));
        } else {
            // What lies behind: the popover hidden for a moment.
            popover->hide();
            QTest::qWait(400);
            before = m_desktop.screen();
            popover->show();
            QVERIFY(QTest::qWaitForWindowExposed(popover, exposeTimeout));
        }
        QTest::qWait(400);
        checkCorners(m_desktop.screen(), before, shown->frameGeometry(), 1, changing);
        if (!QTest::currentTestFailed() && list)
            saveScreen(u"picker-list-corners-%1.png"_s.arg(composited ? u"composited"_s : u"plain"_s));
        compositor.stop();
        QVERIFY(compositorRunning(false));
    }
};

MORVANTEEL_X11_TEST_MAIN(PopoverInputTest)
#include "tst_popoverinput.moc"
