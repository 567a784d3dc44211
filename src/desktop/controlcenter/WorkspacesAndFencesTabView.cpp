/*
 * Builds the control center's workspaces-and-fences page and keeps it in step with the store. The
 * constructor puts a header (title, summary, four toolbar buttons), a sideways strip of
 * WorkspaceCardView and an AdaptiveGridLayout of FenceCardView inside one vertical scroll area,
 * then subscribes to store and environment signals that call the refresh methods. Those methods
 * reuse cards by id through syncCards, and fence cards make their content only once they intersect
 * the viewport. Two popovers collect new workspaces and fences. The fence menu queues its actions
 * on this page.
 */
#include "desktop/controlcenter/WorkspacesAndFencesTabView.h"

#include "base/FilePaths.h"
#include "core/models/Paths.h"
#include "core/store/MorvanteelStore.h"
#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassToolbarGroup.h"
#include "design/LiquidGlassTokens.h"
#include "design/MenuItemText.h"
#include "design/SymbolIcons.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/content/PortalPlainButton.h"
#include "desktop/controlcenter/AdaptiveGridLayout.h"
#include "desktop/controlcenter/FenceCardView.h"
#include "desktop/controlcenter/NewFencePopover.h"
#include "desktop/controlcenter/NewWorkspacePopover.h"
#include "desktop/controlcenter/WorkspaceCardView.h"
#include "desktop/panels/DesktopPanelManager.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace mv {

namespace {

// The red given to the delete item's icon in the fence menu.
const QColor destructiveColor(0xd7, 0x3a, 0x3a);

// A scroll area that shows what lies behind it.
void makeTransparent(QScrollArea& area)
{
    area.setFrameShape(QFrame::NoFrame);
    area.viewport()->setAutoFillBackground(false);
    if (QWidget* content = area.widget())
        content->setAutoFillBackground(false); // setWidget turned it on
}

// Cards of `ids`, in that order: kept ones are updated by `update`, missing ones made by `make`,
// and those of ids gone are hidden and deleted once control has left their handlers (the press
// that removed one may still be running inside it).
template<class Card, class Make, class Update>
QList<Card*> syncCards(QHash<QUuid, Card*>& cards, const QList<QUuid>& ids, Make make, Update update)
{
    // Matched cards move from `cards` into `kept`, so whatever remains in `cards` after the loop
    // belongs to ids that are no longer listed.
    QHash<QUuid, Card*> kept;
    QList<Card*> ordered;
    for (const QUuid& id : ids) {
        if (kept.contains(id))
            continue; // a repeated id shows once
        // Example: cards {A, B, C} and ids [B, D]. B is taken and updated, D is made, and A and C
        // remain to be hidden and deleted.
        Card* card = cards.take(id);
        if (!card)
            card = make(id);
        update(*card);
        kept.insert(id, card);
        ordered.append(card);
    }
    for (Card* gone : std::as_const(cards)) {
        // Hidden at once so it leaves the screen now; deleteLater waits for the event loop.
        gone->hide();
        gone->deleteLater();
    }
    // The map now holds exactly the listed ids, each once.
    cards = kept;
    return ordered;
}

// A section of the page: a column of its heading and content, 10 apart.
QVBoxLayout* makeSection(const QString& name, QWidget* parent, QWidget*& section)
{
    // The section widget comes back through the reference so callers can parent labels to it, and
    // the column comes back as the return value for adding content.
    section = new QWidget(parent);
    section->setObjectName(name);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    return column;
}

} // namespace

