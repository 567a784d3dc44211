/*
 * Builds the smart-rules page as a header over two columns, rule cards on the left and the dry-run
 * plan on the right, and keeps each part current through one refresh method per source of change.
 * Store signals for rules and fences redraw the cards, while signals for the undo and redo stacks
 * redraw the history buttons and queue a new plan. Environment changes recolor the labels. Each
 * button action calls into the store and then refreshDryRun, which asks the store for a plan of
 * effectiveSourceDirectory and hands it to refreshPlan. Cards report saved edits back through
 * onRulesSaved, which the destructor clears.
 */
#include "desktop/controlcenter/SmartRulesAndDryRunTabView.h"

#include "base/FilePaths.h"
#include "core/engine/SmartRulesEngine.h"
#include "core/models/PlatformWords.h"
#include "core/store/MorvanteelStore.h"
#include "design/DesignEnvironment.h"
#include "design/DesignFonts.h"
#include "design/GlassSymbolMark.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassSurfaceFrame.h"
#include "design/LiquidGlassTokens.h"
#include "design/LiquidGlassToolbarGroup.h"
#include "design/SchemePalette.h"
#include "design/WrappingRowLayout.h"
#include "desktop/controlcenter/DryRunPlanListView.h"
#include "desktop/controlcenter/DryRunPlanModel.h"
#include "desktop/controlcenter/KeyedWidgetRows.h"

#include <QAction>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace mv {

// A function rather than a constant: the text passes through withPlatformWords at each call, so
// what is shown may differ from this literal.
QString SmartRulesAndDryRunTabView::pageSubtitle()
{
    return withPlatformWords(
        QStringLiteral("仅扫描用户明确选择的目录（默认安全演示目录），先预览移动清单再执行，支持一键 ⌘Z 撤销。"));
}

QString SmartRulesAndDryRunTabView::rulesHeading(qsizetype count)
{
    return QStringLiteral("整理规则 (%1)").arg(count);
}

QString SmartRulesAndDryRunTabView::undoTitle(qsizetype count)
{
    return QStringLiteral("撤销 (%1)").arg(count);
}

QString SmartRulesAndDryRunTabView::redoTitle(qsizetype count)
{
    return QStringLiteral("重做 (%1)").arg(count);
}

QString SmartRulesAndDryRunTabView::recentOperationText(const QString& label)
{
    return QStringLiteral("最近操作：") + label + QStringLiteral("（可点击上方“撤销”还原）");
}