WorkspacesAndFencesTabView::WorkspacesAndFencesTabView(const ControlCenterPageInputs& inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(inputs)
{
    setObjectName(QStringLiteral("workspacesPage"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    // Resizable content takes the scroll area's width. With horizontal scrolling off, the fence
    // grid has to fit that width.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    root->addWidget(m_scroll);

    auto* content = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);
    column->addWidget(buildHeader(content));
    column->addWidget(buildWorkspacesSection(content));
    // m_grid exists only after this call, so onArranged is set further down.
    column->addWidget(buildFencesSection(content));
    column->addStretch(1);
    m_scroll->setWidget(content);
    // Must follow setWidget, which turned autofill on for the content.
    makeTransparent(*m_scroll);
    // Only the cards about to be seen are made whole.
    m_scroll->viewport()->installEventFilter(this);
    // Scrolling, viewport resize or show, and grid rearrangement can each bring new cards into
    // view, so all three call makeCardsInView.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &WorkspacesAndFencesTabView::makeCardsInView);
    m_grid->onArranged = [this] { makeCardsInView(); };

    // The popovers are made once and reused; the open methods reset their fields before showing
    // them.
    m_workspacePopover = new NewWorkspacePopover(m_inputs.environment, this);
    m_workspacePopover->onCancel = [this] { m_workspacePopover->hide(); };
    m_workspacePopover->onConfirm = [this] { createWorkspace(); };
    m_fencePopover = new NewFencePopover(m_inputs.environment, this);
    m_fencePopover->onCancel = [this] { m_fencePopover->hide(); };
    m_fencePopover->onConfirm = [this] { createFence(); };
    m_fencePopover->onChooseFolder = [this] { chooseFolder(); };

    MorvanteelStore& store = m_inputs.store;
    // A workspace change touches the cards, the summary and whether a fence can be made. A switch
    // of the active workspace also swaps the fence list. A fence change alters the per-workspace
    // counts and the grid.
    connect(&store, &MorvanteelStore::workspacesChanged, this, [this] {
        refreshWorkspaces();
        refreshSummary();
        refreshNewFenceAvailability();
    });
    connect(&store, &MorvanteelStore::activeWorkspaceIDChanged, this, [this] {
        refreshWorkspaces();
        refreshFences();
        refreshSummary();
        refreshNewFenceAvailability();
    });
    connect(&store, &MorvanteelStore::fencesChanged, this, [this] {
        refreshWorkspaces();
        refreshFences();
        refreshSummary();
    });
    // A selection change only rewrites the existing fence cards; no card is made or removed.
    connect(&store, &MorvanteelStore::selectedFenceIDChanged, this, &WorkspacesAndFencesTabView::refreshSelection);
    connect(&m_inputs.environment, &DesignEnvironment::changed, this, &WorkspacesAndFencesTabView::refreshColors);

    // The initial fill, so the page is complete before any store signal arrives.
    refreshColors();
    refreshWorkspaces();
    refreshFences();
    refreshSummary();
    refreshNewFenceAvailability();
}

WorkspacesAndFencesTabView::~WorkspacesAndFencesTabView() = default;

// With no workspace name, a fixed default name takes its place. No active workspace and 3 fences
// still gives a full line with the count 3.
QString WorkspacesAndFencesTabView::summaryText(const std::optional<QString>& workspaceName, qsizetype fenceCount)
{
    return QStringLiteral("当前活动工作区：") + workspaceName.value_or(QStringLiteral("默认")) + QStringLiteral(" · 共 ")
        + QString::number(fenceCount) + QStringLiteral(" 个桌面围栏");
}

GlassTextLabel* WorkspacesAndFencesTabView::makeLabel(const QString& text, const QFont& font, bool secondary,
                                                      QWidget* parent)
{
    // Each label made here is kept in one of two lists so refreshColors can recolor it;
    // refreshColors recolors no other label.
    GlassTextLabel* label = makeGlassTextLabel(text, font, parent);
    (secondary ? m_secondaryLabels : m_primaryLabels).append(label);
    return label;
}

LiquidGlassPillButton* WorkspacesAndFencesTabView::makeHeaderButton(const QString& name, const QString& title,
                                                                    const QString& symbol, FenceTintPalette tint,
                                                                    QWidget* parent)
{
    auto* button = new LiquidGlassPillButton(m_inputs.environment, title, symbol, tint, parent);
    button->setObjectName(name);
    button->setCompact(true);
    return button;
}

QWidget* WorkspacesAndFencesTabView::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("pageHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* names = new QVBoxLayout();
    names->setSpacing(3);
    GlassTextLabel* title = makeLabel(pageTitle, designFont(21, QFont::Bold), false, header);
    title->setObjectName(QStringLiteral("pageTitle"));
    names->addWidget(title);
    // Starts empty; refreshSummary fills it.
    m_summary = makeLabel(QString(), designFont(12.5), true, header);
    m_summary->setObjectName(QStringLiteral("summaryLine"));
    names->addWidget(m_summary);
    row->addLayout(names, 1);

    auto* toolbar = new LiquidGlassToolbarGroup(8, header);
    m_newFence = makeHeaderButton(QStringLiteral("newFenceButton"), newFenceText,
                                  QStringLiteral("plus.rectangle.on.rectangle"), FenceTintPalette::cerulean, toolbar);
    m_newFence->setProminent(true);
    m_newFence->action = [this] { openNewFence(); };
    m_expandAll = makeHeaderButton(QStringLiteral("expandAllButton"), expandAllText,
                                   QStringLiteral("rectangle.expand.vertical"), FenceTintPalette::crystal, toolbar);
    m_expandAll->action = [this] { m_inputs.panelManager.expandAllFences(); };
    m_rollUpAll = makeHeaderButton(QStringLiteral("rollUpAllButton"), rollUpAllText, QStringLiteral("capsule.fill"),
                                   FenceTintPalette::crystal, toolbar);
    m_rollUpAll->action = [this] { m_inputs.panelManager.rollUpAllFences(); };
    m_search = makeHeaderButton(QStringLiteral("searchButton"), searchText, QStringLiteral("magnifyingglass"),
                                FenceTintPalette::crystal, toolbar);
    m_search->action = [this] { m_inputs.commands.showSpotSearch(); };
    for (LiquidGlassPillButton* button : {m_newFence, m_expandAll, m_rollUpAll, m_search})
        toolbar->addWidget(button);
    row->addWidget(toolbar, 0, Qt::AlignVCenter);
    return header;
}

QWidget* WorkspacesAndFencesTabView::buildWorkspacesSection(QWidget* parent)
{
    QWidget* section = nullptr;
    QVBoxLayout* column = makeSection(QStringLiteral("workspacesSection"), parent, section);

    auto* headingRow = new QHBoxLayout();
    headingRow->addWidget(makeLabel(workspacesHeading, designFont(15, QFont::DemiBold), false, section), 1);
    m_newWorkspace = makeHeaderButton(QStringLiteral("newWorkspaceButton"), newWorkspaceText,
                                      QStringLiteral("folder.badge.plus"), FenceTintPalette::crystal, section);
    m_newWorkspace->action = [this] { openNewWorkspace(); };
    headingRow->addWidget(m_newWorkspace, 0, Qt::AlignVCenter);
    column->addLayout(headingRow);

    // The strip scrolls sideways only, without indicators.
    m_strip = new QScrollArea(section);
    m_strip->setObjectName(QStringLiteral("workspaceStrip"));
    m_strip->setWidgetResizable(true);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stripContent = new QWidget(m_strip);
    m_stripRow = new QHBoxLayout(m_stripContent);
    m_stripRow->setContentsMargins(0, 4, 0, 4);
    m_stripRow->setSpacing(12);
    // The trailing stretch keeps the cards packed to the left; refreshWorkspaces inserts cards
    // before it by index.
    m_stripRow->addStretch(1);
    m_strip->setWidget(m_stripContent);
    makeTransparent(*m_strip);
    column->addWidget(m_strip);
    return section;
}

QWidget* WorkspacesAndFencesTabView::buildFencesSection(QWidget* parent)
{
    QWidget* section = nullptr;
    QVBoxLayout* column = makeSection(QStringLiteral("fencesSection"), parent, section);
    column->addWidget(makeLabel(fencesHeading, designFont(15, QFont::DemiBold), false, section));
    auto* grid = new QWidget(section);
    grid->setObjectName(QStringLiteral("fenceGrid"));
    // Fence cards are parented to this grid widget and placed by the layout through setWidgets.
    m_grid = new AdaptiveGridLayout(minimumFenceCardWidth, maximumFenceCardWidth, gridSpacing, grid);
    column->addWidget(grid);
    return section;
}

QList<WorkspaceCardView*> WorkspacesAndFencesTabView::workspaceCards() const
{
    QList<WorkspaceCardView*> result;
    // Walks the layout rather than m_workspaceCards, so the result is in display order; the cast
    // leaves out the stretch item, which has no widget.
    for (int i = 0; i < m_stripRow->count(); ++i) {
        if (auto* card = qobject_cast<WorkspaceCardView*>(m_stripRow->itemAt(i)->widget()))
            result.append(card);
    }
    return result;
}

QList<FenceCardView*> WorkspacesAndFencesTabView::fenceCards() const
{
    QList<FenceCardView*> result;
    for (QWidget* widget : m_grid->widgets())
        result.append(static_cast<FenceCardView*>(widget));
    return result;
}

bool WorkspacesAndFencesTabView::hasActiveWorkspace() const
{
    const MorvanteelStore& store = m_inputs.store;
    // True only when the active ID matches a listed workspace. An ID left from a workspace that is
    // gone counts as none.
    return std::any_of(store.workspaces().cbegin(), store.workspaces().cend(),
                       [&](const WorkspaceProfile& workspace) { return workspace.id == store.activeWorkspaceID(); });
}

// -- in-place updates ---------------------------------------------------------------------

void WorkspacesAndFencesTabView::refreshSummary()
{
    const std::optional<WorkspaceProfile> active = m_inputs.store.activeWorkspace();
    m_summary->setText(summaryText(active ? std::optional<QString>(active->name) : std::nullopt,
                                   m_inputs.store.activeFences().size()));
}

void WorkspacesAndFencesTabView::refreshWorkspaces()
{
    const MorvanteelStore& store = m_inputs.store;
    const QList<WorkspaceProfile>& workspaces = store.workspaces();
    // Counted over all fences, not only the active ones, since each card shows its own workspace's
    // count. A workspace with no fences gets 0 from value().
    QHash<QUuid, qsizetype> fenceCounts;
    for (const FenceModel& fence : store.fences())
        ++fenceCounts[fence.workspaceID];
    QHash<QUuid, const WorkspaceProfile*> byID;
    QList<QUuid> ids;
    for (const WorkspaceProfile& workspace : workspaces) {
        byID.insert(workspace.id, &workspace);
        ids.append(workspace.id);
    }
    // Deletion is offered only while there are at least two workspaces, so this page cannot remove
    // the last one.
    const bool canDelete = workspaces.size() >= 2;

    const QList<WorkspaceCardView*> cards = syncCards(
        m_workspaceCards, ids,
        [this](const QUuid& id) {
            auto* card = new WorkspaceCardView(m_inputs.environment, id, m_stripContent);
            // The callbacks capture the id, not the card, and act on the store by id.
            card->onActivate = [this, id] { m_inputs.store.switchWorkspace(id); };
            card->onDelete = [this, id] { m_inputs.store.deleteWorkspace(id); };
            return card;
        },
        [&](WorkspaceCardView& card) {
            // The card's id comes from ids, so byID always holds it here.
            const WorkspaceProfile& workspace = *byID.value(card.workspaceID());
            card.setWorkspace(workspace, workspace.id == store.activeWorkspaceID(), fenceCounts.value(workspace.id),
                              canDelete);
        });

    // In the store's order, before the trailing stretch.
    for (int index = 0; index < cards.size(); ++index) {
        WorkspaceCardView* card = cards.at(index);
        // A card moves only when its place differs. Take row [A, B] and new order [B, A]: B is
        // removed and inserted at 0, and A is then already at 1.
        const int current = m_stripRow->indexOf(card);
        if (current != index) {
            if (current >= 0)
                m_stripRow->removeWidget(card);
            m_stripRow->insertWidget(index, card);
        }
        // A child added after the strip is visible stays hidden until it is shown.
        card->show();
    }
    // Runs backwards so a removal does not shift items still to be visited. This takes the cards
    // that syncCards scheduled for deletion out of the layout.
    for (int i = m_stripRow->count() - 1; i >= 0; --i) {
        auto* card = qobject_cast<WorkspaceCardView*>(m_stripRow->itemAt(i)->widget());
        if (card && !cards.contains(card))
            m_stripRow->removeWidget(card);
    }
    // Fixed to the content's hint so the strip is exactly one row tall; its vertical bar is off,
    // so anything taller would be cut off.
    m_strip->setFixedHeight(m_stripContent->sizeHint().height());
}

void WorkspacesAndFencesTabView::refreshFences()
{
    // A local copy: byID points into this list, which lives until the method returns.
    const QList<FenceModel> fences = m_inputs.store.activeFences();
    QHash<QUuid, const FenceModel*> byID;
    QList<QUuid> ids;
    for (const FenceModel& fence : fences) {
        byID.insert(fence.id, &fence);
        ids.append(fence.id);
    }
    const std::optional<QUuid>& selected = m_inputs.store.selectedFenceID();
    QWidget* grid = m_grid->parentWidget();

    const QList<FenceCardView*> cards = syncCards(
        m_fenceCards, ids,
        [this, grid](const QUuid& id) {
            // Parented to the grid widget so the grid layout places it.
            auto* card = new FenceCardView(m_inputs.environment, id, grid);
            card->onReveal = [this, id] { m_inputs.panelManager.revealFence(id); };
            card->onToggleCollapse = [this, id] { m_inputs.panelManager.toggleCollapseWithHoverSuppression(id); };
            card->onInspectAppearance = [this, id] {
                if (m_inputs.onInspectAppearance)
                    m_inputs.onInspectAppearance(id);
            };
            card->onShowMenu = [this, id] { showFenceMenu(id); };
            return card;
        },
        [&](FenceCardView& card) { card.setFence(*byID.value(card.fenceID()), selected == card.fenceID()); });
    m_grid->setWidgets(QList<QWidget*>(cards.cbegin(), cards.cend()));
    for (FenceCardView* card : cards)
        card->show();
}

void WorkspacesAndFencesTabView::refreshSelection()
{
    // Reads each fence from the store again. A card whose fence is no longer there is left as it
    // is until the next refreshFences.
    for (FenceCardView* card : std::as_const(m_fenceCards)) {
        if (const std::optional<FenceModel> fence = m_inputs.store.fence(card->fenceID()))
            card->setFence(*fence, m_inputs.store.selectedFenceID() == card->fenceID());
    }
}

void WorkspacesAndFencesTabView::refreshNewFenceAvailability()
{
    // A fence made now would belong to a workspace that does not exist, and never be shown.
    const bool available = hasActiveWorkspace();
    m_newFence->setDisabled(!available);
    if (!available)
        m_fencePopover->hide();
}

void WorkspacesAndFencesTabView::refreshColors()
{
    const ColorScheme scheme = m_inputs.environment.colorScheme();
    for (GlassTextLabel* label : std::as_const(m_primaryLabels))
        label->setColor(GlassPalette::primaryForeground(scheme));
    for (GlassTextLabel* label : std::as_const(m_secondaryLabels))
        label->setColor(GlassPalette::secondaryForeground(scheme));
}

void WorkspacesAndFencesTabView::makeCardsInView()
{
    QWidget* viewport = m_scroll->viewport();
    // Nothing is made while the viewport is hidden; its Show event, caught by the filter, calls
    // this again.
    if (!viewport->isVisible())
        return;
    QWidget* grid = m_grid->parentWidget();
    // The viewport's rect in grid coordinates. Scrolled 300 down, with the grid 100 below the
    // content's top, it starts at y 200 and is as tall as the viewport.
    const QRect seen(grid->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    for (FenceCardView* card : std::as_const(m_fenceCards)) {
        // Card geometry is in grid coordinates, like seen. Hidden cards and cards that already
        // have content are skipped.
        if (!card->hasContent() && !card->isHidden() && card->geometry().intersects(seen))
            card->makeContent();
    }
}

bool WorkspacesAndFencesTabView::eventFilter(QObject* watched, QEvent* event)
{
    // A resize or show of the viewport can reveal cards without any scrolling.
    if (watched == m_scroll->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        makeCardsInView();
    // The event is never consumed here.
    return QWidget::eventFilter(watched, event);
}

void WorkspacesAndFencesTabView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The popovers are windows of their own: they would stay when the page goes.
    if (!event->spontaneous()) {
        m_workspacePopover->hide();
        m_fencePopover->hide();
    }
}

// -- actions ------------------------------------------------------------------------------

void WorkspacesAndFencesTabView::openNewWorkspace()
{
    // The name is cleared on each opening so a previous entry does not carry over.
    m_workspacePopover->nameField()->clear();
    m_workspacePopover->showBelow(*m_newWorkspace);
}

void WorkspacesAndFencesTabView::createWorkspace()
{
    m_inputs.store.createWorkspace(m_workspacePopover->name(), newWorkspaceSymbol, m_workspacePopover->tint(),
                                   m_workspacePopover->wallpaper());
    m_workspacePopover->hide();
}

void WorkspacesAndFencesTabView::openNewFence()
{
    // The same rule as refreshNewFenceAvailability: no fence without an existing active workspace.
    if (!hasActiveWorkspace())
        return;
    m_fencePopover->setTitle(QString());
    // Starts each time with an empty title and the store's desktop folder path.
    m_fencePopover->setPortalPath(m_inputs.store.desktopFolderPath());
    m_fencePopover->showBelow(*m_newFence);
}

void WorkspacesAndFencesTabView::chooseFolder()
{
    // Only where the dialog opens: blanks around the text there are forgiven.
    const QString typed = expandTilde(m_fencePopover->portalPath().trimmed());
    // The popover is the dialog's parent. A cancel returns no value and leaves the field as it
    // was.
    const std::optional<QString> chosen = m_inputs.services.chooseFolder(m_fencePopover, chooseFolderTitle, typed, {});
    if (!chosen)
        return;
    // The standardized form if one comes back, otherwise the chosen text as returned.
    m_fencePopover->setPortalPath(filepaths::standardizedPath(*chosen).value_or(*chosen));
}

void WorkspacesAndFencesTabView::createFence()
{
    // Checked again on confirm; with no active workspace the popover only closes.
    if (!hasActiveWorkspace()) {
        m_fencePopover->hide();
        return;
    }
    const FenceKind kind = m_fencePopover->kind();
    // Only a portal has a folder, whatever the field holds. Blank is a portal bound to nothing.
    std::optional<QString> portalPath;
    if (kind == FenceKind::portal) {
        // Kept exactly as entered: "项目 " and "项目" are two folders. A field of blanks only
        // is no folder at all.
        const QString entered = m_fencePopover->portalPath();
        // Example: "  " becomes empty, while " a" stays " a".
        const QString typed = entered.trimmed().isEmpty() ? QString() : entered;
        const QString expanded = expandTilde(typed);
        // A blank field skips the check and gives an empty path.
        if (!typed.isEmpty() && !expanded.startsWith(u'/')) {
            // A relative path would name a different folder from every working folder; the
            // popover stays open for the user to mend it.
            m_inputs.store.setLastStatusMessage(relativePathStatus + typed);
            return;
        }
        portalPath = expanded;
    }
    // Kinds other than portal pass no path at all.
    m_inputs.store.createFence(m_fencePopover->title(), kind, std::nullopt, m_fencePopover->tint(), portalPath);
    m_fencePopover->hide();
}

QMenu* WorkspacesAndFencesTabView::createFenceMenu(const QUuid& fenceID, QWidget* parent)
{
    const MorvanteelStore& store = m_inputs.store;
    const std::optional<FenceModel> fence = store.fence(fenceID);
    if (!fence)
        return nullptr;

    auto* menu = new QMenu(parent);
    // The icon color comes from the menu's own palette, so the symbols match its text.
    const QColor iconColor = menu->palette().color(QPalette::Text);
    // Queued, with this page as the context: the menu has closed before anything changes, and
    // nothing runs once the page is gone. Each handler reads the store afresh.
    const auto addItem = [this, iconColor](QMenu* into, const QString& text, const std::optional<QString>& symbol,
                                           auto handler, const QColor& color = QColor()) {
        QAction* action = into->addAction(menuItemText(text));
        if (symbol) {
            // An explicit valid color, as the delete item passes, replaces the palette color.
            action->setIcon(SymbolIcons::tintedIcon(*symbol, color.isValid() ? color : iconColor));
            action->setProperty("symbolName", *symbol);
        }
        connect(action, &QAction::triggered, this, handler, Qt::QueuedConnection);
        return action;
    };

    // Labels and icons show the fence's state when the menu opens; the handler flips whatever the
    // store holds when it runs.
    addItem(menu, fence->isLocked ? QStringLiteral("解锁位置") : QStringLiteral("锁定位置"),
            fence->isLocked ? QStringLiteral("lock.open") : QStringLiteral("lock"),
            [this, fenceID] { flipFenceFlag(fenceID, &FenceModel::isLocked); });
    addItem(menu, fence->isPinned ? QStringLiteral("取消置顶") : QStringLiteral("置顶显示"),
            fence->isPinned ? QStringLiteral("pin.slash") : QStringLiteral("pin"),
            [this, fenceID] { flipFenceFlag(fenceID, &FenceModel::isPinned); });
    // Moving needs another workspace to go to, and the loop leaves the active one out of the list.
    if (store.workspaces().size() >= 2) {
        const QString moveSymbol = QStringLiteral("arrow.right.square");
        QMenu* move = menu->addMenu(SymbolIcons::tintedIcon(moveSymbol, iconColor), QStringLiteral("移动至工作区"));
        move->menuAction()->setProperty("symbolName", moveSymbol);
        for (const WorkspaceProfile& workspace : store.workspaces()) {
            if (workspace.id == store.activeWorkspaceID())
                continue;
            addItem(move, workspace.name, std::nullopt,
                    [this, fenceID, target = workspace.id] { m_inputs.store.moveFence(fenceID, target); });
        }
    }
    menu->addSeparator();
    addItem(menu, QStringLiteral("删除围栏"), QStringLiteral("trash"),
            [this, fenceID] { m_inputs.store.deleteFence(fenceID); }, destructiveColor);
    return menu;
}

void WorkspacesAndFencesTabView::showFenceMenu(const QUuid& fenceID)
{
    // No card means the fence is not on this page; no fence in the store means no menu.
    FenceCardView* card = m_fenceCards.value(fenceID);
    QMenu* menu = card ? createFenceMenu(fenceID, this) : nullptr;
    if (!menu)
        return;
    // Deleted once closed, so each opening builds a new menu from the store.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QWidget* button = card->menuButton();
    // Opens at the button's bottom-left corner, in screen coordinates.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void WorkspacesAndFencesTabView::flipFenceFlag(const QUuid& fenceID, bool FenceModel::*flag)
{
    // The fence as it is now, not as the card last showed it: the desktop may have moved it.
    std::optional<FenceModel> fence = m_inputs.store.fence(fenceID);
    if (!fence)
        return;
    (*fence).*flag = !((*fence).*flag);
    m_inputs.store.updateFence(*fence);
}

} // namespace mv