// The three build steps run before any refresh, because every refresh writes into widgets those
// steps create.
SmartRulesAndDryRunTabView::SmartRulesAndDryRunTabView(MorvanteelStore& store, platform::DesktopServices& services,
                                                       DesignEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_environment(environment)
    , m_services(services)
{
    setObjectName(QStringLiteral("smartRulesPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(22, 22, 22, 22);
    page->setSpacing(14);
    page->addWidget(buildHeader());
    auto* columns = new QHBoxLayout();
    columns->setSpacing(16);
    columns->addWidget(buildRulesColumn());
    // Stretch 1 gives the plan column all spare width, while the rules column stays between 370
    // and 440 pixels.
    columns->addWidget(buildPlanColumn(), 1);
    page->addLayout(columns, 1);

    connect(&m_store, &MorvanteelStore::smartRulesChanged, this, &SmartRulesAndDryRunTabView::refreshRules);
    // Fences matter to the cards because each card's target choices come from portalFences.
    connect(&m_store, &MorvanteelStore::fencesChanged, this, &SmartRulesAndDryRunTabView::refreshRules);
    connect(&m_store, &MorvanteelStore::undoStackChanged, this, &SmartRulesAndDryRunTabView::refreshHistory);
    connect(&m_store, &MorvanteelStore::redoStackChanged, this, &SmartRulesAndDryRunTabView::refreshHistory);
    // An undo or redo from anywhere (the window's Ctrl+Z, a fence, the tray) may have moved
    // files of the folder shown: its plan is made again once the step is done.
    connect(&m_store, &MorvanteelStore::undoStackChanged, this, &SmartRulesAndDryRunTabView::scheduleDryRun);
    // An operation that changes both stacks emits two signals. scheduleDryRun folds them into one
    // plan.
    connect(&m_store, &MorvanteelStore::redoStackChanged, this, &SmartRulesAndDryRunTabView::scheduleDryRun);
    connect(&m_environment, &DesignEnvironment::changed, this, &SmartRulesAndDryRunTabView::refreshColors);

    // The first fill: the signals above only report later changes, so every part is filled once
    // here.
    refreshColors();
    refreshSource();
    refreshRules();
    // Replaces the "(0)" titles the undo and redo pills were built with by the store's real
    // counts.
    refreshHistory();
    // The page opens with the plan of the demo folder.
    refreshDryRun();
}

SmartRulesAndDryRunTabView::~SmartRulesAndDryRunTabView()
{
    // A field being edited finishes now, while the page is whole: its text is saved. After
    // that nothing may reach this page: closing the window moves the focus once more.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    // Drops every connection from the store to this page, so no refresh runs on a page being
    // destroyed.
    m_store.disconnect(this);
    // The cards are children and are deleted later by QWidget's destructor, after this body.
    // Clearing the callback keeps a card saving during that time from calling refreshDryRun here.
    for (SmartRuleCard* card : std::as_const(m_cards))
        card->onRulesSaved = nullptr;
}

// Every pill is compact. Prominent marks the primary action of its group: the dry run here and
// execute in the plan column.
LiquidGlassPillButton* SmartRulesAndDryRunTabView::makePill(const QString& title, const std::optional<QString>& symbol,
                                                            FenceTintPalette tint, bool prominent, QWidget* parent)
{
    auto* button = new LiquidGlassPillButton(m_environment, title, symbol, tint, parent);
    button->setCompact(true);
    button->setProminent(prominent);
    return button;
}

QWidget* SmartRulesAndDryRunTabView::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("rulesHeader"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    // The titles and the buttons side by side while both fit whole, the subtitle wrapping
    // beside the buttons; in a narrow window the buttons go on below.
    auto* first = new QWidget(header);
    first->setObjectName(QStringLiteral("titleRow"));
    auto* firstRow = new WrappingRowLayout(12, 8, first);
    auto* titles = new QWidget(first);
    titles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* titlesColumn = new QVBoxLayout(titles);
    titlesColumn->setContentsMargins(0, 0, 0, 0);
    titlesColumn->setSpacing(2);
    m_title = makeGlassTextLabel(pageTitle, designFont(21, QFont::Bold), titles);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    // The title is never cut: the row is never narrower than it.
    m_title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_subtitle = makeGlassTextLabel(pageSubtitle(), designFont(12), titles);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setMaximumLines(subtitleLines);
    // An ignored horizontal policy lets the subtitle shrink to any width, so it wraps within its
    // line limit instead of widening the row.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titlesColumn->addWidget(m_title);
    titlesColumn->addWidget(m_subtitle);
    firstRow->addWidget(titles);
    auto* toolbar = new LiquidGlassToolbarGroup(8, first, LiquidGlassToolbarGroup::Flow::wrapping);
    toolbar->setObjectName(QStringLiteral("headerActions"));
    m_chooseFolder = makePill(chooseFolderTitle, QStringLiteral("folder.badge.gearshape"), FenceTintPalette::crystal,
                              false, toolbar);
    m_chooseFolder->setObjectName(QStringLiteral("chooseFolderButton"));
    m_chooseFolder->action = [this] { chooseFolder(); };
    m_demoFolder = makePill(demoFolderTitle, QStringLiteral("sparkles"), FenceTintPalette::crystal, false, toolbar);
    m_demoFolder->setObjectName(QStringLiteral("demoFolderButton"));
    m_demoFolder->action = [this] { useDemoFolder(); };
    m_dryRun = makePill(dryRunTitle, QStringLiteral("play.circle"), FenceTintPalette::cerulean, true, toolbar);
    m_dryRun->setObjectName(QStringLiteral("dryRunButton"));
    m_dryRun->action = [this] { refreshDryRun(); };
    for (QWidget* button : {static_cast<QWidget*>(m_chooseFolder), static_cast<QWidget*>(m_demoFolder),
                            static_cast<QWidget*>(m_dryRun)})
        toolbar->addWidget(button);
    // As the trailing widget, the toolbar keeps to the row's end and moves below the titles as a
    // whole when they do not fit side by side.
    firstRow->addTrailingWidget(toolbar);
    rows->addWidget(first);

    auto* second = new QHBoxLayout();
    second->setSpacing(8);
    m_sourceBadge = new LiquidGlassBadge(m_environment, sourceBadgeText, FenceTintPalette::cerulean,
                                         QStringLiteral("folder.fill"), header);
    m_sourceBadge->setObjectName(QStringLiteral("sourceBadge"));
    second->addWidget(m_sourceBadge);
    // Starts empty; refreshSource fills it with the folder in use.
    m_sourcePath = makeGlassTextLabel(QString(), designMonospacedFont(11.5), header);
    m_sourcePath->setObjectName(QStringLiteral("sourcePath"));
    // Eliding in the middle keeps both the root and the last folder name of a long path in view.
    // The ignored width policy lets the label take only the width left beside the badge.
    m_sourcePath->setElideMode(Qt::ElideMiddle);
    m_sourcePath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    second->addWidget(m_sourcePath, 1);
    rows->addLayout(second);
    return header;
}

QWidget* SmartRulesAndDryRunTabView::buildRulesColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("rulesColumn"));
    column->setMinimumWidth(370);
    column->setMaximumWidth(440);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* heading = new QHBoxLayout();
    // Starts empty; refreshRules writes the count.
    m_rulesHeading = makeGlassTextLabel(QString(), designFont(14.5, QFont::DemiBold), column);
    m_rulesHeading->setObjectName(QStringLiteral("rulesHeading"));
    heading->addWidget(m_rulesHeading, 1);
    m_addRule = makePill(addRuleTitle, QStringLiteral("plus"), FenceTintPalette::crystal, false, column);
    m_addRule->setObjectName(QStringLiteral("addRuleButton"));
    m_addRule->action = [this] { addRule(); };
    heading->addWidget(m_addRule);
    m_resetRules = makePill(resetRulesTitle, std::nullopt, FenceTintPalette::crystal, false, column);
    m_resetRules->setObjectName(QStringLiteral("resetRulesButton"));
    m_resetRules->action = [this] { resetRules(); };
    heading->addWidget(m_resetRules);
    layout->addLayout(heading);

    m_rulesScroll = new QScrollArea(column);
    m_rulesScroll->setObjectName(QStringLiteral("rulesScroll"));
    m_rulesScroll->setFrameShape(QFrame::NoFrame);
    // Resizable content takes the viewport's width and horizontal scrolling is off, so the cards
    // narrow with the column instead of scrolling sideways.
    m_rulesScroll->setWidgetResizable(true);
    m_rulesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rulesScroll->viewport()->setAutoFillBackground(false);
    auto* cards = new QWidget(m_rulesScroll);
    cards->setObjectName(QStringLiteral("ruleCards"));
    m_cardsLayout = new QVBoxLayout(cards);
    m_cardsLayout->setContentsMargins(0, 2, 0, 2);
    m_cardsLayout->setSpacing(10);
    // The stretch pushes the cards to the top while they do not fill the height.
    m_cardsLayout->addStretch(1);
    m_rulesScroll->setWidget(cards);
    // The scroll area fills its content by default; the backdrop shows through here too.
    cards->setAutoFillBackground(false);
    layout->addWidget(m_rulesScroll, 1);
    return column;
}

QWidget* SmartRulesAndDryRunTabView::buildPlanColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("planColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // The title, the counts and the buttons in one row where the column is wide enough; the
    // buttons, then the counts, go on in rows below where it is not, so that no title is cut.
    auto* headingRow = new QWidget(column);
    headingRow->setObjectName(QStringLiteral("planHeading"));
    auto* heading = new WrappingRowLayout(8, 8, headingRow);
    m_planTitle = makeGlassTextLabel(planTitle, designFont(14.5, QFont::DemiBold), headingRow);
    m_planTitle->setObjectName(QStringLiteral("planTitle"));
    heading->addWidget(m_planTitle);
    m_scannedBadge = new LiquidGlassBadge(m_environment, QString(), FenceTintPalette::crystal, std::nullopt, headingRow);
    m_scannedBadge->setObjectName(QStringLiteral("scannedBadge"));
    m_matchedBadge = new LiquidGlassBadge(m_environment, QString(), FenceTintPalette::mint, std::nullopt, headingRow);
    m_matchedBadge->setObjectName(QStringLiteral("matchedBadge"));
    m_skippedBadge = new LiquidGlassBadge(m_environment, QString(), FenceTintPalette::graphite, std::nullopt, headingRow);
    m_skippedBadge->setObjectName(QStringLiteral("skippedBadge"));
    for (LiquidGlassBadge* badge : {m_scannedBadge, m_matchedBadge, m_skippedBadge}) {
        // Hidden until refreshPlan has a plan to count.
        badge->hide();
        heading->addWidget(badge);
    }
    // The three buttons move together, at the row's end; in a narrow column they wrap in turn.
    auto* actions = new LiquidGlassToolbarGroup(8, headingRow, LiquidGlassToolbarGroup::Flow::wrapping);
    actions->setObjectName(QStringLiteral("planActions"));
    // The count 0 is a placeholder until refreshHistory reads the stacks.
    m_undo = makePill(undoTitle(0), QStringLiteral("arrow.uturn.backward"), FenceTintPalette::crystal, false, actions);
    m_undo->setObjectName(QStringLiteral("undoButton"));
    m_undo->action = [this] { undo(); };
    m_redo = makePill(redoTitle(0), QStringLiteral("arrow.uturn.forward"), FenceTintPalette::crystal, false, actions);
    m_redo->setObjectName(QStringLiteral("redoButton"));
    m_redo->action = [this] { redo(); };
    m_execute = makePill(executeTitle, QStringLiteral("checkmark.seal.fill"), FenceTintPalette::mint, true, actions);
    m_execute->setObjectName(QStringLiteral("executeButton"));
    m_execute->action = [this] { execute(); };
    for (LiquidGlassPillButton* button : {m_undo, m_redo, m_execute})
        actions->addWidget(button);
    heading->addTrailingWidget(actions);
    layout->addWidget(headingRow);

    // Two pages: the list of moves and the empty state. refreshPlan picks one after each plan.
    m_planBody = new QStackedWidget(column);
    m_planSurface = new LiquidGlassSurfaceFrame(m_environment, m_planBody);
    m_planSurface->setObjectName(QStringLiteral("planSurface"));
    m_planSurface->setModifier(liquidGlassSurface(FenceTintPalette::mint, 18, 0.7, false, false, false));
    auto* surfaceLayout = new QVBoxLayout(m_planSurface);
    surfaceLayout->setContentsMargins(10, 10, 10, 10);
    // The model belongs to the page, not to the list, and is filled only through refreshPlan.
    m_planModel = new DryRunPlanModel(this);
    m_planList = new DryRunPlanListView(m_environment, m_planSurface);
    m_planList->setModel(m_planModel);
    surfaceLayout->addWidget(m_planList);
    m_planBody->addWidget(m_planSurface);

    m_emptyState = new LiquidGlassSurfaceFrame(m_environment, m_planBody);
    m_emptyState->setObjectName(QStringLiteral("emptyPlan"));
    m_emptyState->setModifier(liquidGlassSurface(FenceTintPalette::crystal, 18, 0.65, false, false, false));
    auto* empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(16, 16, 16, 16);
    empty->setSpacing(10);
    empty->addStretch(1);
    m_emptySymbol = new GlassSymbolMark(QStringLiteral("checkmark.circle.badge.questionmark"), 32, m_emptyState);
    empty->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    m_emptyLabel = makeGlassTextLabel(emptyPlanText, designFont(13.5, QFont::Medium), m_emptyState);
    m_emptyLabel->setObjectName(QStringLiteral("emptyPlanText"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    empty->addWidget(m_emptyLabel);
    m_recentLabel = makeGlassTextLabel(QString(), designFont(11.5), m_emptyState);
    m_recentLabel->setObjectName(QStringLiteral("recentOperation"));
    m_recentLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_recentLabel->setMaximumLines(2);
    m_recentLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    empty->addWidget(m_recentLabel);
    empty->addStretch(1);
    m_planBody->addWidget(m_emptyState);
    // The empty state shows until a plan with at least one move arrives.
    m_planBody->setCurrentWidget(m_emptyState);
    layout->addWidget(m_planBody, 1);
    return column;
}

QString SmartRulesAndDryRunTabView::effectiveSourceDirectory() const
{
    // A picked folder wins. Without one, the store's demo folder is read again at each call.
    return m_selectedSourceDirectory.value_or(m_store.demoRootPath());
}

SmartRuleCard* SmartRulesAndDryRunTabView::cardFor(const QUuid& ruleID) const
{
    // A linear search over the cards in order; nullptr when no card shows that rule.
    const auto card = std::find_if(m_cards.cbegin(), m_cards.cend(),
                                   [&](const SmartRuleCard* c) { return c->ruleID() == ruleID; });
    return card != m_cards.cend() ? *card : nullptr;
}

// -- actions ----------------------------------------------------------------------------------

void SmartRulesAndDryRunTabView::scheduleDryRun()
{
    // Asks after the first are dropped while one run is queued. For example, an undo that changes
    // both stacks queues a single run.
    if (m_dryRunScheduled)
        return;
    m_dryRunScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        // The flag is checked again because a direct refreshDryRun in between clears it. For
        // example, undo() runs refreshDryRun itself right after the store emits, so the queued
        // call then does nothing.
        if (m_dryRunScheduled)
            refreshDryRun();
    }, Qt::QueuedConnection);
}

void SmartRulesAndDryRunTabView::refreshDryRun()
{
    // A plan made now serves a refresh still waiting too.
    m_dryRunScheduled = false;
    // The store may return no plan. refreshPlan then hides the counts and empties the list.
    m_plan = m_store.buildSmartTidyDryRun(effectiveSourceDirectory());
    refreshPlan();
}

void SmartRulesAndDryRunTabView::chooseFolder()
{
    // The dialog opens at the folder in use now, picked or demo.
    const std::optional<QString> chosen =
        m_services.chooseFolder(this, chooseFolderTitle, effectiveSourceDirectory(), {});
    // A cancel changes nothing; a path that is not absolute names no folder here.
    const std::optional<QString> folder = chosen ? filepaths::standardizedPath(*chosen) : std::nullopt;
    if (!folder)
        return;
    // Remembered for the rest of the page's life, until another pick or the demo button.
    m_selectedSourceDirectory = *folder;
    refreshSource();
    refreshDryRun();
}

void SmartRulesAndDryRunTabView::useDemoFolder()
{
    // Stored explicitly, though effectiveSourceDirectory would fall back to the same folder
    // without it.
    m_selectedSourceDirectory = m_store.demoRootPath();
    refreshSource();
    refreshDryRun();
}

void SmartRulesAndDryRunTabView::addRule()
{
    // The cards are redrawn only through the smartRulesChanged connection; this call rebuilds only
    // the plan.
    static_cast<void>(m_store.addSmartRule());
    refreshDryRun();
}

void SmartRulesAndDryRunTabView::resetRules()
{
    // As the seed makes them: into subfolders of the folder being tidied, never a fixed folder.
    // No confirmation: the rules replaced come back with the undo.
    m_store.replaceSmartRules(SmartRulesEngine::defaultRules(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    refreshDryRun();
}

void SmartRulesAndDryRunTabView::execute()
{
    // Without a plan there is nothing to carry out. refreshPlan also disables the button when a
    // plan has no moves.
    if (!m_plan)
        return;
    // The result shows as the store's status; the plan is built again either way.
    const DryRunMovePlan plan = *m_plan;
    static_cast<void>(m_store.executeSmartTidyPlan(plan));
    refreshDryRun();
}

void SmartRulesAndDryRunTabView::undo()
{
    // The plan is rebuilt at once; the run queued by the stack signals then finds its flag cleared
    // and does nothing.
    static_cast<void>(m_store.undoLastFileOperation());
    refreshDryRun();
}

void SmartRulesAndDryRunTabView::redo()
{
    // As with undo, the immediate rebuild makes the queued one from the stack signals a no-op.
    static_cast<void>(m_store.redoLastFileOperation());
    refreshDryRun();
}

// -- in-place updates -------------------------------------------------------------------------

QList<PortalFenceChoice> SmartRulesAndDryRunTabView::portalFences() const
{
    QList<PortalFenceChoice> choices;
    for (const FenceModel& fence : m_store.fences()) {
        // Only the active tab decides: a fence without one, or whose active tab is not a portal,
        // is not offered.
        const FenceTab* tab = fence.activeTab();
        if (tab && tab->kind == FenceKind::portal)
            choices.append({fence.id, fence.title});
    }
    return choices;
}

SmartRuleCard* SmartRulesAndDryRunTabView::makeCard(const QUuid& ruleID)
{
    // Parented to the cards' container inside the scroll area, the widget the layout manages.
    auto* card = new SmartRuleCard(m_store, m_services, m_environment, ruleID, m_cardsLayout->parentWidget());
    // A card passes false for saves that need no new plan, and the plan is then left as it is.
    card->onRulesSaved = [this](bool rebuildPlan) {
        if (rebuildPlan)
            refreshDryRun();
    };
    return card;
}

void SmartRulesAndDryRunTabView::refreshRules()
{
    const QList<SmartRule>& rules = m_store.smartRules();
    m_rulesHeading->setText(rulesHeading(rules.size()));
    // Built once per refresh and shared by every card shown.
    const QList<PortalFenceChoice> targets = portalFences();

    // Cards are keyed by rule id. A rule without a card gets one from makeCard, and each card
    // shown is given its rule and the portal targets through showRule.
    showKeyedRows(
        m_cards, rules, m_cardsLayout, [](const SmartRuleCard* card) { return card->ruleID(); },
        [this](const SmartRule& rule) { return makeCard(rule.id); },
        [&targets](SmartRuleCard* card, const SmartRule& rule) { card->showRule(rule, targets); });
}

void SmartRulesAndDryRunTabView::refreshPlan()
{
    // For example, a plan scanning 12 files with 3 moves and 2 skipped shows "扫描 12", "拟移动 3" and
    // "跳过 2", enables execute and shows the list. With 0 moves the badges stay visible, execute is
    // disabled and the empty state shows.
    const bool hasPlan = m_plan.has_value();
    for (LiquidGlassBadge* badge : {m_scannedBadge, m_matchedBadge, m_skippedBadge})
        badge->setVisible(hasPlan);
    if (hasPlan) {
        m_scannedBadge->setText(QStringLiteral("扫描 %1").arg(m_plan->scannedCount));
        m_matchedBadge->setText(QStringLiteral("拟移动 %1").arg(m_plan->matchedMoves.size()));
        m_skippedBadge->setText(QStringLiteral("跳过 %1").arg(m_plan->skippedCount));
    }
    const bool hasMoves = hasPlan && !m_plan->matchedMoves.isEmpty();
    m_execute->setDisabled(!hasMoves);
    // With no plan the model is emptied, so moves of an earlier plan never stay listed.
    m_planModel->setMoves(hasPlan ? m_plan->matchedMoves : QList<DryRunMoveItem>());
    m_planBody->setCurrentWidget(hasMoves ? static_cast<QWidget*>(m_planSurface) : m_emptyState);
}

void SmartRulesAndDryRunTabView::refreshHistory()
{
    // For example, two undo entries and none to redo give "撤销 (2)", an enabled undo pill and a
    // disabled "重做 (0)".
    const QList<UndoTransaction>& undoStack = m_store.undoStack();
    const QList<UndoTransaction>& redoStack = m_store.redoStack();
    m_undo->setTitle(undoTitle(undoStack.size()));
    m_undo->setDisabled(undoStack.isEmpty());
    m_redo->setTitle(redoTitle(redoStack.size()));
    m_redo->setDisabled(redoStack.isEmpty());
    // The last entry of the undo stack is the one an undo reverses, so its label is the one named.
    m_recentLabel->setText(undoStack.isEmpty() ? QString() : recentOperationText(undoStack.last().label));
    // Hidden with an empty undo stack, so no empty line takes space in the empty state.
    m_recentLabel->setVisible(!undoStack.isEmpty());
}

void SmartRulesAndDryRunTabView::refreshSource()
{
    const QString path = effectiveSourceDirectory();
    m_sourcePath->setText(path);
    // The tooltip carries the whole path, which the label may elide in the middle.
    m_sourcePath->setToolTip(path);
}

void SmartRulesAndDryRunTabView::refreshColors()
{
    // Headings take the primary foreground of the scheme; the subtitle, path, empty-state text and
    // symbol take the secondary one.
    const ColorScheme scheme = m_environment.colorScheme();
    const QColor primary = GlassPalette::primaryForeground(scheme);
    const QColor secondary = GlassPalette::secondaryForeground(scheme);
    for (GlassTextLabel* label : {m_title, m_rulesHeading, m_planTitle})
        label->setColor(primary);
    for (GlassTextLabel* label : {m_subtitle, m_sourcePath, m_emptyLabel, m_recentLabel})
        label->setColor(secondary);
    m_emptySymbol->setColor(secondary);
    // The standard controls of the cards (fields, pickers, the stepper, "非") draw with the
    // palette, not with the glass.
    setPalette(controlPalette(palette(), scheme));
    // Repaints the page so the glass parts drawn with the old scheme are redrawn now.
    update();
}

} // namespace mv
